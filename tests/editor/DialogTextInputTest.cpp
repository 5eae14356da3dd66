// The save dialog's name box: what the owner hears while the user types, Return, Escape,
// a click outside, and the length limit. Keys go to the box's real in-place editor; the
// editor's Return and Escape arrive through the message loop, as they do in the plug-in.

#include "editor/DialogTextInput.h"
#include "editor/QVSavePresetDialog.h"
#include "presets/PresetManager.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A parent with one or two name boxes and a record of everything they report.
    struct NameBoxes
    {
        explicit NameBoxes (int count, const juce::String& initial = {})
        {
            parent.setSize (500, 200);
            for (int i = 0; i < count; ++i)
            {
                auto box = std::make_unique<DialogTextInput> (initial, 430.0f, 30.0f, 10.0f, 10.0f + 50.0f * (float) i,
                                                              [this, i] (const juce::String& text) { reports[(size_t) i].add (text); },
                                                              "Preset Name");
                box->onReturnKey = [this, i] { ++returnCalls[(size_t) i]; };
                parent.addAndMakeVisible (*box);
                boxes.push_back (std::move (box));
            }
        }

        ~NameBoxes()
        {
            for (auto& box : boxes)
                box->hideEditor (true);
        }

        DialogTextInput& box (int i) { return *boxes[(size_t) i]; }

        juce::TextEditor& startEditing (int i)
        {
            box (i).showEditor();
            auto* editor = box (i).getCurrentTextEditor();
            EXPECT_NE (editor, nullptr);
            return *editor;
        }

        // One key at a time, each change message delivered before the next key, as when a
        // user types.
        static void type (juce::TextEditor& editor, const juce::String& text)
        {
            for (auto c : text)
            {
                editor.keyPressed (juce::KeyPress (0, {}, c));
                settle (5);
            }
        }

        static void press (juce::TextEditor& editor, int keyCode)
        {
            editor.keyPressed (juce::KeyPress (keyCode));
        }

        // Lets the editor's posted Return, Escape and change messages arrive.
        static void settle (int milliseconds = 50)
        {
            runMessageLoopUntil ([] { return false; }, milliseconds);
        }

        juce::Component parent;
        std::vector<std::unique_ptr<DialogTextInput>> boxes;
        std::array<juce::StringArray, 2> reports;
        std::array<int, 2> returnCalls {};
    };
}

TEST (DialogTextInput, ReportsItsInitialTextAtOnceAndThenEveryKeystroke)
{
    NameBoxes boxes (1, "Start");
    EXPECT_EQ (boxes.reports[0], juce::StringArray ("Start"));

    // Opening the editor selects all of the text, so the first key replaces it.
    auto& editor = boxes.startEditing (0);
    NameBoxes::type (editor, "ab");
    NameBoxes::settle();

    EXPECT_EQ (boxes.reports[0], juce::StringArray ({ "Start", "a", "ab" }));
    EXPECT_EQ (boxes.box (0).getText(), "Start") << "typing alone commits nothing";
}

TEST (DialogTextInput, AChangeThatLeavesTheTextAsItWasReportsNothing)
{
    NameBoxes boxes (1, "Same");
    auto& editor = boxes.startEditing (0);
    editor.setText ("Same", true);
    NameBoxes::settle();

    EXPECT_EQ (boxes.reports[0], juce::StringArray ("Same"));
}

TEST (DialogTextInput, AcceptsAtMostFiveHundredCharactersOfAnyKind)
{
    NameBoxes boxes (1);
    auto& editor = boxes.startEditing (0);
    const auto anyCharacters = juce::String::fromUTF8 ("<>:\"/\\|?*\xc3\xa4\xe2\x82\xac ");
    editor.insertTextAtCaret (juce::String::repeatedString (anyCharacters, 100));
    NameBoxes::settle();

    EXPECT_EQ (editor.getText().length(), DialogTextInput::defaultMaxLength);
    EXPECT_TRUE (editor.getText().startsWith (anyCharacters));
    EXPECT_EQ (boxes.box (0).getLastReportedText().length(), DialogTextInput::defaultMaxLength);
}

// The save dialog is an alert window, a desktop window: this one runs under the X server.
TEST (SavePresetNameBoxOnScreen, StopsAtWhatAPresetFileNameCanHold)
{
    // 255 bytes of UTF-8 for the file name with its extension, counted after the name is
    // sanitised as the preset files do (characters they remove take no room).
    const auto room = 255 - (int) PresetManager::getDefaultFileExtension().getNumBytesAsUTF8();
    struct Case
    {
        const char* what;
        juce::String typed;
        juce::String keptWhenTyped;
        juce::String keptWhenPasted;   // a paste stops at the first character that does not fit
    };

    const auto a = juce::String ("a"), u = juce::String::fromUTF8 ("\xc3\xbc"), euro = juce::String::fromUTF8 ("\xe2\x82\xac"),
               face = juce::String::fromUTF8 ("\xf0\x9f\x98\x80");
    const auto as = [&] (int n) { return juce::String::repeatedString (a, n); };
    const Case cases[] = {
        { "300 characters", as (300), as (room), as (room) },
        { "two-byte characters", juce::String::repeatedString (u, 200), juce::String::repeatedString (u, room / 2),
          juce::String::repeatedString (u, room / 2) },
        { "three-byte characters", juce::String::repeatedString (euro, 200), juce::String::repeatedString (euro, room / 3),
          juce::String::repeatedString (euro, room / 3) },
        { "a four-byte character where three bytes are left", as (room - 3) + face + as (4), as (room), as (room - 3) },
        { "a two-byte character where one byte is left", as (room - 1) + u + a, as (room), as (room - 1) },
        { "characters that sanitising removes take no room", juce::String::repeatedString ("?", 100) + as (300),
          juce::String::repeatedString ("?", 100) + as (room), juce::String::repeatedString ("?", 100) + as (room) },
        { "blanks at the ends are trimmed and take no room", "  " + as (300), "  " + as (room), "  " + as (room) },
    };

    for (const auto& c : cases)
    {
        for (const bool pasted : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (pasted ? ", pasted" : ", typed"));
            QVSavePresetDialog dialog ("Save Preset", "Specify the name of the preset.", nullptr);
            dialog.createComponents();
            auto& box = *dialog.nameInput;
            box.showEditor();
            auto* editor = box.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);

            if (pasted)
                editor->insertTextAtCaret (c.typed);
            else
                for (auto character : c.typed)
                    editor->insertTextAtCaret (juce::String::charToString (character));

            EXPECT_EQ (editor->getText(), pasted ? c.keptWhenPasted : c.keptWhenTyped);
            EXPECT_LE ((int) (PresetManager::sanitisePresetName (editor->getText()) + PresetManager::getDefaultFileExtension())
                           .getNumBytesAsUTF8(), 255);
            box.hideEditor (true);
        }
    }
}

TEST (DialogTextInput, ReturnCommitsAndCallsTheOwnerWhenNoLaterBoxFollows)
{
    NameBoxes boxes (1);
    auto& editor = boxes.startEditing (0);
    NameBoxes::type (editor, "Hold");
    NameBoxes::press (editor, juce::KeyPress::returnKey);
    NameBoxes::settle();

    EXPECT_EQ (boxes.box (0).getText(), "Hold");
    EXPECT_FALSE (boxes.box (0).isBeingEdited());
    EXPECT_EQ (boxes.returnCalls[0], 1);
}

TEST (DialogTextInput, ReturnMovesOnToTheNextVisibleEnabledBoxInsteadOfCallingTheOwner)
{
    struct Case
    {
        const char* name;
        bool secondVisible;
        bool secondEnabled;
        bool movesOn;
    };
    const Case cases[] = {
        { "visible and enabled", true, true, true },
        { "hidden", false, true, false },
        { "disabled", true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NameBoxes boxes (2);
        boxes.box (1).setVisible (c.secondVisible);
        boxes.box (1).setEnabled (c.secondEnabled);

        auto& editor = boxes.startEditing (0);
        NameBoxes::type (editor, "x");
        NameBoxes::press (editor, juce::KeyPress::returnKey);
        NameBoxes::settle();

        EXPECT_EQ (boxes.box (1).isBeingEdited(), c.movesOn);
        EXPECT_EQ (boxes.returnCalls[0], c.movesOn ? 0 : 1);
    }
}

TEST (DialogTextInput, ReturnInTheLastBoxDoesNotMoveBackToAnEarlierOne)
{
    NameBoxes boxes (2);
    auto& editor = boxes.startEditing (1);
    NameBoxes::press (editor, juce::KeyPress::returnKey);
    NameBoxes::settle();

    EXPECT_FALSE (boxes.box (0).isBeingEdited());
    EXPECT_EQ (boxes.returnCalls[1], 1);
}

TEST (DialogTextInput, EscapeRestoresAndReportsTheCommittedText)
{
    NameBoxes boxes (1, "Kept");
    auto& editor = boxes.startEditing (0);
    NameBoxes::type (editor, "Typed");
    NameBoxes::settle();
    ASSERT_EQ (boxes.box (0).getLastReportedText(), "Typed");

    NameBoxes::press (editor, juce::KeyPress::escapeKey);
    NameBoxes::settle();

    EXPECT_FALSE (boxes.box (0).isBeingEdited());
    EXPECT_EQ (boxes.box (0).getText(), "Kept");
    EXPECT_EQ (boxes.reports[0].strings.getLast(), "Kept");
    EXPECT_EQ (boxes.returnCalls[0], 0);
}

TEST (DialogTextInput, EscapeWithoutChangesReportsNothing)
{
    NameBoxes boxes (1, "Kept");
    auto& editor = boxes.startEditing (0);
    NameBoxes::press (editor, juce::KeyPress::escapeKey);
    NameBoxes::settle();

    EXPECT_EQ (boxes.reports[0], juce::StringArray ("Kept"));
}

TEST (DialogTextInput, AClickOutsideWhileEditingCommitsWithoutCallingTheOwner)
{
    NameBoxes boxes (2);
    auto& editor = boxes.startEditing (0);
    NameBoxes::type (editor, "Outside");

    // The open editor makes the box modal; this is what the modal manager calls when a
    // click lands anywhere else.
    ASSERT_TRUE (boxes.box (0).isCurrentlyModal (true));
    boxes.box (0).inputAttemptWhenModal();
    NameBoxes::settle();

    EXPECT_EQ (boxes.box (0).getText(), "Outside");
    EXPECT_FALSE (boxes.box (0).isBeingEdited());
    EXPECT_FALSE (boxes.box (1).isBeingEdited()) << "an outside click does not move on";
    EXPECT_EQ (boxes.returnCalls[0], 0);
}

TEST (DialogTextInput, TheHandCursorShowsOnHoverButNotWhileEditing)
{
    NameBoxes boxes (1);
    auto& box = boxes.box (0);
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &box, &box, juce::Time(), {}, juce::Time(), 1, false);

    box.mouseEnter (event);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    box.mouseExit (event);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    auto& editor = boxes.startEditing (0);
    box.mouseEnter (event);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::IBeamCursor));
}

TEST (DialogTextInput, TheOpenEditorSitsBelowTheCaptionTransparentWithALightBlueSelection)
{
    NameBoxes boxes (1, "Name");
    auto& editor = boxes.startEditing (0);
    // The look-and-feel styles the editor when the box paints.
    boxes.box (0).createComponentSnapshot (boxes.box (0).getLocalBounds());

    EXPECT_EQ (editor.getY(), 18);
    EXPECT_EQ (editor.getHeight(), 30);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xffadd8e6u));
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000u));
}
