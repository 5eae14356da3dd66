#pragma once

// What the settings menu offers, as plain data: the entries, their order, which are shown
// and enabled, and what each one does, decided from a snapshot of the editor's state. The
// SettingsMenu turns the list into a pop-up menu; keeping the decision here lets it be
// checked without a window.
//
// Any thread (pure function of its input); the menu calls it on the message thread.

#include <juce_core/juce_core.h>

#include <vector>

struct SettingsMenuEntry
{
    enum class Kind
    {
        item,
        separator,
        subMenu
    };

    enum class Action
    {
        none,
        viewLicence,
        viewManual,
        disableFadeout,
        enableFadeout,
        loadPreset,
        savePreset,
        viewPresetFolder,
        scaleDown,
        scaleUp
    };

    // The state the menu is built from, read when it opens.
    struct Inputs
    {
        int mode = 1;               // "Spin Down Mode", rounded: 1 Spindown, 2 Spinup
        bool fadeOut = true;
        float currentScale = 1.0f;  // the scale in force
        bool scaleUpFits = true;    // the 1.5 size fits the editor's display
        juce::StringArray defaultPresets;
        juce::StringArray userPresets;
    };

    static constexpr float largeScale = 1.5f;

    Kind kind = Kind::item;
    juce::String text;
    bool enabled = true;
    Action action = Action::none;
    juce::String presetName;  // loadPreset: the name as listed when the menu was built
    std::vector<SettingsMenuEntry> subEntries;

    // The whole menu, top to bottom.
    static std::vector<SettingsMenuEntry> makeEntries (const Inputs& inputs);
};
