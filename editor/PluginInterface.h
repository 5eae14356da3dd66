#pragma once

// The root of the editor's component tree. It lays everything out in the fixed 742 x 446
// base coordinates and scales the whole tree with one transform, so no section deals
// with the editor scale. It owns the top-level parts and decides which of them shows:
// the main screen and info bar normally; the splash logo while the plug-in is in its
// start-up second or while an advertisement is up, with the promotional panel over it in
// the latter case. Both conditions are processor flags, mirrored by a 16 ms timer that
// only acts when a mirrored value changes.
//
// Message thread only.

#include "editor/PluginProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AdComponent;
class Infobar;
class RealtimeScreen;
class SplashComponent;

class PluginInterface : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;

    static constexpr int baseWidth = PluginProcessorEditor::baseWidth;
    static constexpr int baseHeight = PluginProcessorEditor::baseHeight;
    static constexpr int infobarHeight = 28;
    static constexpr int mainScreenHeight = 417;

    explicit PluginInterface (PluginProcessorEditor& editor);
    ~PluginInterface() override;

    void resized() override;

    // The promotional panel's callbacks: an advertisement is ready to show, or the panel
    // was closed (or its request ended without an advertisement).
    void onAdReadyHandler();
    void onAdClosedHandler();

    PluginProcessorEditor& editor;
    std::unique_ptr<RealtimeScreen> realtimeScreen;
    std::unique_ptr<AdComponent> adComponent;
    std::unique_ptr<Infobar> infobar;
    std::unique_ptr<SplashComponent> splash;

    float scale = 1.0f;
    bool startupSplashShown = true;
    bool adOverlayShown = false;
    bool isInitialised = false;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInterface)
};
