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
    : QVDialogWindow (title, message, associatedComponent)
{
    textFont = DialogSupport::makeEmbeddedFont (BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize, fontHeight);
    okImage = DialogSupport::makeButtonImage (juce::Colour (okFill), juce::Colour (noBorder), 0.0f, false);
    okHoverImage = DialogSupport::makeButtonImage (juce::Colour (okFill), juce::Colour (noBorder), 0.0f, true);
}

QVCopyrightDialog::~QVCopyrightDialog()
{
    // Before the content goes: a change of look-and-feel makes the alert window lay out its
    // custom components again, which must still exist then.
    setLookAndFeel (nullptr);
    textView.setLookAndFeel (nullptr);
}

void QVCopyrightDialog::installLookAndFeels()
{
    QVDialogWindow::installLookAndFeels();
    textView.setLookAndFeel (&textViewLookAndFeel);
}

void QVCopyrightDialog::createComponents()
{
    topSpacer = addSpacer();

    textView.setReadOnly (true);
    textView.setFont (textFont);
    document.replaceAllContent (juce::String::fromUTF8 (BinaryData::EULA_txt, BinaryData::EULA_txtSize));
    document.clearUndoHistory();
    textView.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (textViewBackground));
    textView.setLineNumbersShown (false);
    textView.setScrollbarThickness (scrollBarThickness);
    addCustomComponent (&textView);

    bottomSpacer = addSpacer();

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

void QVCopyrightDialog::resized()
{
    // The alert window places the custom components itself; this dialog puts them where
    // it wants them once the layout is done.
    if (! keepDialogWidth())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    textView.setBounds (textViewX, textViewY, juce::jmax (0, w - 20) - 2 * textViewX, textViewHeight);

    if (okButton != nullptr)
    {
        const auto size = DialogSupport::getDrawableSize (*okImage);
        okButton->setTopLeftPosition ((float) ((w - size.x) / 2), (float) (h - size.y - buttonBottomGap));
    }
}
