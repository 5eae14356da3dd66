#include "editor/DialogTextInput.h"

#include <BinaryData.h>

namespace
{
    // The box's editor takes at most maxLength characters, and only as much of new text as
    // keeps the whole text within the owner's limit.
    class TextLimit : public juce::TextEditor::InputFilter
    {
    public:
        TextLimit (int maxLengthToUse, std::function<bool (const juce::String&)> fitsToUse)
            : maxLength (maxLengthToUse), fits (std::move (fitsToUse))
        {
        }

        juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
        {
            // The new text replaces the selection.
            const auto text = editor.getText();
            const auto selection = editor.getHighlightedRegion();
            const auto before = text.substring (0, selection.getStart());
            const auto after = text.substring (selection.getEnd());

            const auto room = maxLength - before.length() - after.length();
            if (room <= 0)
                return {};

            auto input = newInput.substring (0, room);
            if (! fits || fits (before + input + after))
                return input;

            // The longest start of the input that fits.
            int shortest = 0, longest = input.length() - 1;
            while (shortest < longest)
            {
                const auto middle = (shortest + longest + 1) / 2;
                if (fits (before + input.substring (0, middle) + after))
                    shortest = middle;
                else
                    longest = middle - 1;
            }
            return input.substring (0, shortest);
        }

    private:
        const int maxLength;
        const std::function<bool (const juce::String&)> fits;
    };

    // The caption and the name in the embedded Sofia Sans Regular, so the box looks the
    // same on every machine.
    juce::Font makeBoxFont()
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::SofiaSansRegular_ttf,
                                                                    (size_t) BinaryData::SofiaSansRegular_ttfSize))
            .withHeight (DialogTextInput::captionFontHeight);
    }
}

DialogTextInput::DialogTextInput (const juce::String& text, float boxWidthToUse, float boxHeightToUse,
                                  float x, float y, std::function<void (const juce::String&)> onTextChangeToUse,
                                  const juce::String& captionToUse)
    : juce::Label ({}, text),
      onTextChange (std::move (onTextChangeToUse)),
      caption (captionToUse),
      captionFont (makeBoxFont()),
      boxWidth (boxWidthToUse),
      boxHeight (boxHeightToUse)
{
    inputBoxLookAndFeel.labelFont = captionFont;
    setLookAndFeel (&inputBoxLookAndFeel);
    inputBoxLookAndFeel.textTop = captionHeight;

    setBounds ((int) x, (int) y, (int) boxWidth, (int) (captionHeight + boxHeight));
    setEditable (true, true, false);
    setColour (juce::Label::textColourId, juce::Colour (textColour));
    setColour (juce::TextEditor::textColourId, juce::Colour (textColour));

    // The owner starts with the initial text, as if the user had typed it.
    lastText = text;
    if (onTextChange)
        onTextChange (text);
}

DialogTextInput::~DialogTextInput()
{
    setLookAndFeel (nullptr);
}

void DialogTextInput::mouseEnter (const juce::MouseEvent&)
{
    if (getCurrentTextEditor() == nullptr)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void DialogTextInput::mouseExit (const juce::MouseEvent&)
{
    if (getCurrentTextEditor() == nullptr)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DialogTextInput::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (textColour));
    g.setFont (captionFont);
    g.drawText (caption, juce::Rectangle<int> (0, 0, (int) boxWidth, (int) captionHeight),
                juce::Justification::left, true);

    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle ({ 0.0f, captionHeight, boxWidth, boxHeight }, 0.0f);
    g.setColour (juce::Colour (frameColour));
    g.drawRoundedRectangle ({ 0.5f, captionHeight + 0.5f, boxWidth - 1.0f, boxHeight - 1.0f }, 0.0f, 1.0f);

    // The look-and-feel draws the text (or styles the open editor) below the caption band.
    if (findColour (juce::Label::textColourId) != juce::Colour (textColour))
        setColour (juce::Label::textColourId, juce::Colour (textColour));
    getLookAndFeel().drawLabel (g, *this);
}

void DialogTextInput::inputAttemptWhenModal()
{
    commitWithoutMovingOn();
}

juce::TextEditor* DialogTextInput::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setInputFilter (new TextLimit (maxLength, textFits), true);
    editor->setMouseCursor (juce::MouseCursor::IBeamCursor);
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    editor->applyColourToAllText (juce::Colour (textColour));
    return editor;
}

void DialogTextInput::setTextLimit (std::function<bool (const juce::String&)> fits)
{
    textFits = std::move (fits);
}

void DialogTextInput::textWasEdited()
{
    setColour (juce::Label::textColourId, juce::Colour (textColour));
}

void DialogTextInput::textEditorTextChanged (juce::TextEditor& editor)
{
    // Pasted text may bring its own colour; the box shows black only.
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    editor.applyColourToAllText (juce::Colour (textColour));

    const auto text = editor.getText();
    if (text != lastText && onTextChange)
        reportText (text);
}

void DialogTextInput::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    juce::Component::SafePointer<DialogTextInput> self (this);
    juce::Label::textEditorReturnKeyPressed (editor);

    if (self == nullptr || committingOutsideClick)
        return;

    if (auto* parent = getParentComponent())
    {
        const auto& siblings = parent->getChildren();
        for (auto i = siblings.indexOf (this) + 1; i < siblings.size(); ++i)
        {
            if (auto* next = dynamic_cast<DialogTextInput*> (siblings[i]))
            {
                if (next->isVisible() && next->isEnabled())
                {
                    next->showEditor();
                    return;
                }
            }
        }
    }

    if (onReturnKey)
        onReturnKey();
}

void DialogTextInput::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    juce::Component::SafePointer<DialogTextInput> self (this);
    juce::Label::textEditorEscapeKeyPressed (editor);

    if (self == nullptr)
        return;

    const auto committed = getText();
    if (committed != lastText)
    {
        lastText = committed;
        if (onTextChange)
            onTextChange (committed);
    }
}

void DialogTextInput::textEditorFocusLost (juce::TextEditor& editor)
{
    // The label's own focus-loss handling runs through textEditorTextChanged, which this
    // class replaces; keep its rule that a loss of focus keeps the typed text.
    textEditorTextChanged (editor);
    if (getCurrentTextEditor() == &editor && ! hasKeyboardFocus (true)
        && ! isCurrentlyBlockedByAnotherModalComponent())
        commitWithoutMovingOn();
}

void DialogTextInput::commitWithoutMovingOn()
{
    auto* editor = getCurrentTextEditor();
    if (editor == nullptr)
        return;

    juce::Component::SafePointer<DialogTextInput> self (this);
    committingOutsideClick = true;
    textEditorReturnKeyPressed (*editor);
    if (self != nullptr)
        committingOutsideClick = false;
}

void DialogTextInput::reportText (const juce::String& text)
{
    lastText = text;
    onTextChange (text);
}
