#pragma once

// The editor's working area above the info bar: the background at the back, the top bar
// across its top 31 pixels, the curve editor below it and the invisible dialog layer on
// top. It owns the undo and redo keys (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z).
//
// It paints nothing itself and does not poll: each section polls the processor and repaints
// only what it shows that changed. A repaint of the whole screen on every state change
// would redraw the window's full area at every step of a curve drag.
//
// Message thread only.

#include "editor/ScreenInterface.h"

#include <memory>

class PluginProcessorEditor;
class BackgroundSection;
class CurveComponent;
class DialogsSection;
class TopSection;

class RealtimeScreen : public ScreenInterface,
                       private juce::KeyListener
{
public:
    static constexpr int topBarHeight = 31;

    explicit RealtimeScreen (PluginProcessorEditor& editor);
    ~RealtimeScreen() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refresh() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    PluginProcessorEditor& editor;
    std::unique_ptr<CurveComponent> curve;
    std::unique_ptr<DialogsSection> dialogs;
    std::unique_ptr<TopSection> topSection;
    std::unique_ptr<BackgroundSection> background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealtimeScreen)
};
