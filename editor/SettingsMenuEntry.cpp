#include "editor/SettingsMenuEntry.h"

namespace
{
    using Entry = SettingsMenuEntry;

    Entry makeItem (const juce::String& text, Entry::Action action, bool enabled = true)
    {
        Entry entry;
        entry.text = text;
        entry.action = action;
        entry.enabled = enabled;
        return entry;
    }

    Entry makeSeparator()
    {
        Entry entry;
        entry.kind = Entry::Kind::separator;
        return entry;
    }

    Entry makeSubMenu (const juce::String& text, std::vector<Entry> subEntries, bool enabled)
    {
        Entry entry;
        entry.kind = Entry::Kind::subMenu;
        entry.text = text;
        entry.enabled = enabled;
        entry.subEntries = std::move (subEntries);
        return entry;
    }

    // A folder's presets; the sub-menu is greyed out when the folder has none.
    Entry makePresetSubMenu (const juce::String& text, const juce::StringArray& names)
    {
        std::vector<Entry> items;
        for (const auto& name : names)
        {
            auto item = makeItem (name, Entry::Action::loadPreset);
            item.presetName = name;
            items.push_back (std::move (item));
        }
        return makeSubMenu (text, std::move (items), ! names.isEmpty());
    }
}

std::vector<SettingsMenuEntry> SettingsMenuEntry::makeEntries (const Inputs& inputs)
{
    std::vector<Entry> entries;
    entries.push_back (makeItem ("View Licence Agreement", Action::viewLicence));
    entries.push_back (makeItem ("View Manual", Action::viewManual));
    entries.push_back (makeSeparator());

    // Fading out only applies to a spindown.
    if (inputs.mode == 1)
    {
        entries.push_back (inputs.fadeOut ? makeItem ("Disable Fade-out", Action::disableFadeout)
                                          : makeItem ("Enable Fade-out", Action::enableFadeout));
        entries.push_back (makeSeparator());
    }

    std::vector<Entry> load;
    load.push_back (makePresetSubMenu ("Default Presets", inputs.defaultPresets));
    load.push_back (makePresetSubMenu ("User Presets", inputs.userPresets));
    entries.push_back (makeSubMenu ("Load Preset", std::move (load), true));

    entries.push_back (makeItem ("Save Preset", Action::savePreset));
    entries.push_back (makeItem ("View Preset Folder", Action::viewPresetFolder));
    entries.push_back (makeSeparator());

    // Exactly 1.0 offers the larger size; anything else (also a NaN) offers the way back.
    if (inputs.currentScale == 1.0f)
        entries.push_back (makeItem ("Scale-up Plugin Dimensions", Action::scaleUp, inputs.scaleUpFits));
    else
        entries.push_back (makeItem ("Scale-down Plugin Dimensions", Action::scaleDown));

    return entries;
}
