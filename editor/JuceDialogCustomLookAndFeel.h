#pragma once

// The look of the editor's two dialog windows (licence viewer and save-preset dialog): a
// white box with slightly rounded corners, black title and message, fixed title and
// message heights so the dialogs look the same whatever fonts the alert window would pick.
// Each dialog owns one and the dialog layer installs it once the content is built.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class JuceDialogCustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float titleHeight = 20.0f;
    static constexpr float messageHeight = 16.0f;
    static constexpr float cornerSize = 3.0f;
    static constexpr float outlineThickness = 2.0f;
    // The title and message start below this line, leaving room above them.
    static constexpr int textTop = 30;

    static constexpr juce::uint32 backgroundColour = 0xffffffff;
    static constexpr juce::uint32 textColour = 0xff000000;
    static constexpr juce::uint32 outlineColour = 0xffffffff;
    static constexpr juce::uint32 buttonColour = 0xff000000;
    static constexpr juce::uint32 buttonTextColour = 0xffffffff;

    JuceDialogCustomLookAndFeel();

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                       const juce::Rectangle<int>& textArea, juce::TextLayout& layout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    juce::Font titleFont;
    juce::Font messageFont;
};
