#include "editor/QVCopyrightDialog.h"

#include "editor/DialogSupport.h"

#include <BinaryData.h>

namespace
{
    constexpr juce::uint32 okFill = 0xff000000;
    constexpr juce::uint32 okCaption = 0xffffffff;
    constexpr juce::uint32 noBorder = 0x00000000;
    constexpr juce::uint32 textViewBackground = 0xffffffff;
}

QVCopyrightDialog::QVCopyrightDialog (const juce::String& title, const juce::String& message,
                                      juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent)
{
    loadFonts();
    okImage = DialogSupport::makeButtonImage (juce::Colour (okFill), juce::Colour (noBorder), 0.0f, false);
    okHoverImage = DialogSupport::makeButtonImage (juce::Colour (okFill), juce::Colour (noBorder), 0.0f, true);
}

QVCopyrightDialog::~QVCopyrightDialog()
{
    // The look-and-feels are members and die before the alert window base.
    setLookAndFeel (nullptr);
    textView.setLookAndFeel (nullptr);
}

void QVCopyrightDialog::loadFonts()
{
    textFont = DialogSupport::makeEmbeddedFont (BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize, fontHeight);
    buttonFont = DialogSupport::makeEmbeddedFont (BinaryData::SofiaSansLight_ttf, BinaryData::SofiaSansLight_ttfSize, fontHeight);
    DialogSupport::useEmbeddedTextFonts (customLookAndFeel);
}

void QVCopyrightDialog::createComponents()
{
    topSpacer = std::make_unique<JuceDialogCustomLookAndFeelWhiteSpacerComponent>();
    topSpacer->setSize (JuceDialogCustomLookAndFeelWhiteSpacerComponent::size, JuceDialogCustomLookAndFeelWhiteSpacerComponent::size);
    addCustomComponent (topSpacer.get());

    textView.setReadOnly (true);
    textView.setFont (textFont);
    document.replaceAllContent (juce::String::fromUTF8 (BinaryData::EULA_txt, BinaryData::EULA_txtSize));
    document.clearUndoHistory();
    textView.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (textViewBackground));
    textView.setLineNumbersShown (false);
    textView.setScrollbarThickness (scrollBarThickness);
    addCustomComponent (&textView);

    bottomSpacer = std::make_unique<JuceDialogCustomLookAndFeelWhiteSpacerComponent>();
    bottomSpacer->setSize (JuceDialogCustomLookAndFeelWhiteSpacerComponent::size, JuceDialogCustomLookAndFeelWhiteSpacerComponent::size);
    addCustomComponent (bottomSpacer.get());

    createButtons();
}

void QVCopyrightDialog::createButtons()
{
    juce::Component::SafePointer<QVCopyrightDialog> self (this);
    okButton = DialogSupport::makeButton ("copyrightOkButton", okText, *okImage, *okHoverImage, buttonFont,
                                          juce::Colour (okCaption), [self]
                                          {
                                              if (self != nullptr && self->onClose)
                                                  self->onClose();
                                          });
    addCustomComponent (okButton.get());
}

void QVCopyrightDialog::visibilityChanged()
{
    if (isVisible())
        resized();
}

float QVCopyrightDialog::getDesktopScaleFactor() const
{
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

bool QVCopyrightDialog::keyPressed (const juce::KeyPress& key)
{
    if (! DialogSupport::isPlainReturn (key))
        return juce::AlertWindow::keyPressed (key);

    if (DialogSupport::canClick (okButton.get()))
        okButton->triggerClick();
    return true;
}

void QVCopyrightDialog::resized()
{
    // The alert window sizes itself from its content; this dialog is always 500 wide and
    // places its parts itself (setBounds calls back here once with the new width).
    if (getWidth() != dialogWidth)
    {
        setBounds (getX(), getY(), dialogWidth, getHeight());
        return;
    }

    const auto w = getWidth();
    const auto h = getHeight();
    textView.setBounds (textViewX, textViewY, juce::jmax (0, w - 20) - 2 * textViewX, textViewHeight);

    if (okButton != nullptr)
    {
        const auto size = DialogSupport::getDrawableSize (*okImage);
        okButton->setTopLeftPosition ((float) ((w - size.x) / 2), (float) (h - size.y - buttonBottomGap));
    }
}
