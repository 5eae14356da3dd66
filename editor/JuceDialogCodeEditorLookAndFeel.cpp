#include "editor/JuceDialogCodeEditorLookAndFeel.h"

JuceDialogCodeEditorLookAndFeel::JuceDialogCodeEditorLookAndFeel()
{
    setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour::fromString (highlightColourText));
    setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (textColour));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (scrollThumbColour));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (scrollTrackColour));
}
