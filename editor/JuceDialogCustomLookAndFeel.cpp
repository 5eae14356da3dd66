#include "editor/JuceDialogCustomLookAndFeel.h"

JuceDialogCustomLookAndFeel::JuceDialogCustomLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (backgroundColour));
    setColour (juce::AlertWindow::textColourId, juce::Colour (textColour));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (outlineColour));
    setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    setColour (juce::TextButton::textColourOnId, juce::Colour (buttonTextColour));
    setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextColour));
}

void JuceDialogCustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                                const juce::Rectangle<int>&, juce::TextLayout& layout)
{
    const auto innerWidth = juce::jmax (0, window.getWidth() - 2);
    const auto innerHeight = juce::jmax (0, window.getHeight() - 2);
    const juce::Rectangle<float> box (1.0f, 1.0f, (float) innerWidth, (float) innerHeight);

    g.setColour (window.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (box, cornerSize, outlineThickness);

    // The text stops above the button row; in a window too low for it the area is empty
    // and nothing is drawn.
    const auto textHeight = innerHeight - getAlertWindowButtonHeight() - 20;
    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    if (textHeight > 0 && innerWidth > 0)
        layout.draw (g, juce::Rectangle<int> (1, textTop, innerWidth, textHeight).toFloat());
}

juce::Font JuceDialogCustomLookAndFeel::getAlertWindowTitleFont()
{
    return titleFont.withHeight (titleHeight);
}

juce::Font JuceDialogCustomLookAndFeel::getAlertWindowMessageFont()
{
    return messageFont.withHeight (messageHeight);
}
