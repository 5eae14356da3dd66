#pragma once

// The dialog layer: an invisible 1 x 1 component on top of the main screen that opens the
// modal dialogs when the processor asks for them and closes them when it no longer does.
// Whoever wants a dialog sets the processor's request flag; the dialog's buttons only clear
// it. The flags belong to the processor, so a dialog that was open when the host closed
// the editor opens again in the next one. The layer alone owns an open dialog: it enters
// the modal state without handing JUCE the right to delete it.
//
// Message thread only.

#include "editor/QVCopyrightDialog.h"
#include "editor/QVSavePresetDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginProcessorEditor;

class DialogsSection : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;
    static constexpr const char* copyrightTitle = "Licence Agreement";
    static constexpr const char* savePresetTitle = "Save Preset";
    static constexpr const char* savePresetMessage = "Specify the name of the preset.";

    explicit DialogsSection (PluginProcessorEditor& editor);
    ~DialogsSection() override;

    // Opens or closes each dialog whose shown state differs from its request flag, the
    // licence viewer first.
    void updateDialogs();
    void showCopyrightDialog();
    void showSavePresetDialog();

    PluginProcessorEditor& editor;
    std::unique_ptr<QVCopyrightDialog> copyrightDialog;
    std::unique_ptr<QVSavePresetDialog> savePresetDialog;
    bool copyrightRequested = false;
    bool savePresetRequested = false;
    bool copyrightShown = false;
    bool savePresetShown = false;

private:
    void timerCallback() override;
    // Centres the open dialogs on the editor again and brings them to the front: a dialog
    // opened while the editor was not on the screen (the host reopened an editor whose
    // dialog was still asked for, and maps its own window only afterwards) would otherwise
    // sit wherever the editor was then, maybe under the host's window.
    void bringDialogsOverEditor();
    // The steps after the callbacks: the editor's scale, no Escape, the content, always on
    // top, the look-and-feels, centred on the editor (when there is one), modal with the
    // ownership kept here.
    void present (QVDialogWindow& dialog, juce::Component* associatedEditor);
    template <typename Dialog>
    static void closeDialog (std::unique_ptr<Dialog>& dialog);

    bool editorWasOnScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogsSection)
};
