#pragma once

// The save-preset dialog: a modal alert window with the title "Save Preset", a short
// message, a name box captioned "Preset Name" and the buttons "Cancel" and "Save". It does
// not act itself: "Save" (or Return) calls onSave with the name as last typed, "Cancel"
// calls onCancel, and the dialog layer saves, clears its request and destroys the dialog.
// Message thread only.

#include "editor/DialogTextInput.h"
#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"
#include "editor/QVDialogWindow.h"
#include "editor/SvgButton.h"

#include <functional>
#include <memory>

class QVSavePresetDialog : public QVDialogWindow
{
public:
    static constexpr float nameBoxWidth = 430.0f;
    static constexpr float nameBoxHeight = 30.0f;
    static constexpr int nameBoxX = 35;
    // The name box's top lies this far above the window's bottom edge.
    static constexpr int nameBoxBottomOffset = 45 + 70;
    static constexpr int buttonGap = 10;

    QVSavePresetDialog (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~QVSavePresetDialog() override;

    void resized() override;
    void createComponents() override;
    void createButtons();

    std::unique_ptr<juce::Drawable> saveImage;
    std::unique_ptr<juce::Drawable> saveHoverImage;
    std::unique_ptr<juce::Drawable> cancelImage;
    std::unique_ptr<juce::Drawable> cancelHoverImage;
    std::unique_ptr<SvgButton> cancelButton;
    std::unique_ptr<SvgButton> saveButton;
    juce::String cancelText { "Cancel" };
    juce::String saveText { "Save" };
    std::function<void (const juce::String&)> onSave;
    std::function<void()> onCancel;
    std::unique_ptr<DialogTextInput> nameInput;
    juce::String typedName;
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> spacer;

protected:
    juce::Button* getDefaultButton() const override { return saveButton.get(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVSavePresetDialog)
};
