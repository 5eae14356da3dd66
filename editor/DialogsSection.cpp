#include "editor/DialogsSection.h"

#include "editor/PluginProcessorEditor.h"
#include "processor/PluginProcessor.h"

DialogsSection::DialogsSection (PluginProcessorEditor& e)
    : editor (e)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setSize (1, 1);
    updateDialogs();
    // An open dialog is a window of its own, still on the screen when the host hides the
    // editor: its buttons must still close it.
    editor.sectionTimers.add (*this, timerIntervalMs, [this] { return copyrightShown || savePresetShown; });
}

DialogsSection::~DialogsSection()
{
    editor.sectionTimers.remove (*this);
    // Destroying a modal component ends its modal state; the request flags stay, so the
    // next editor opens the dialogs again.
    copyrightDialog.reset();
    savePresetDialog.reset();
}

void DialogsSection::timerCallback()
{
    const bool copyright = editor.processor.copyrightDialogRequested.load();
    const bool savePreset = editor.processor.savePresetDialogRequested.load();

    if (copyright != copyrightRequested || savePreset != savePresetRequested)
    {
        copyrightRequested = copyright;
        savePresetRequested = savePreset;
        updateDialogs();
    }

    // The editor's window has come onto the screen (first placed, or shown again by the
    // host): whatever dialog is open belongs over it. (Not isShowing(): on Linux that asks
    // the X server whether the window is minimised, a round trip in every poll.)
    const bool onScreen = editor.sectionTimers.isShown() && editor.getPeer() != nullptr && editor.isVisible();
    if (onScreen && ! editorWasOnScreen)
        bringDialogsOverEditor();
    editorWasOnScreen = onScreen;
}

void DialogsSection::bringDialogsOverEditor()
{
    auto* associated = findParentComponentOfClass<juce::AudioProcessorEditor>();

    for (auto* dialog : { static_cast<QVDialogWindow*> (copyrightDialog.get()),
                          static_cast<QVDialogWindow*> (savePresetDialog.get()) })
    {
        if (dialog == nullptr)
            continue;

        if (associated != nullptr)
            dialog->centreAroundComponent (associated, dialog->getWidth(), dialog->getHeight());
        dialog->toFront (true);
        if (auto* peer = dialog->getPeer())
            editor.windowWatcher.raise (peer->getNativeHandle());
    }
}

void DialogsSection::updateDialogs()
{
    if (copyrightShown != copyrightRequested)
    {
        copyrightShown = copyrightRequested;
        if (copyrightShown)
            showCopyrightDialog();
        else
            closeDialog (copyrightDialog);
    }

    if (savePresetShown != savePresetRequested)
    {
        savePresetShown = savePresetRequested;
        if (savePresetShown)
            showSavePresetDialog();
        else
            closeDialog (savePresetDialog);
    }
}

void DialogsSection::showCopyrightDialog()
{
    auto* associated = findParentComponentOfClass<juce::AudioProcessorEditor>();
    copyrightDialog = std::make_unique<QVCopyrightDialog> (copyrightTitle, juce::String(), associated);
    auto& dialog = *copyrightDialog;
    dialog.setOpaque (false);

    juce::Component::SafePointer<DialogsSection> self (this);
    dialog.onClose = [self]
    {
        if (self != nullptr)
            self->editor.processor.copyrightDialogRequested.store (false);
    };

    present (dialog, associated);
}

void DialogsSection::showSavePresetDialog()
{
    auto* associated = findParentComponentOfClass<juce::AudioProcessorEditor>();
    savePresetDialog = std::make_unique<QVSavePresetDialog> (savePresetTitle, savePresetMessage, associated);
    auto& dialog = *savePresetDialog;
    dialog.setOpaque (false);

    juce::Component::SafePointer<DialogsSection> self (this);
    dialog.onSave = [self] (const juce::String& name)
    {
        if (self == nullptr)
            return;
        self->editor.savePreset (name);
        self->editor.processor.savePresetDialogRequested.store (false);
    };
    dialog.onCancel = [self]
    {
        if (self != nullptr)
            self->editor.processor.savePresetDialogRequested.store (false);
    };

    present (dialog, associated);
}

void DialogsSection::present (QVDialogWindow& dialog, juce::Component* associatedEditor)
{
    dialog.scale = editor.scalingManager.currentScale;
    dialog.setEscapeKeyCancels (false);
    dialog.createComponents();
    dialog.setAlwaysOnTop (true);
    dialog.installLookAndFeels();

    if (associatedEditor != nullptr)
        dialog.centreAroundComponent (associatedEditor, dialog.getWidth(), dialog.getHeight());

    // No modal loop, and no callback that could delete the dialog: this layer alone
    // destroys it, also when JUCE cancels all modal components.
    dialog.enterModalState (true, nullptr, false);
    dialog.toFront (true);
}

template <typename Dialog>
void DialogsSection::closeDialog (std::unique_ptr<Dialog>& dialog)
{
    if (dialog != nullptr)
        dialog->exitModalState (0);

    dialog.reset();
}
