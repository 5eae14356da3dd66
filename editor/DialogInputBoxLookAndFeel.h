#pragma once

// The look of the save dialog's name box (DialogTextInput): the label text and its in-place
// editor sit below the box's caption band, in black on a transparent background, with no
// editor outline and a light blue selection. The name box owns one and installs it itself.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class DialogInputBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float fontHeight = 14.0f;
    // The editor's text sits a little lower than the caption band so it lines up with the
    // text drawn while not editing.
    static constexpr float editorOffset = 3.75f;
    static constexpr juce::uint32 textColour = 0xff000000;
    static constexpr juce::uint32 transparent = 0x00000000;
    static constexpr juce::uint32 selectionColour = 0xffadd8e6;

    explicit DialogInputBoxLookAndFeel (int border = 5);

    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    int border;
    // Height of the caption band above the text; the owning box sets it once.
    float textTop = 0.0f;
    juce::Font labelFont;
};
