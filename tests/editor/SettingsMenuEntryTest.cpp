// The settings menu's entries for each state the editor can be in: mode, fade-out flag,
// scale and fit, and what the two preset folders hold.

#include "editor/SettingsMenuEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Entry = SettingsMenuEntry;
    using Action = Entry::Action;

    // The menu as one line per entry: "-" for a separator, "[x]" for a disabled entry,
    // "name >" for a sub-menu followed by its entries indented.
    juce::StringArray describe (const std::vector<Entry>& entries, const juce::String& indent = {})
    {
        juce::StringArray lines;
        for (const auto& entry : entries)
        {
            if (entry.kind == Entry::Kind::separator)
            {
                lines.add (indent + "-");
                continue;
            }
            auto line = indent + (entry.enabled ? entry.text : "[" + entry.text + "]");
            if (entry.kind == Entry::Kind::subMenu)
                line << " >";
            lines.add (line);
            lines.addArray (describe (entry.subEntries, indent + "  "));
        }
        return lines;
    }

    const Entry* find (const std::vector<Entry>& entries, const juce::String& text)
    {
        for (const auto& entry : entries)
        {
            if (entry.text == text)
                return &entry;
            if (auto* inner = find (entry.subEntries, text))
                return inner;
        }
        return nullptr;
    }

    struct MenuCase
    {
        const char* name;
        Entry::Inputs inputs;
        juce::StringArray expected;
    };

    Entry::Inputs makeInputs (int mode, bool fadeOut, float scale, bool fits,
                              juce::StringArray defaults, juce::StringArray users)
    {
        Entry::Inputs inputs;
        inputs.mode = mode;
        inputs.fadeOut = fadeOut;
        inputs.currentScale = scale;
        inputs.scaleUpFits = fits;
        inputs.defaultPresets = std::move (defaults);
        inputs.userPresets = std::move (users);
        return inputs;
    }
}

TEST (SettingsMenuEntry, EntriesFollowModeFadeScaleAndFolders)
{
    const juce::StringArray defaults { "Default Preset", "Classic Vinyl Spindown" };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    const MenuCase cases[] = {
        { "spinup: no fade-out entry and no second separator",
          makeInputs (2, true, 1.0f, true, defaults, { "Mine" }),
          { "View Licence Agreement", "View Manual", "-",
            "Load Preset >", "  Default Presets >", "    Default Preset", "    Classic Vinyl Spindown",
            "  User Presets >", "    Mine",
            "Save Preset", "View Preset Folder", "-", "Scale-up Plugin Dimensions" } },
        { "spindown with fade-out on, at 1.5",
          makeInputs (1, true, 1.5f, true, defaults, { "Mine" }),
          { "View Licence Agreement", "View Manual", "-", "Disable Fade-out", "-",
            "Load Preset >", "  Default Presets >", "    Default Preset", "    Classic Vinyl Spindown",
            "  User Presets >", "    Mine",
            "Save Preset", "View Preset Folder", "-", "Scale-down Plugin Dimensions" } },
        { "spindown with fade-out off, 1.5 does not fit, no user presets",
          makeInputs (1, false, 1.0f, false, defaults, {}),
          { "View Licence Agreement", "View Manual", "-", "Enable Fade-out", "-",
            "Load Preset >", "  Default Presets >", "    Default Preset", "    Classic Vinyl Spindown",
            "  [User Presets] >",
            "Save Preset", "View Preset Folder", "-", "[Scale-up Plugin Dimensions]" } },
        { "both folders empty: Load Preset still opens, both sub-menus disabled",
          makeInputs (2, false, 1.0f, true, {}, {}),
          { "View Licence Agreement", "View Manual", "-",
            "Load Preset >", "  [Default Presets] >", "  [User Presets] >",
            "Save Preset", "View Preset Folder", "-", "Scale-up Plugin Dimensions" } },
        { "a scale that is not a number offers the way back to 1.0",
          makeInputs (2, false, notANumber, true, {}, {}),
          { "View Licence Agreement", "View Manual", "-",
            "Load Preset >", "  [Default Presets] >", "  [User Presets] >",
            "Save Preset", "View Preset Folder", "-", "Scale-down Plugin Dimensions" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (Entry::makeEntries (c.inputs)).joinIntoString ("\n"), c.expected.joinIntoString ("\n"));
    }
}

TEST (SettingsMenuEntry, ANameInBothFoldersIsOfferedTwiceAndLoadsByName)
{
    const auto entries = Entry::makeEntries (makeInputs (1, true, 1.0f, true, { "Hold" }, { "Hold" }));
    const auto* load = find (entries, "Load Preset");
    ASSERT_NE (load, nullptr);

    for (const auto& folder : load->subEntries)
    {
        SCOPED_TRACE (folder.text);
        ASSERT_EQ (folder.subEntries.size(), 1u);
        EXPECT_EQ (folder.subEntries[0].action, Action::loadPreset);
        EXPECT_EQ (folder.subEntries[0].presetName, "Hold");
    }
}

TEST (SettingsMenuEntry, EachEntryCarriesItsAction)
{
    struct Case
    {
        Entry::Inputs inputs;
        const char* text;
        Action action;
    };
    const Case cases[] = {
        { makeInputs (1, true, 1.0f, true, {}, {}), "View Licence Agreement", Action::viewLicence },
        { makeInputs (1, true, 1.0f, true, {}, {}), "View Manual", Action::viewManual },
        { makeInputs (1, true, 1.0f, true, {}, {}), "Disable Fade-out", Action::disableFadeout },
        { makeInputs (1, false, 1.0f, true, {}, {}), "Enable Fade-out", Action::enableFadeout },
        { makeInputs (1, true, 1.0f, true, {}, {}), "Save Preset", Action::savePreset },
        { makeInputs (1, true, 1.0f, true, {}, {}), "View Preset Folder", Action::viewPresetFolder },
        { makeInputs (1, true, 1.0f, true, {}, {}), "Scale-up Plugin Dimensions", Action::scaleUp },
        { makeInputs (1, true, 1.5f, true, {}, {}), "Scale-down Plugin Dimensions", Action::scaleDown },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto entries = Entry::makeEntries (c.inputs);
        const auto* entry = find (entries, c.text);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->action, c.action);
    }
}
