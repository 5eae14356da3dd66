#pragma once

// The licence viewer: a modal alert window with the title "Licence Agreement", the
// licence text in a read-only scrolling view and one "Ok" button. It does not close
// itself: "Ok" (or Return) calls onClose, and the dialog layer, which created the dialog,
// ends its modal state and destroys it.
//
// Built in two steps so the dialog layer can set the callback and the scale first:
// construct, set onClose and scale, createComponents(), install the look-and-feels, show.
// Message thread only.

#include "editor/JuceDialogCodeEditorLookAndFeel.h"
#include "editor/JuceDialogCustomLookAndFeel.h"
#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"
#include "editor/SvgButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class QVCopyrightDialog : public juce::AlertWindow
{
public:
    static constexpr int dialogWidth = 500;
    static constexpr int textViewX = 35;
    static constexpr int textViewY = 90;
    static constexpr int textViewHeight = 150;
    static constexpr int scrollBarThickness = 10;
    static constexpr int buttonBottomGap = 15;
    static constexpr float fontHeight = 14.0f;

    QVCopyrightDialog (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~QVCopyrightDialog() override;

    void visibilityChanged() override;
    float getDesktopScaleFactor() const override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void loadFonts();
    void createComponents();
    void createButtons();

    JuceDialogCustomLookAndFeel customLookAndFeel;
    JuceDialogCodeEditorLookAndFeel textViewLookAndFeel;
    float scale = 1.0f;
    juce::Font textFont;
    juce::Font buttonFont;
    std::unique_ptr<juce::Drawable> okImage;
    std::unique_ptr<juce::Drawable> okHoverImage;
    std::unique_ptr<SvgButton> okButton;
    juce::String okText { "Ok" };
    std::function<void()> onClose;
    juce::CodeDocument document;
    juce::CodeEditorComponent textView { document, nullptr };
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> topSpacer;
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> bottomSpacer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVCopyrightDialog)
};
