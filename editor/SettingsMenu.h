#pragma once

// The settings menu behind the info bar's logo: the licence and manual, the fade-out
// switch, preset loading by name, saving, the preset folder and the editor size. It is
// built anew each time it opens (SettingsMenuEntry decides the entries) and shown
// asynchronously; each entry carries its own action, which does nothing once this object
// is gone. Dialogs are only requested (the processor's flags); the dialog layer opens them.
//
// The pop-up is drawn with this object's look-and-feel, so a menu still on screen when
// the editor closes is dismissed here first: nothing may draw with a destroyed
// look-and-feel or act on a destroyed editor.
//
// Message thread only. Owned by the info bar; never shown itself.

#include "editor/SettingsMenuEntry.h"
#include "editor/SettingsMenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessorEditor;

class SettingsMenu : public juce::Component
{
public:
    explicit SettingsMenu (PluginProcessorEditor& editor);
    ~SettingsMenu() override;

    // Builds the menu and shows it upwards from the mouse position, over target. Returns at
    // once; the chosen entry acts later.
    void showMenu (juce::Component* target);

    juce::PopupMenu buildPopupMenu();

    // The editor's state as the menu sees it when it opens (lists both preset folders).
    SettingsMenuEntry::Inputs readInputs() const;

    // What an entry does when chosen.
    void perform (const SettingsMenuEntry& entry);

    // True while a pop-up drawn with this menu's look-and-feel is on screen.
    bool isShowingMenu() const;

    SettingsMenuLookAndFeel& getMenuLookAndFeel() noexcept { return lookAndFeel; }

private:
    void addEntries (juce::PopupMenu& menu, const std::vector<SettingsMenuEntry>& entries);
    void openManual();
    void revealPresetFolder();

    PluginProcessorEditor& editor;
    SettingsMenuLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsMenu)
};
