#pragma once

// The box in which the user types a preset's name in the save dialog: a caption on a band
// above a white framed box, edited in place like a label. Unlike a plain label it tells its
// owner the text on every keystroke (so the dialog's Save always has the current text),
// Return moves on to the next such box among its siblings or calls the owner back, and
// Escape brings the owner's copy back to the committed text.
//
// While its editor is open the box holds the modal state (the label's behaviour): a click
// anywhere else only commits the text. Message thread only.

#include "editor/DialogInputBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DialogTextInput : public juce::Label
{
public:
    static constexpr int defaultMaxLength = 500;
    static constexpr float defaultCaptionHeight = 15.0f;
    static constexpr float captionFontHeight = 14.0f;
    static constexpr juce::uint32 textColour = 0xff000000;
    static constexpr juce::uint32 boxColour = 0xffffffff;
    static constexpr juce::uint32 frameColour = 0xff000000;

    DialogTextInput (const juce::String& text, float boxWidth, float boxHeight, float x, float y,
                     std::function<void (const juce::String&)> onTextChange, const juce::String& caption);
    ~DialogTextInput() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void inputAttemptWhenModal() override;

    // Called when Return finds no later name box to move on to. The owner may set it after
    // construction.
    std::function<void()> onReturnKey;

    const juce::String& getLastReportedText() const noexcept { return lastText; }
    int getMaxLength() const noexcept { return maxLength; }

    // A further limit on what the box takes: no typing or paste makes a text for which fits
    // returns false (a paste keeps the longest start of itself that fits). The rule must not
    // get easier to break as the text grows. Set it before the box is edited.
    void setTextLimit (std::function<bool (const juce::String&)> fits);

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

private:
    // Commits the open edit as the label does on Return, without moving on to another box
    // and without calling onReturnKey (a click outside, or the editor losing the focus).
    void commitWithoutMovingOn();
    void reportText (const juce::String& text);

    std::function<void (const juce::String&)> onTextChange;
    std::function<bool (const juce::String&)> textFits;
    DialogInputBoxLookAndFeel inputBoxLookAndFeel { 5 };
    juce::String lastText;
    int maxLength = defaultMaxLength;
    juce::String caption;
    float captionHeight = defaultCaptionHeight;
    juce::Font captionFont;
    float boxWidth;
    float boxHeight;
    bool committingOutsideClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogTextInput)
};
