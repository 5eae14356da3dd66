#include "editor/DialogsSection.h"

#include "editor/PluginProcessorEditor.h"
#include "processor/PluginProcessor.h"

namespace
{
    DialogsSection::DialogFactory& dialogFactory()
    {
        static DialogsSection::DialogFactory factory;
        return factory;
    }
}

DialogsSection::DialogsSection (PluginProcessorEditor& e)
    : editor (e)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setSize (1, 1);
    updateDialogs();
    startTimer (timerIntervalMs);
}

DialogsSection::~DialogsSection()
{
    stopTimer();
    // Destroying a modal component ends its modal state; the request flags stay, so the
    // next editor opens the dialogs again.
    copyrightDialog.reset();
    savePresetDialog.reset();
}

void DialogsSection::setDialogFactory (DialogFactory factory)
{
    dialogFactory() = std::move (factory);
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
    copyrightDialog = openDialog (DialogKind::copyright);
}

void DialogsSection::showSavePresetDialog()
{
    savePresetDialog = openDialog (DialogKind::savePreset);
}

std::unique_ptr<juce::Component> DialogsSection::openDialog (DialogKind kind)
{
    auto* associated = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (! dialogFactory())
        return {};

    auto dialog = dialogFactory() (kind, associated);
    if (dialog == nullptr)
        return {};

    dialog->setOpaque (false);
    dialog->setAlwaysOnTop (true);
    if (! dialog->isOnDesktop())
        dialog->addToDesktop (juce::ComponentPeer::windowIsTemporary);

    if (associated != nullptr)
    {
        if (auto* window = dynamic_cast<juce::TopLevelWindow*> (dialog.get()))
            window->centreAroundComponent (associated, dialog->getWidth(), dialog->getHeight());
        else
            dialog->setCentrePosition (associated->getScreenBounds().getCentre());
    }

    // Modal without a callback that could delete it: the layer alone destroys it.
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, false);
    dialog->toFront (true);
    return dialog;
}

void DialogsSection::closeDialog (std::unique_ptr<juce::Component>& dialog)
{
    if (dialog != nullptr)
        dialog->exitModalState (0);

    dialog.reset();
}
