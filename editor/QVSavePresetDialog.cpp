#include "editor/QVSavePresetDialog.h"

#include "editor/DialogSupport.h"

#include <BinaryData.h>

namespace
{
    constexpr juce::uint32 black = 0xff000000;
    constexpr juce::uint32 white = 0xffffffff;
    constexpr juce::uint32 noBorder = 0x00000000;
    constexpr float cancelBorderWidth = 1.0f;
    const char* const nameCaption = "Preset Name";
}

QVSavePresetDialog::QVSavePresetDialog (const juce::String& title, const juce::String& message,
                                        juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent)
{
    loadFonts();
    saveImage = DialogSupport::makeButtonImage (juce::Colour (black), juce::Colour (noBorder), 0.0f, false);
    saveHoverImage = DialogSupport::makeButtonImage (juce::Colour (black), juce::Colour (noBorder), 0.0f, true);
    cancelImage = DialogSupport::makeButtonImage (juce::Colour (white), juce::Colour (black), cancelBorderWidth, false);
    cancelHoverImage = DialogSupport::makeButtonImage (juce::Colour (white), juce::Colour (black), cancelBorderWidth, true);
}

QVSavePresetDialog::~QVSavePresetDialog()
{
    // The look-and-feel is a member and dies before the alert window base.
    setLookAndFeel (nullptr);
}

void QVSavePresetDialog::loadFonts()
{
    buttonFont = DialogSupport::makeEmbeddedFont (BinaryData::SofiaSansLight_ttf, BinaryData::SofiaSansLight_ttfSize, fontHeight);
    DialogSupport::useEmbeddedTextFonts (customLookAndFeel);
}

void QVSavePresetDialog::createComponents()
{
    spacer = std::make_unique<JuceDialogCustomLookAndFeelWhiteSpacerComponent>();
    spacer->setSize (JuceDialogCustomLookAndFeelWhiteSpacerComponent::size, JuceDialogCustomLookAndFeelWhiteSpacerComponent::size);
    addCustomComponent (spacer.get());

    juce::Component::SafePointer<QVSavePresetDialog> self (this);
    nameInput = std::make_unique<DialogTextInput> (typedName, nameBoxWidth, nameBoxHeight, 0.0f, 0.0f,
                                                   [self] (const juce::String& text)
                                                   {
                                                       if (self != nullptr)
                                                           self->typedName = text;
                                                   },
                                                   nameCaption);
    nameInput->setComponentID ("savePresetNameInput");
    nameInput->onReturnKey = [self]
    {
        if (self != nullptr && DialogSupport::canClick (self->saveButton.get()))
            self->saveButton->triggerClick();
    };
    addCustomComponent (nameInput.get());

    createButtons();
}

void QVSavePresetDialog::createButtons()
{
    juce::Component::SafePointer<QVSavePresetDialog> self (this);
    cancelButton = DialogSupport::makeButton ("savePresetCancelButton", cancelText, *cancelImage, *cancelHoverImage,
                                              buttonFont, juce::Colour (black), [self]
                                              {
                                                  if (self != nullptr && self->onCancel)
                                                      self->onCancel();
                                              });
    saveButton = DialogSupport::makeButton ("savePresetSaveButton", saveText, *saveImage, *saveHoverImage,
                                            buttonFont, juce::Colour (white), [self]
                                            {
                                                if (self != nullptr && self->onSave)
                                                    self->onSave (self->typedName);
                                            });
    addCustomComponent (cancelButton.get());
    addCustomComponent (saveButton.get());
}

void QVSavePresetDialog::visibilityChanged()
{
    if (isVisible())
        resized();
}

float QVSavePresetDialog::getDesktopScaleFactor() const
{
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

bool QVSavePresetDialog::keyPressed (const juce::KeyPress& key)
{
    if (! DialogSupport::isPlainReturn (key))
        return juce::AlertWindow::keyPressed (key);

    if (DialogSupport::canClick (saveButton.get()))
        saveButton->triggerClick();
    return true;
}

void QVSavePresetDialog::resized()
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

    if (cancelButton != nullptr && saveButton != nullptr)
    {
        const auto cancelSize = DialogSupport::getDrawableSize (*cancelImage);
        const auto saveSize = DialogSupport::getDrawableSize (*saveImage);
        const auto x = (int) ((float) (w - (cancelSize.x + buttonGap + saveSize.x)) * 0.5f);
        const auto y = h - cancelSize.y - buttonBottomGap;
        cancelButton->setBounds (x, y, cancelSize.x, cancelSize.y);
        saveButton->setBounds (x + cancelSize.x + buttonGap, y, saveSize.x, saveSize.y);
    }

    if (nameInput != nullptr)
        nameInput->setTopLeftPosition (nameBoxX, h - nameBoxBottomOffset);
}
