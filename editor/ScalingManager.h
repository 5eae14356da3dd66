#pragma once

// The editor's scale (1.0 or 1.5): the one the user asked for, kept in the settings file,
// and the one in force, which the editor lowers to 1.0 when the display is too small. The
// root interface follows currentScale with its timer; dialogs copy it when they open.
//
// Message thread only. It is a component only so the editor can keep it beside its own
// children; it is never shown.

#include "processor/SettingsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ScalingManager : public juce::Component
{
public:
    static constexpr float normalScale = 1.0f;
    static constexpr float largeScale = 1.5f;

    ScalingManager();
    ~ScalingManager() override;

    // Stores the scale in the settings file (the store's result is ignored) and puts it in
    // both members. It does not resize anything: callers apply it through the editor.
    void setScale (float scale);

    // The scale a stored text stands for: 1.0 or 1.5 within 0.001, anything else 1.0.
    static float parseStoredScale (const juce::String& storedText);

    SettingsManager settings;
    float requestedScale = normalScale;
    float currentScale = normalScale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalingManager)
};
