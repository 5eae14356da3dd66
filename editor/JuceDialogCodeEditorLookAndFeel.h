#pragma once

// Colours of the licence viewer's read-only text view: black text, a lilac selection and a
// thin black scroll-bar thumb on no track. Owned by the viewer, which installs it on the
// text view.
//
// Message thread only.

#include <juce_gui_extra/juce_gui_extra.h>

class JuceDialogCodeEditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr const char* highlightColourText = "FFCEC9FF";
    static constexpr juce::uint32 textColour = 0xff000000;
    static constexpr juce::uint32 scrollThumbColour = 0xff000000;
    static constexpr juce::uint32 scrollTrackColour = 0x00000000;

    JuceDialogCodeEditorLookAndFeel();
};
