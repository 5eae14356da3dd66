#include "editor/QVSavePresetDialog.h"

#include "editor/DialogSupport.h"
#include "presets/PresetManager.h"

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
    : QVDialogWindow (title, message, associatedComponent)
{
    saveImage = DialogSupport::makeButtonImage (juce::Colour (black), juce::Colour (noBorder), 0.0f, false);
    saveHoverImage = DialogSupport::makeButtonImage (juce::Colour (black), juce::Colour (noBorder), 0.0f, true);
    cancelImage = DialogSupport::makeButtonImage (juce::Colour (white), juce::Colour (black), cancelBorderWidth, false);
    cancelHoverImage = DialogSupport::makeButtonImage (juce::Colour (white), juce::Colour (black), cancelBorderWidth, true);
}

QVSavePresetDialog::~QVSavePresetDialog()
{
    // Before the content goes: a change of look-and-feel makes the alert window lay out its
    // custom components again, which must still exist then.
    setLookAndFeel (nullptr);
}

void QVSavePresetDialog::createComponents()
{
    spacer = addSpacer();

    juce::Component::SafePointer<QVSavePresetDialog> self (this);
    nameInput = std::make_unique<DialogTextInput> (typedName, nameBoxWidth, nameBoxHeight, 0.0f, 0.0f,
                                                   [self] (const juce::String& text)
                                                   {
                                                       if (self != nullptr)
                                                           self->typedName = text;
                                                   },
                                                   nameCaption);
    nameInput->setComponentID ("savePresetNameInput");
    // The name becomes a file name: the box takes no more than a preset file's name holds.
    nameInput->setTextLimit ([] (const juce::String& name)
                             { return PresetManager::nameFitsFileName (name, PresetManager::getDefaultFileExtension()); });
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

void QVSavePresetDialog::resized()
{
    // The alert window places the custom components itself; this dialog puts them where
    // it wants them once the layout is done.
    if (! keepDialogWidth())
        return;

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
