#pragma once

// The settings menu's colours: a dark pop-up with white text and a lighter grey highlight,
// its text in the editor's embedded typeface (EditorLookAndFeel). Owned by the SettingsMenu
// and set on the top-level pop-up menu each time it is built.
//
// Message thread only.

#include "editor/EditorLookAndFeel.h"

class SettingsMenuLookAndFeel : public EditorLookAndFeel
{
public:
    static constexpr const char* backgroundColourText = "FF292A2D";
    static constexpr juce::uint32 textColour = 0xffffffff;
    static constexpr juce::uint32 headerTextColour = 0xff555555;
    static constexpr const char* highlightColourText = "FF4B4C4F";
    static constexpr juce::uint32 highlightedTextColour = 0xffffffff;

    SettingsMenuLookAndFeel();
};
