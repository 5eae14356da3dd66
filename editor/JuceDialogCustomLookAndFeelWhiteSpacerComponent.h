#pragma once

// An invisible block that the dialogs add to their alert-window layout purely as spacing
// (the alert window stacks its custom components with fixed gaps). Draws white at zero
// alpha, so it shows nothing on any background.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class JuceDialogCustomLookAndFeelWhiteSpacerComponent : public juce::Component
{
public:
    static constexpr int size = 5;

    void paint (juce::Graphics& g) override;
};
