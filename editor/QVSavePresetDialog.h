#pragma once

// The save-preset dialog: a modal alert window with the title "Save Preset", a short
// message, a name box captioned "Preset Name" and the buttons "Cancel" and "Save". It does
// not act itself: "Save" (or Return) calls onSave with the name as last typed, "Cancel"
// calls onCancel, and the dialog layer saves, clears its request and destroys the dialog.
//
// Built in two steps so the dialog layer can set the callbacks and the scale first:
// construct, set callbacks and scale, createComponents(), install the look-and-feel, show.
// Message thread only.

#include "editor/DialogTextInput.h"
#include "editor/JuceDialogCustomLookAndFeel.h"
#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"
#include "editor/SvgButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QVSavePresetDialog : public juce::AlertWindow
{
public:
    static constexpr int dialogWidth = 500;
    static constexpr float nameBoxWidth = 430.0f;
    static constexpr float nameBoxHeight = 30.0f;
    static constexpr int nameBoxX = 35;
    // The name box's top lies this far above the window's bottom edge.
    static constexpr int nameBoxBottomOffset = 45 + 70;
    static constexpr int buttonGap = 10;
    static constexpr int buttonBottomGap = 15;
    static constexpr float fontHeight = 14.0f;

    QVSavePresetDialog (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~QVSavePresetDialog() override;

    void visibilityChanged() override;
    float getDesktopScaleFactor() const override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void loadFonts();
    void createComponents();
    void createButtons();

    JuceDialogCustomLookAndFeel customLookAndFeel;
    float scale = 1.0f;
    juce::Font buttonFont;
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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVSavePresetDialog)
};
