#pragma once

// The main screen's backdrop: black, the background picture along the bottom edge and the
// large spindown symbol in the middle. Nothing it draws depends on the plug-in's state, so
// it is buffered to an image and its vector artwork is rasterised only when its size or the
// pixel scale changes: never on a drag, an undo, a preset load or a repaint of the curve
// above it.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BackgroundSection : public juce::Component
{
public:
    BackgroundSection();
    ~BackgroundSection() override;

    void paint (juce::Graphics& g) override;

    // Where paint puts the two drawables in a section of the given size.
    juce::Point<int> getBackgroundPosition() const;
    juce::Point<int> getSymbolPosition() const;

    // How often the artwork has been rasterised, for the tests that keep it rare.
    int getRenderCount() const noexcept { return renderCount; }

    std::unique_ptr<juce::Drawable> backgroundDrawable;
    std::unique_ptr<juce::Drawable> symbolDrawable;

private:
    int renderCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundSection)
};
