// The two dialogs as the editor opens them: requested through the processor's flags, built
// by the dialog layer, driven with mouse events and keys through their windows, closed by
// their buttons. Runs under a virtual X server.

#include "editor/QVCopyrightDialog.h"
#include "editor/QVSavePresetDialog.h"

#include "EditorTestSupport.h"
#include "SyntheticInput.h"

#include <BinaryData.h>

using namespace SyntheticInput;

namespace
{
    constexpr int dialogOpenTimeoutMs = 10000;

    class DialogsOnScreen : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();
        }

        void TearDown() override
        {
            window.reset();
            EditorFixture::TearDown();
        }

        // The editor in a window on the desktop, as a host shows it, at the scale the user
        // chose (stored in the settings, as the settings menu stores it).
        PluginProcessorEditor& showEditor (float scale = 1.0f)
        {
            SettingsManager().set (SettingsManager::getEditorScaleKey(), juce::String (scale));
            auto& e = openEditor();
            parkPointer();
            window = std::make_unique<juce::Component>();
            window->setBounds (100, 100, e.getWidth(), e.getHeight());
            window->addAndMakeVisible (e);
            window->addToDesktop (0);
            window->setVisible (true);
            handleSentXEvents();
            return e;
        }

        template <typename Dialog>
        Dialog* waitForDialog()
        {
            Dialog* dialog = nullptr;
            runMessageLoopUntil ([&] { return (dialog = findOnDesktop<Dialog>()) != nullptr && dialog->isShowing(); },
                                 dialogOpenTimeoutMs);
            return dialog;
        }

        template <typename Dialog>
        bool waitForDialogClosed()
        {
            return runMessageLoopUntil ([] { return findOnDesktop<Dialog>() == nullptr; }, dialogOpenTimeoutMs);
        }

        QVSavePresetDialog* openSaveDialog()
        {
            processor->savePresetDialogRequested.store (true);
            return waitForDialog<QVSavePresetDialog>();
        }

        juce::File userPresetFile (const juce::String& name) const
        {
            return editor->presetManager->getPresetFile (name, PresetManager::FolderType::userPresets);
        }

        // Types into the name box the way a user does: a click opens its editor, then keys.
        // The editor takes the keyboard focus once the window system has focused the
        // dialog's window, which may take a round of the message loop.
        void typeName (QVSavePresetDialog& dialog, const juce::String& name)
        {
            clickCentre (*dialog.nameInput);
            ASSERT_TRUE (dialog.nameInput->isBeingEdited());
            ASSERT_TRUE (runMessageLoopUntil ([&]
            {
                auto* box = dialog.nameInput->getCurrentTextEditor();
                return box != nullptr && box->hasKeyboardFocus (false);
            }, 10000)) << "the name box never took the keyboard focus";
            typeText (dialog, name);
            // The text editor reports each change through a posted message.
            ASSERT_TRUE (runMessagesPostedSoFar());
        }

        std::unique_ptr<juce::Component> window;
    };
}

TEST_F (DialogsOnScreen, ReturnInTheNameBoxSavesTheTypedNameThroughTheEditorAndCloses)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal (false) || dialog->nameInput->isCurrentlyModal (false));

    typeName (*dialog, "Tape Stop");
    EXPECT_EQ (dialog->typedName, "Tape Stop") << "the dialog follows every keystroke";

    pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());

    EXPECT_TRUE (userPresetFile ("Tape Stop").existsAsFile());
    EXPECT_EQ (processor->presetName.get(), "Tape Stop");
    EXPECT_FALSE (processor->isPresetDirty.load());
    EXPECT_FALSE (processor->savePresetDialogRequested.load());
}

TEST_F (DialogsOnScreen, SavingUnderAnExistingUserPresetNameAddsTwo)
{
    showEditor();
    editor->savePreset ("Hold");
    ASSERT_TRUE (userPresetFile ("Hold").existsAsFile());

    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    typeName (*dialog, "Hold");
    pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());

    EXPECT_TRUE (userPresetFile ("Hold 2").existsAsFile());
    EXPECT_EQ (processor->presetName.get(), "Hold 2");
}

TEST_F (DialogsOnScreen, ReturnElsewhereInTheDialogClicksSaveButNotWithAModifier)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->typedName = "Keyboard";

    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys (mods), 0));
        ASSERT_TRUE (runMessagesPostedSoFar());
        EXPECT_NE (findOnDesktop<QVSavePresetDialog>(), nullptr);
    }
    EXPECT_FALSE (userPresetFile ("Keyboard").exists());

    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());
    EXPECT_TRUE (userPresetFile ("Keyboard").existsAsFile());
}

TEST_F (DialogsOnScreen, EscapeClosesNeitherDialog)
{
    showEditor();
    processor->copyrightDialogRequested.store (true);
    auto* viewer = waitForDialog<QVCopyrightDialog>();
    auto* saver = openSaveDialog();
    ASSERT_NE (viewer, nullptr);
    ASSERT_NE (saver, nullptr);

    viewer->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    saver->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (runMessagesPostedSoFar());

    EXPECT_EQ (findOnDesktop<QVCopyrightDialog>(), viewer);
    EXPECT_EQ (findOnDesktop<QVSavePresetDialog>(), saver);
    EXPECT_TRUE (processor->copyrightDialogRequested.load());
    EXPECT_TRUE (processor->savePresetDialogRequested.load());
}

TEST_F (DialogsOnScreen, EscapeInTheNameBoxMakesSaveUseTheCommittedName)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);

    typeName (*dialog, "First");
    // A click outside the box while editing only commits the text.
    click (*dialog, { 10, 10 });
    ASSERT_TRUE (runMessagesPostedSoFar());
    ASSERT_FALSE (dialog->nameInput->isBeingEdited());
    ASSERT_NE (findOnDesktop<QVSavePresetDialog>(), nullptr);
    EXPECT_EQ (dialog->nameInput->getText(), "First");
    EXPECT_FALSE (userPresetFile ("First").exists());

    typeName (*dialog, "Second");
    EXPECT_EQ (dialog->typedName, "Second");
    pressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (runMessagesPostedSoFar());
    EXPECT_EQ (dialog->typedName, "First");
    ASSERT_NE (findOnDesktop<QVSavePresetDialog>(), nullptr) << "Escape does not close the dialog";

    clickCentre (*dialog->saveButton);
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());
    EXPECT_EQ (editor->presetManager->listPresets (PresetManager::FolderType::userPresets), juce::StringArray ("First"));
}

TEST_F (DialogsOnScreen, ClickingSaveWhileTypingCommitsAndSavesTheTypedName)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    typeName (*dialog, "Clicked");

    // The click first ends the box's edit (its modal state); JUCE then hands the still
    // pressed mouse to the button under it, so the same click presses Save.
    clickCentre (*dialog->saveButton);
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());
    EXPECT_TRUE (userPresetFile ("Clicked").existsAsFile());
}

TEST_F (DialogsOnScreen, CancelClosesWithoutSaving)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    typeName (*dialog, "Never");

    clickCentre (*dialog->cancelButton);
    ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());
    EXPECT_FALSE (userPresetFile ("Never").exists());
    EXPECT_FALSE (processor->savePresetDialogRequested.load());
}

TEST_F (DialogsOnScreen, TheViewerShowsTheLicenceReadOnlyAndReturnClicksOk)
{
    showEditor();
    processor->copyrightDialogRequested.store (true);
    auto* viewer = waitForDialog<QVCopyrightDialog>();
    ASSERT_NE (viewer, nullptr);

    EXPECT_EQ (viewer->document.getAllContent(), juce::String::fromUTF8 (BinaryData::EULA_txt, BinaryData::EULA_txtSize));
    EXPECT_TRUE (viewer->textView.isReadOnly());
    EXPECT_LT (viewer->textView.getCharacterBounds ({ viewer->document, 0, 0 }).getX(), 10) << "no line-number gutter";
    EXPECT_EQ (viewer->textView.getScrollbarThickness(), 10);

    viewer->textView.insertTextAtCaret ("typed");
    EXPECT_EQ (viewer->document.getAllContent(), juce::String::fromUTF8 (BinaryData::EULA_txt, BinaryData::EULA_txtSize));

    viewer->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitForDialogClosed<QVCopyrightDialog>());
    EXPECT_FALSE (processor->copyrightDialogRequested.load());
}

TEST_F (DialogsOnScreen, BothDialogsAreFiveHundredWideAndFollowTheEditorScale)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // The scale as the user sets it: the requested scale, which the editor's own check
        // on the screen puts in force again (at a time of its own, maybe after the dialogs
        // opened), not only the one in force now.
        showEditor (scale);
        ASSERT_EQ (editor->scalingManager.currentScale, scale);
        processor->copyrightDialogRequested.store (true);
        processor->savePresetDialogRequested.store (true);
        auto* viewer = waitForDialog<QVCopyrightDialog>();
        auto* saver = waitForDialog<QVSavePresetDialog>();
        ASSERT_NE (viewer, nullptr);
        ASSERT_NE (saver, nullptr);

        for (juce::AlertWindow* dialog : { (juce::AlertWindow*) viewer, (juce::AlertWindow*) saver })
        {
            EXPECT_EQ (dialog->getWidth(), 500);
            EXPECT_FLOAT_EQ (static_cast<juce::Component*> (dialog)->getDesktopScaleFactor(),
                             scale * juce::Desktop::getInstance().getGlobalScaleFactor());
            auto* peer = dialog->getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_NEAR ((float) peer->getBounds().getWidth(), 500.0f * scale, 1.0f);
        }

        // The text view and buttons sit inside the window.
        EXPECT_EQ (viewer->textView.getBounds(), juce::Rectangle<int> (35, 90, 410, 150));
        EXPECT_EQ (viewer->okButton->getBottom(), viewer->getHeight() - 15);
        EXPECT_EQ (saver->saveButton->getBottom(), saver->getHeight() - 15);
        EXPECT_EQ (saver->cancelButton->getRight() + 10, saver->saveButton->getX());
        EXPECT_EQ (saver->nameInput->getPosition(), juce::Point<int> (35, saver->getHeight() - 115));

        processor->copyrightDialogRequested.store (false);
        processor->savePresetDialogRequested.store (false);
        ASSERT_TRUE (waitForDialogClosed<QVCopyrightDialog>());
        ASSERT_TRUE (waitForDialogClosed<QVSavePresetDialog>());
        window.reset();
        editor.reset();
    }
}

TEST_F (DialogsOnScreen, ClosingTheEditorWithADialogOpenKeepsTheRequestAndTheNextEditorReopensIt)
{
    showEditor();
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    typeName (*dialog, "Half typed");

    window.reset();
    editor.reset();
    ASSERT_TRUE (runMessagesPostedSoFar());
    EXPECT_EQ (findOnDesktop<QVSavePresetDialog>(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE (processor->savePresetDialogRequested.load());

    showEditor();
    auto* reopened = waitForDialog<QVSavePresetDialog>();
    ASSERT_NE (reopened, nullptr);
    EXPECT_TRUE (reopened->typedName.isEmpty());
}
