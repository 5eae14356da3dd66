#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"

void JuceDialogCustomLookAndFeelWhiteSpacerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x00ffffffu));
}
