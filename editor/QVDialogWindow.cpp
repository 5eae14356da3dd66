#include "editor/QVDialogWindow.h"

#include "editor/DialogSupport.h"

#include <BinaryData.h>

QVDialogWindow::QVDialogWindow (const juce::String& title, const juce::String& message,
                                juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent)
{
    buttonFont = DialogSupport::makeEmbeddedFont (BinaryData::SofiaSansLight_ttf, BinaryData::SofiaSansLight_ttfSize, fontHeight);
    DialogSupport::useEmbeddedTextFonts (customLookAndFeel);
}

QVDialogWindow::~QVDialogWindow()
{
    // The subclasses reset it already, while their content still exists (a change of
    // look-and-feel lays the alert window out again); the member dies before the base.
    setLookAndFeel (nullptr);
}

void QVDialogWindow::installLookAndFeels()
{
    setLookAndFeel (&customLookAndFeel);
}

void QVDialogWindow::visibilityChanged()
{
    if (isVisible())
        resized();
}

float QVDialogWindow::getDesktopScaleFactor() const
{
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

bool QVDialogWindow::keyPressed (const juce::KeyPress& key)
{
    if (! DialogSupport::isPlainReturn (key))
        return juce::AlertWindow::keyPressed (key);

    auto* button = getDefaultButton();
    if (DialogSupport::canClick (button))
        button->triggerClick();
    return true;
}

std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> QVDialogWindow::addSpacer()
{
    auto spacer = std::make_unique<JuceDialogCustomLookAndFeelWhiteSpacerComponent>();
    spacer->setSize (JuceDialogCustomLookAndFeelWhiteSpacerComponent::size, JuceDialogCustomLookAndFeelWhiteSpacerComponent::size);
    addCustomComponent (spacer.get());
    return spacer;
}

bool QVDialogWindow::keepDialogWidth()
{
    if (getWidth() == dialogWidth)
        return true;

    setBounds (getX(), getY(), dialogWidth, getHeight());
    return false;
}
