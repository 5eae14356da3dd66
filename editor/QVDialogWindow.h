#pragma once

// What the editor's two modal dialogs share: a juce::AlertWindow 500 pixels wide whatever
// its own layout asks for, drawn by its own JuceDialogCustomLookAndFeel, scaled with the
// editor, re-laid out when it appears (the alert window's layout moves custom components
// after every addition), and a Return rule: Return without Shift, Ctrl or Alt clicks the
// dialog's default button when it can be clicked, and counts as handled either way.
//
// The dialog layer builds a dialog in steps: construct, set the callbacks and scale,
// createComponents(), installLookAndFeels(), centre, enter the modal state.
// Message thread only.

#include "editor/JuceDialogCustomLookAndFeel.h"
#include "editor/JuceDialogCustomLookAndFeelWhiteSpacerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QVDialogWindow : public juce::AlertWindow
{
public:
    static constexpr int dialogWidth = 500;
    static constexpr int buttonBottomGap = 15;
    static constexpr float fontHeight = 14.0f;

    QVDialogWindow (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~QVDialogWindow() override;

    void visibilityChanged() override;
    float getDesktopScaleFactor() const override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Builds the content; the callbacks and the scale are set before.
    virtual void createComponents() = 0;
    // Puts the dialog's look-and-feels on it (and on its parts that have their own).
    virtual void installLookAndFeels();

    JuceDialogCustomLookAndFeel customLookAndFeel;
    float scale = 1.0f;
    juce::Font buttonFont;

protected:
    // The button that Return clicks; null while there is none.
    virtual juce::Button* getDefaultButton() const = 0;

    // A new 5 x 5 spacer, added to the alert window's layout.
    std::unique_ptr<JuceDialogCustomLookAndFeelWhiteSpacerComponent> addSpacer();

    // Keeps the window 500 wide. False when it had to change the width: the resize then
    // calls resized() again with the right width, so the caller stops.
    bool keepDialogWidth();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVDialogWindow)
};
