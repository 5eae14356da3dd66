// The settings menu on a real editor: the entries it reads from the editor's state, what
// each entry does when chosen, and a menu that is still open when the editor closes.

#include "editor/Infobar.h"
#include "editor/SettingsMenu.h"

#include "EditorTestSupport.h"
#include "RecordedLaunches.h"
#include "SyntheticInput.h"

using namespace SyntheticInput;

namespace
{
    // The items of a built menu by their text, sub-menus included.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text, int occurrence = 0)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && occurrence-- == 0)
                return &it.getItem();
        return nullptr;
    }

    juce::StringArray topLevelTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        return texts;
    }

    class SettingsMenuOnScreen : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();
        }

        SettingsMenu& menuOf (PluginProcessorEditor& e)
        {
            auto* infobar = findDescendant<Infobar> (e, "infobar");
            EXPECT_NE (infobar, nullptr);
            return infobar->getSettingsMenu();
        }

        void choose (const juce::PopupMenu& menu, const juce::String& text, int occurrence = 0)
        {
            const auto* item = findItem (menu, text, occurrence);
            ASSERT_NE (item, nullptr) << text;
            ASSERT_TRUE (item->isEnabled) << text;
            ASSERT_TRUE (item->action != nullptr) << text;
            item->action();
        }

        RecordedLaunches recorded;
        juce::StringArray& launches = recorded.launches;
    };
}

TEST_F (SettingsMenuOnScreen, EntriesFollowTheEditorsModeAndFadeFlag)
{
    auto& e = openEditor();
    auto& settings = menuOf (e);

    processor->spinDownModeParameter->setValueNotifyingHost (processor->spinDownModeParameter->convertTo0to1 (2));
    EXPECT_EQ (topLevelTexts (settings.buildPopupMenu()),
               juce::StringArray ({ "View Licence Agreement", "View Manual", "-", "Load Preset", "Save Preset",
                                    "View Preset Folder", "-", "Scale-up Plugin Dimensions" }));

    processor->spinDownModeParameter->setValueNotifyingHost (processor->spinDownModeParameter->convertTo0to1 (1));
    processor->shouldFadeOut.store (true);
    const auto menu = settings.buildPopupMenu();
    EXPECT_EQ (topLevelTexts (menu)[3], "Disable Fade-out");

    choose (menu, "Disable Fade-out");
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_EQ (e.undoManager.getUndoDescription(), "Fadeout Change");
    EXPECT_EQ (topLevelTexts (settings.buildPopupMenu())[3], "Enable Fade-out");

    ASSERT_TRUE (e.undoManager.undo());
    EXPECT_TRUE (processor->shouldFadeOut.load()) << "one undoable step";
}

TEST_F (SettingsMenuOnScreen, ANameInBothFoldersIsOfferedTwiceAndBothEntriesLoadTheSamePreset)
{
    auto& e = openEditor();
    // A user preset with a factory preset's name, saved with fade-out off.
    processor->shouldFadeOut.store (false);
    ASSERT_TRUE (e.presetManager->savePresetFile ("Default Preset", processor->buildPluginStateTree(),
                                                  PresetManager::FolderType::userPresets).wasOk());

    const auto menu = menuOf (e).buildPopupMenu();
    const auto* defaults = findItem (menu, "Default Presets");
    ASSERT_NE (defaults, nullptr);
    ASSERT_NE (defaults->subMenu, nullptr);
    EXPECT_EQ (topLevelTexts (*defaults->subMenu)[0], "Default Preset");

    // Entries load by name: which file a name stands for is the preset manager's rule, and
    // both entries get the same one.
    std::vector<juce::String> loaded;
    for (int occurrence : { 0, 1 })
    {
        processor->shouldFadeOut.store (occurrence == 0);
        processor->presetName.set ("Before");
        choose (menu, "Default Preset", occurrence);
        EXPECT_EQ (processor->presetName.get(), "Default Preset");
        loaded.push_back (processor->buildInternalStateTree().toXmlString());
    }
    EXPECT_EQ (loaded[0], loaded[1]);
}

TEST_F (SettingsMenuOnScreen, EmptyUserFolderGreysOutItsSubMenu)
{
    auto& e = openEditor();
    const auto menu = menuOf (e).buildPopupMenu();
    const auto* users = findItem (menu, "User Presets");
    ASSERT_NE (users, nullptr);
    EXPECT_FALSE (users->isEnabled);
    EXPECT_TRUE (findItem (menu, "Load Preset")->isEnabled);
}

TEST_F (SettingsMenuOnScreen, DialogEntriesOnlyRaiseTheirRequestFlags)
{
    auto& e = openEditor();
    const auto menu = menuOf (e).buildPopupMenu();

    choose (menu, "Save Preset");
    EXPECT_TRUE (processor->savePresetDialogRequested.load());
    EXPECT_FALSE (processor->copyrightDialogRequested.load());

    choose (menu, "View Licence Agreement");
    EXPECT_TRUE (processor->copyrightDialogRequested.load());

    processor->savePresetDialogRequested.store (false);
    processor->copyrightDialogRequested.store (false);
}

TEST_F (SettingsMenuOnScreen, ManualAndPresetFolderOpenWithoutAShell)
{
    auto& e = openEditor();
    const auto menu = menuOf (e).buildPopupMenu();

    choose (menu, "View Manual");
    choose (menu, "View Preset Folder");
    ASSERT_EQ (launches.size(), 2);
    EXPECT_TRUE (launches[0].startsWith ("xdg-open|https://")) << launches[0];
    EXPECT_EQ (launches[1], "xdg-open|" + PresetManager::getPresetRootFolder());

    launches.clear();
    juce::File (PresetManager::getPresetRootFolder()).deleteRecursively();
    choose (menu, "View Preset Folder");
    EXPECT_TRUE (launches.isEmpty()) << "a missing preset root opens nothing";
}

TEST_F (SettingsMenuOnScreen, ScaleEntriesSwitchTheEditorSize)
{
    auto& e = openEditor();
    auto& settings = menuOf (e);
    ASSERT_EQ (e.getWidth(), 742);

    if (e.scaleFitsDisplay (1.5f))
    {
        choose (settings.buildPopupMenu(), "Scale-up Plugin Dimensions");
        EXPECT_EQ (e.getWidth(), 1113);
        EXPECT_EQ (e.getHeight(), 669);
    }
    else
    {
        EXPECT_FALSE (findItem (settings.buildPopupMenu(), "Scale-up Plugin Dimensions")->isEnabled);
        e.scalingManager.setScale (1.5f);
        e.scalingManager.currentScale = 1.5f;
    }

    choose (settings.buildPopupMenu(), "Scale-down Plugin Dimensions");
    EXPECT_EQ (e.getWidth(), 742);
    EXPECT_FLOAT_EQ (e.scalingManager.requestedScale, 1.0f);
}

TEST_F (SettingsMenuOnScreen, AnEntryChosenAfterTheEditorClosedDoesNothing)
{
    auto& e = openEditor();
    const auto menu = menuOf (e).buildPopupMenu();
    editor.reset();

    choose (menu, "Save Preset");
    choose (menu, "View Manual");
    EXPECT_FALSE (processor->savePresetDialogRequested.load());
    EXPECT_TRUE (launches.isEmpty());
}

TEST_F (SettingsMenuOnScreen, AMenuOpenWhenTheEditorClosesIsDismissedAndTheNextEditorWorks)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        auto& e = openEditor();
        parkPointer();
        juce::Component window;
        window.setBounds (100, 100, e.getWidth(), e.getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (e);
        handleSentXEvents();
        // Shown in a window that already is on the desktop, the editor checks its scale once,
        // 300 ms later, through a timer JUCE frees only when it fires: let it fire, so no
        // check is left waiting when the test program ends (the sanitized build reports
        // such a timer as a leak).
        ASSERT_TRUE (runMessageLoopUntil ([&] { return e.scaleChecked; }, 10000));

        auto& settings = menuOf (e);
        settings.showMenu (findDescendant<Infobar> (e, "infobar"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return settings.isShowingMenu(); }, 10000));

        window.removeChildComponent (&e);
        editor.reset();

        // The pop-up goes with its modal state, whose end JUCE reports asynchronously.
        const auto menuOnDesktop = []
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->getName() == "menu")
                    return true;
            return false;
        };
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! menuOnDesktop() && juce::Component::getNumCurrentlyModalComponents() == 0; }, 10000))
            << "a pop-up outlived its editor";
    }
}
