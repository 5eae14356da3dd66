#pragma once

// The look-and-feel of the editor's component tree: JUCE's V4 look with the embedded
// Sofia Sans as the default typeface (Bold for bold fonts), so any text that a section
// draws without a typeface of its own still looks the same on every machine.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EditorLookAndFeel();
    ~EditorLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    // Made from the embedded font data when the look-and-feel is made; they live as long
    // as the editor, so nothing font-related outlives the plug-in's code.
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLookAndFeel)
};
