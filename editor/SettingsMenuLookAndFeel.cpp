#include "editor/SettingsMenuLookAndFeel.h"

SettingsMenuLookAndFeel::SettingsMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour::fromString (backgroundColourText));
    setColour (juce::PopupMenu::textColourId, juce::Colour (textColour));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (headerTextColour));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour::fromString (highlightColourText));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (highlightedTextColour));
}
