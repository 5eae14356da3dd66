#pragma once

// The main screen's backdrop: black, the background picture along the bottom edge and the
// large spindown symbol in the middle. It is buffered to an image, so the vector artwork
// is rasterised only when the section is repainted (size or state change), never when the
// curve above it repaints.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginProcessorEditor;

class BackgroundSection : public juce::Component,
                          private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;

    explicit BackgroundSection (PluginProcessorEditor& editor);
    ~BackgroundSection() override;

    void paint (juce::Graphics& g) override;

    // Where paint puts the two drawables in a section of the given size.
    juce::Point<int> getBackgroundPosition() const;
    juce::Point<int> getSymbolPosition() const;

    PluginProcessorEditor& editor;
    std::unique_ptr<juce::Drawable> backgroundDrawable;
    std::unique_ptr<juce::Drawable> symbolDrawable;
    int lastStateCounter = 0;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundSection)
};
