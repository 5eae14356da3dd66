#include "editor/PluginProcessorEditor.h"

#include "editor/PluginInterface.h"
#include "platform/BrowserLauncher.h"
#include "presets/FactoryPresets.h"
#include "processor/ParameterStateTree.h"
#include "processor/StateTree.h"
#include "processor/PluginProcessor.h"
#include "processor/UndoableStateCommand.h"
#include "resources/StoredTexts.h"

#include <cmath>

PluginProcessorEditor::PluginProcessorEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      seenHostRestores (p.hostRestoreCounter.load())
{
    setLookAndFeel (&lookAndFeel);
    // The pointer moving over the editor brings its polls back to full rate at once.
    sectionTimers.watchMouseIn (this);

    const auto stored = scalingManager.settings.get (SettingsManager::getEditorScaleKey());
    if (stored.isEmpty())
    {
        scalingManager.setScale (ScalingManager::normalScale);
    }
    else
    {
        const auto scale = ScalingManager::parseStoredScale (stored);
        scalingManager.requestedScale = scale;
        scalingManager.currentScale = scale;
    }

    // The tree is built before the preset manager exists: no section may use it while
    // it is being constructed.
    pluginInterface = std::make_unique<PluginInterface> (*this);
    addAndMakeVisible (*pluginInterface);

    presetManager = std::make_unique<PresetManager> (juce::File (PresetManager::getPresetRootFolder()),
                                                     PresetManager::getDefaultFileExtension());
    presetManager->installFactoryPresets (createFactoryPresets(),
                                          StoredTexts::get (StoredTexts::Id::versionText));

    applyScale();
    repaint();
    resized();
}

PluginProcessorEditor::~PluginProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void PluginProcessorEditor::resized()
{
    if (pluginInterface != nullptr)
        pluginInterface->setBounds (0, 0, getWidth(), getHeight());
}

void PluginProcessorEditor::parentHierarchyChanged()
{
    // The window the host gives the editor: the sections poll only while it shows.
    auto* peer = getPeer();
    windowWatcher.watch (peer != nullptr ? peer->getNativeHandle() : nullptr);

    if (scaleChecked || (getParentComponent() == nullptr && ! isOnDesktop()))
        return;

    // The host places the editor after constructing it, maybe on another display than the
    // one the constructor's fit test used: test again once it shows there.
    scaleCheckTimer.startTimer (scaleCheckDelayMs);
}

void PluginProcessorEditor::checkScaleOnScreen()
{
    if (scaleChecked || ! isShowing())
        return;

    const auto area = getScreenArea();
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    scaleChecked = true;
    const auto scale = fitScaleToDisplay (scalingManager.requestedScale);
    if (! juce::approximatelyEqual (scale, scalingManager.currentScale))
        applyScale();
}

void PluginProcessorEditor::applyScale()
{
    auto scale = scalingManager.requestedScale;
    if (scale <= ScalingManager::normalScale || ! scaleFitsDisplay (scale))
        scale = ScalingManager::normalScale;

    scalingManager.currentScale = scale;
    setSize ((int) ((float) baseWidth * scale), (int) ((float) baseHeight * scale));
}

juce::Rectangle<int> PluginProcessorEditor::getScreenArea() const
{
    return localAreaToGlobal (getLocalBounds());
}

bool PluginProcessorEditor::userAreaFits (juce::Rectangle<int> userArea, float scale)
{
    return (float) userArea.getWidth() >= displayMargin + (float) baseWidth * scale
        && (float) userArea.getHeight() >= displayMargin + (float) baseHeight * scale;
}

namespace
{
    PluginProcessorEditor::DisplayLookup& displayLookupForTesting()
    {
        static PluginProcessorEditor::DisplayLookup lookup;
        return lookup;
    }
}

void PluginProcessorEditor::setDisplayLookupForTesting (DisplayLookup lookup)
{
    displayLookupForTesting() = std::move (lookup);
}

std::optional<juce::Rectangle<int>> PluginProcessorEditor::findDisplayUserArea() const
{
    auto area = getScreenArea();
    if ((! isOnDesktop() && getParentComponent() == nullptr) || area.getWidth() <= 0 || area.getHeight() <= 0)
        area = {};

    if (const auto& lookup = displayLookupForTesting())
        return lookup (area);

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = area.isEmpty() ? displays.getPrimaryDisplay() : displays.getDisplayForRect (area);
    if (display == nullptr)
        return std::nullopt;

    return display->userArea;
}

bool PluginProcessorEditor::scaleFitsDisplay (float scale) const
{
    const auto userArea = findDisplayUserArea();
    return ! userArea.has_value() || userAreaFits (*userArea, scale);
}

float PluginProcessorEditor::fitScaleToDisplay (float scale) const
{
    if (scale <= ScalingManager::normalScale || ! scaleFitsDisplay (scale))
        return ScalingManager::normalScale;

    return scale;
}

void PluginProcessorEditor::tellHostStateChanged()
{
    processor.refreshSerializedInternalState();
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void PluginProcessorEditor::forgetHistoryFromBeforeHostRestore()
{
    const auto restores = processor.hostRestoreCounter.load();
    if (restores == seenHostRestores)
        return;

    seenHostRestores = restores;
    undoManager.clearUndoHistory();
}

void PluginProcessorEditor::performUndoableAction (std::unique_ptr<juce::UndoableAction> action,
                                                   const juce::String& transactionName)
{
    forgetHistoryFromBeforeHostRestore();
    undoManager.beginNewTransaction (transactionName);
    undoManager.perform (action.release());
    processor.stateCounter.fetch_add (1);
    tellHostStateChanged();
}

void PluginProcessorEditor::setStatusMessage (const juce::String& text)
{
    statusMessage = text;
}

void PluginProcessorEditor::clearStatusMessage()
{
    statusMessage = juce::String();
}

bool PluginProcessorEditor::loadPreset (const juce::String& name)
{
    if (presetManager == nullptr)
        return false;

    juce::ValueTree tree;
    if (presetManager->loadPresetFile (name, tree).failed())
    {
        setStatusMessage (presetNotLoadedMessage);
        return false;
    }

    // A preset is known by the name it is listed and loaded by, its file name. The name
    // stored inside is the one it was saved under, which a file renamed by hand no longer
    // has: shown, it would name no listed preset, and the arrows, which step by name, would
    // start over from the end of the list instead of moving on.
    Model::PresetState stored;
    readPresetTree (tree.getChildWithName (StateTreeIds::internalState).getChildWithName (StateTreeIds::presetTree), stored);
    setPresetStatus (tree, { stored.isPresetDirty.load(), name });

    processor.applyPresetState (tree);
    undoManager.clearUndoHistory();
    processor.stateCounter.fetch_add (1);
    return true;
}

void PluginProcessorEditor::setPresetStatus (juce::ValueTree& pluginState, const Model::PresetState& status)
{
    auto internal = pluginState.getChildWithName (StateTreeIds::internalState);
    if (! internal.isValid())
        return;

    const auto replacement = makePresetTree (status);
    const auto old = internal.getChildWithName (StateTreeIds::presetTree);
    if (old.isValid())
    {
        const auto index = internal.indexOf (old);
        internal.removeChild (index, nullptr);
        internal.addChild (replacement, index, nullptr);
    }
    else
    {
        internal.appendChild (replacement, nullptr);
    }
}

void PluginProcessorEditor::savePreset (const juce::String& name)
{
    if (presetManager == nullptr)
        return;

    if (PresetManager::sanitisePresetName (name).isEmpty())
    {
        setStatusMessage (presetNameEmptyMessage);
        return;
    }

    // The file holds the preset as it is once saved: under its new name, not edited. The
    // name is the first free one when the file is written, which another DAW saving at the
    // same moment may change. The processor (and the host) take that status only when the
    // file is written: a preset shown as saved under a name that no file has would be lost
    // without a word.
    juce::String savedName;
    const auto result = presetManager->saveNewUserPreset (name, [this] (const juce::String& candidate)
    {
        auto tree = processor.buildPluginStateTree();
        setPresetStatus (tree, { false, candidate });
        return tree;
    }, savedName);

    if (result.failed())
    {
        setStatusMessage (presetNotSavedMessage);
        return;
    }

    processor.setPresetState ({ false, savedName });
    tellHostStateChanged();
    undoManager.clearUndoHistory();
    processor.stateCounter.fetch_add (1);
}

juce::String PluginProcessorEditor::makeSpindownTimeMessage (float sampleRate, float endX, bool spindown)
{
    const float ms = ((sampleRate * 10.0f) * (endX / 100.0f)) / sampleRate * 1000.0f;
    return "Time taken to " + juce::String (spindown ? "spindown" : "spinup") + " will be "
         + juce::String ((double) ms, 1) + " ms (" + juce::String ((double) (ms / 1000.0f), 2) + " seconds).";
}

void PluginProcessorEditor::showSpindownTimeMessage (float endX)
{
    const auto rate = processor.sampleRate.load();
    if (! (rate > 0.0f))
        return;

    const auto mode = processor.spinDownModeParameter != nullptr ? processor.spinDownModeParameter->get() : 1;
    setStatusMessage (makeSpindownTimeMessage (rate, endX, mode == 1));
}

void PluginProcessorEditor::setSpindownMode (int mode)
{
    auto tree = makeSpindownModeTree (processor.spinDownModeParameter);
    tree.setProperty (StateTreeIds::spindownMode, mode, nullptr);
    performUndoableAction (UndoableStateCommand::makeSpindownModeAction (processor, tree), "Spindown Mode Change");
}

void PluginProcessorEditor::setFadeout (bool on)
{
    Model::Fadeout fadeout;
    fadeout.shouldFadeOut = on;
    performUndoableAction (UndoableStateCommand::makeFadeoutAction (processor, fadeout), "Fadeout Change");
}

juce::String PluginProcessorEditor::makeScreenshotFileName (juce::Time time)
{
    return "Screenshot " + time.formatted ("%Y-%m-%d") + " "
         + juce::String (time.toMilliseconds() / 1000) + ".png";
}

void PluginProcessorEditor::takeScreenshot (ScreenshotWriter::ResultCallback onResult)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    if (desktop == juce::File() || getWidth() == 0 || getHeight() == 0)
    {
        screenshotWriter.write ({}, {}, std::move (onResult));
        return;
    }

    // Only the drawing happens here; encoding a picture this size would hold the host's
    // message thread for the better part of a second.
    const auto scale = juce::jmax (1.0f, 4.0f * getDesktopScaleFactor());
    screenshotWriter.write (createComponentSnapshot (getLocalBounds(), true, scale),
                            desktop.getChildFile (makeScreenshotFileName (juce::Time::getCurrentTime())),
                            std::move (onResult));
}

juce::String PluginProcessorEditor::makeWebPageAddress (const juce::String& value)
{
    const auto& base = StoredTexts::get (StoredTexts::Id::webPageBaseAddress);
    if (base.isEmpty())
        return {};

    return juce::URL (base)
        .withParameter (StoredTexts::get (StoredTexts::Id::webPageFirstParameterName),
                        StoredTexts::get (StoredTexts::Id::webPageFirstParameterValue))
        .withParameter (StoredTexts::get (StoredTexts::Id::webPageSecondParameterName),
                        StoredTexts::get (StoredTexts::Id::webPageSecondParameterValue))
        .withParameter (StoredTexts::get (StoredTexts::Id::webPageThirdParameterName), value)
        .toString (true);
}

void PluginProcessorEditor::openWebPage (const juce::String& value)
{
    const auto address = makeWebPageAddress (value);
    if (address.isNotEmpty())
        BrowserLauncher::openWebAddress (address);
}

//==============================================================================
// The processor creates its editor here, so that the processor's own sources need not
// know the editor exists.
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginProcessorEditor (*this);
}
