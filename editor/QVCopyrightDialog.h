#pragma once

// The licence viewer: a modal alert window with the title "Licence Agreement", the
// licence text in a read-only scrolling view and one "Ok" button. It does not close
// itself: "Ok" (or Return) calls onClose, and the dialog layer, which created the dialog,
// ends its modal state and destroys it. Message thread only.

#include "editor/JuceDialogCodeEditorLookAndFeel.h"
#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"
#include "editor/QVDialogWindow.h"
#include "editor/SvgButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class QVCopyrightDialog : public QVDialogWindow
{
public:
    static constexpr int textViewX = 35;
    static constexpr int textViewY = 90;
    static constexpr int textViewHeight = 150;
    static constexpr int scrollBarThickness = 10;

    QVCopyrightDialog (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~QVCopyrightDialog() override;

    void resized() override;
    void createComponents() override;
    void installLookAndFeels() override;
    void createButtons();

    JuceDialogCodeEditorLookAndFeel textViewLookAndFeel;
    juce::Font textFont;
    std::unique_ptr<juce::Drawable> okImage;
    std::unique_ptr<juce::Drawable> okHoverImage;
    std::unique_ptr<SvgButton> okButton;
    juce::String okText { "Ok" };
    std::function<void()> onClose;
    juce::CodeDocument document;
    juce::CodeEditorComponent textView { document, nullptr };
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> topSpacer;
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> bottomSpacer;

protected:
    juce::Button* getDefaultButton() const override { return okButton.get(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVCopyrightDialog)
};
