#pragma once

// The dialog layer: an invisible 1 x 1 component on top of the main screen that opens the
// modal dialogs when the processor asks for them and closes them when it no longer does.
// Whoever wants a dialog sets the processor's request flag; the dialog's buttons only clear
// it. The flags belong to the processor, so a dialog that was open when the host closed
// the editor opens again in the next one. The layer alone owns an open dialog.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessorEditor;

class DialogsSection : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;

    enum class DialogKind
    {
        copyright,
        savePreset
    };

    explicit DialogsSection (PluginProcessorEditor& editor);
    ~DialogsSection() override;

    // Opens or closes each dialog whose shown state differs from its request flag, the
    // licence viewer first.
    void updateDialogs();
    void showCopyrightDialog();
    void showSavePresetDialog();

    // Makes the dialog of a kind; the dialog layer adds it to the desktop and makes it modal.
    // Until the real dialogs exist it makes nothing, and tests put a stand-in here.
    using DialogFactory = std::function<std::unique_ptr<juce::Component> (DialogKind, juce::Component* associatedEditor)>;
    static void setDialogFactory (DialogFactory factory);

    PluginProcessorEditor& editor;
    std::unique_ptr<juce::Component> copyrightDialog;
    std::unique_ptr<juce::Component> savePresetDialog;
    bool copyrightRequested = false;
    bool savePresetRequested = false;
    bool copyrightShown = false;
    bool savePresetShown = false;

private:
    void timerCallback() override;
    std::unique_ptr<juce::Component> openDialog (DialogKind kind);
    static void closeDialog (std::unique_ptr<juce::Component>& dialog);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogsSection)
};
