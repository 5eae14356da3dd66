#include "editor/DialogInputBoxLookAndFeel.h"

DialogInputBoxLookAndFeel::DialogInputBoxLookAndFeel (int borderToUse)
    : border (borderToUse)
{
    setColour (juce::Label::textColourId, juce::Colour (textColour));
    setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
}

void DialogInputBoxLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (transparent));
    g.drawRect (0, 0, width, height, 0);
}

void DialogInputBoxLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto w = label.getWidth();
    const auto h = label.getHeight();

    if (! juce::approximatelyEqual (labelFont.getHeight(), fontHeight))
        labelFont.setHeight (fontHeight);

    g.setColour (juce::Colour (textColour));
    g.setFont (labelFont);

    if (auto* editor = label.getCurrentTextEditor())
    {
        // The editor is styled here, while it is shown, because the label makes it anew for
        // every edit. Only change what differs: these calls repaint the editor, and this
        // runs inside the label's paint.
        const juce::Rectangle<int> editorBounds (0, (int) (textTop + editorOffset), w, (int) ((float) h - textTop));
        if (editor->getBounds() != editorBounds)
            editor->setBounds (editorBounds);

        const auto colour = juce::Colour (textColour);
        if (editor->getFont() != labelFont || editor->findColour (juce::TextEditor::textColourId) != colour)
        {
            editor->setFont (labelFont);
            editor->applyFontToAllText (labelFont);
            editor->applyColourToAllText (colour);
        }

        const std::pair<int, juce::uint32> colours[] = {
            { juce::TextEditor::textColourId, textColour },
            { juce::TextEditor::backgroundColourId, transparent },
            { juce::TextEditor::outlineColourId, transparent },
            { juce::TextEditor::highlightedTextColourId, textColour },
            { juce::TextEditor::highlightColourId, selectionColour },
        };
        for (const auto& [id, value] : colours)
            if (editor->findColour (id) != juce::Colour (value))
                editor->setColour (id, juce::Colour (value));
        return;
    }

    const auto top = juce::jmin (h, (int) textTop);
    const juce::Rectangle<int> textArea (border, top + border,
                                         juce::jmax (0, w - 2 * border),
                                         juce::jmax (0, h - top - 2 * border));
    g.drawText (label.getText(), textArea, juce::Justification::centredLeft, true);
}

juce::Font DialogInputBoxLookAndFeel::getLabelFont (juce::Label&)
{
    return labelFont.withHeight (fontHeight);
}
