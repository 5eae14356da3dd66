#include "processor/PluginProcessor.h"

#include "platform/PlatformPaths.h"
#include "processor/DiagnosticsReport.h"
#include "processor/ParameterStateTree.h"
#include "processor/StateBlob.h"
#include "processor/StateTree.h"

#include <cmath>

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Timer()
{
    curve = makeDefaultCurve();
    curveExchange.publish (curve);

    boot();
}

PluginProcessor::~PluginProcessor()
{
    // Restore jobs still queued on the message thread must find no processor.
    if (restoreLink != nullptr)
    {
        const juce::ScopedLock sl (restoreLink->lock);
        restoreLink->processor = nullptr;
    }

    stopTimer();

    {
        const juce::ScopedLock sl (stateLock);
        pendingStateBlob.reset();
        serializedInternalState.clear();
    }
    restoreLink.reset();

    realtimeManager.reset();
}

Model::Curve PluginProcessor::makeDefaultCurve()
{
    Model::Curve c;
    c.startPointX = 0.0f;   c.startPointY = 0.0f;
    c.control1X = 33.0f;    c.control1Y = 20.0f;
    c.control2X = 66.0f;    c.control2Y = 80.0f;
    c.endPointX = 100.0f;   c.endPointY = 100.0f;
    return c;
}

void PluginProcessor::boot()
{
    auto link = std::make_shared<DeferredRestoreLink>();
    link->processor = this;
    restoreLink = std::move (link);

    booted.exchange (false);
    startupSplashPending.exchange (true);

    isPlaying.exchange (false);
    numChannels.exchange (2);
    sampleRate.exchange (44100.0f);
    prepareBlockSize.exchange (512);
    currentBlockSize.exchange (512);
    maxBlockSize.exchange (512);

    adOverlayActive.exchange (false);
    copyrightDialogRequested.exchange (false);
    savePresetDialogRequested.exchange (false);
    // The host never changes within a process, and the test reads the file system: it runs
    // here once, on the message thread, and prepare and reset reuse the result.
    hostIsAudacity.exchange (isHostAudacity());
    audacityRestartPending.exchange (false);
    stateCounter.exchange (0);
    progress.exchange (0.0f);

    curve = makeDefaultCurve();
    curveExchange.publish (curve);

    shouldFadeOut.exchange (true);

    isPresetDirty.exchange (false);
    presetName.set (bootPresetName);

    addHostParameters();

    // The engine host is built by the manager's first synchronisation, on the audio side.
    realtimeManager = std::make_unique<RealtimeManager> (*this);

    // Makes sure the installation has its identifier from the very first start.
    settings.getInstanceIdentifier();

    booted.exchange (true);

    startTimer (startupSplashMs);

    insideBoot = true;
    refreshSerializedInternalState();
    insideBoot = false;

    if (auto xml = buildPluginStateTree().createXml())
    {
        const juce::ScopedLock sl (stateLock);
        StateBlob::writeXml (*xml, lastGoodStateBlob);
    }
}

void PluginProcessor::addHostParameters()
{
    auto spinDown = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Spindown_isSpinningDown", 1 },
                                                                "Spin Down", false);
    auto spinDownMode = std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "Spindown_spindownMode", 1 },
                                                                   "Spin Down Mode", 1, 2, 1);
    spinDownParameter = spinDown.get();
    spinDownModeParameter = spinDownMode.get();

    addParameter (spinDown.release());
    addParameter (spinDownMode.release());
}

void PluginProcessor::timerCallback()
{
    stopTimer();
    startupSplashPending.exchange (false);
}

Model::PresetState PluginProcessor::getPresetState() const
{
    return Model::PresetState (isPresetDirty.load(), presetName.get());
}

void PluginProcessor::setPresetState (const Model::PresetState& state)
{
    isPresetDirty.exchange (state.isPresetDirty.load());
    presetName.set (state.presetName);
}

juce::String PluginProcessor::getDebugInfo() const
{
    return makeDiagnosticsReport (*this);
}

//==============================================================================
void PluginProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate.exchange ((float) newSampleRate);
    prepareBlockSize.exchange (samplesPerBlock);
    maxBlockSize.exchange (samplesPerBlock);

    numChannels.exchange (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // The first synchronisation of the instance builds and prepares the engine host.
    if (realtimeManager != nullptr)
        realtimeManager->syncFromProcessor();

    updatePlayHeadInfo();

    if (getLatencySamples() != 0)
        setLatencySamples (0);

    markAudacityRestart();
}

void PluginProcessor::reset()
{
    markAudacityRestart();
}

void PluginProcessor::markAudacityRestart() noexcept
{
    // Audacity prepares (or resets) the plug-in before every render pass: each pass is a
    // fresh run. The host test itself ran at boot; this may be the audio thread.
    if (hostIsAudacity.load())
        audacityRestartPending.exchange (true);
}

void PluginProcessor::updatePlayHeadInfo()
{
    // Written only when it changes: this runs on every block, and an exchange is a locked
    // instruction.
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const bool playing = position->getIsPlaying(); playing != isPlaying.load())
                isPlaying.exchange (playing);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    updatePlayHeadInfo();

    // Hosts may change the rate without preparing again; the realtime manager then
    // re-prepares the engines from this block on. The base reports 0 until a host has
    // set a rate, which is no rate to prepare engines with.
    const double hostRate = getSampleRate();
    if (hostRate > 0.0 && std::abs (hostRate - (double) sampleRate.load()) > 0.01)
        sampleRate.exchange ((float) hostRate);

    const int numSamples = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();

    // Output channels with no input of their own get the first channel, so a mono input
    // on the stereo output sounds on both sides. Bounded by the buffer: a host may hand
    // fewer channels than the buses declare.
    const int lastChannel = juce::jmin (getTotalNumOutputChannels(), bufferChannels);
    for (int ch = getTotalNumInputChannels(); ch < lastChannel; ++ch)
    {
        if (ch == 0)
            buffer.clear (0, 0, numSamples);
        else
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);
    }

    if (numSamples == 0 || bufferChannels == 0 || ! booted.load())
        return;

    if (numChannels.load() != bufferChannels)
        numChannels.exchange (bufferChannels);
    if (currentBlockSize.load() != numSamples)
        currentBlockSize.exchange (numSamples);
    if (numSamples > maxBlockSize.load())
        maxBlockSize.exchange (numSamples);

    realtimeManager->syncFromProcessor();
    realtimeManager->engineHost->process (buffer);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
namespace
{
// The host may call save and restore on any of its threads; only the message thread may
// touch the model.
bool isOnMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}

// The bytes of a blob that StateBlob::readXml accepted that belong to the blob: the header,
// the text and its terminating zero. A host's size may cover more (or, from a damaged
// client trailer, far more than it really has); only these bytes are kept.
size_t acceptedBlobBytes (const void* data, int sizeInBytes)
{
    constexpr size_t headerBytes = 8;
    const auto textBytes = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    return juce::jmin ((size_t) sizeInBytes, headerBytes + textBytes + 1);
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    {
        // A restore that has not been applied yet goes back to the host byte for byte.
        const juce::ScopedLock sl (stateLock);

        if (! pendingStateBlob.isEmpty())
        {
            destData = pendingStateBlob;
            return;
        }
    }

    juce::MemoryBlock built;

    if (! isOnMessageThread())
    {
        buildStateOffMessageThread (built);
    }
    else
    {
        if (auto xml = buildPluginStateTree().createXml())
            StateBlob::writeXml (*xml, built);

        refreshSerializedInternalState();
    }

    handOverStateBlob (built, destData);
}

void PluginProcessor::handOverStateBlob (const juce::MemoryBlock& built, juce::MemoryBlock& destination)
{
    // A blob that our own reader refuses would be a project that cannot be opened again.
    const bool readable = StateBlob::readXml (built.getData(), (int) built.getSize()) != nullptr;

    const juce::ScopedLock sl (stateLock);

    if (readable)
        lastGoodStateBlob = built;

    if (! lastGoodStateBlob.isEmpty())
        destination = lastGoodStateBlob;
}

void PluginProcessor::buildStateOffMessageThread (juce::MemoryBlock& destination) const
{
    juce::String text;
    {
        const juce::ScopedLock sl (stateLock);
        text = serializedInternalState;
    }

    if (text.isEmpty())
        return;

    auto internalXml = StateBlob::parseXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (internalXml == nullptr)
        return;

    auto root = makeVersionedTree (StateTreeIds::pluginState);
    root.appendChild (buildParameterStateTree(), nullptr);
    root.appendChild (juce::ValueTree::fromXml (*internalXml), nullptr);

    if (auto xml = root.createXml())
        StateBlob::writeXml (*xml, destination);
}

#ifdef JUCE_VST3_MAX_STATE_SIZE
// The VST3 client refuses a longer state before it reaches this processor: the largest blob
// the processor reads, with the client's trailer after it, must fit.
static_assert (JUCE_VST3_MAX_STATE_SIZE >= StateBlob::maxXmlTextBytes + 4096,
               "the VST3 client would refuse states the processor reads");
#endif

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isOnMessageThread())
    {
        {
            const juce::ScopedLock sl (stateLock);
            pendingStateBlob.reset();
            ++pendingStateGeneration;
        }

        applyStateXml (StateBlob::readXml (data, sizeInBytes).get(), StateSource::hostRestore);
        return;
    }

    // Off the message thread. The host parameters change at once: the VST3 client reads
    // them back into the host as soon as this returns. The model follows on the message
    // thread.
    const auto xml = StateBlob::readXml (data, sizeInBytes);
    const auto state = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    const auto parameterState = state.getChildWithName (StateTreeIds::parameterState);

    if (parameterState.isValid())
    {
        readParameterStateTree (parameterState, spinDownModeParameter, spinDownParameter);
        hostRestoreCounter.fetch_add (1);
    }

    // Only a state that the job will apply is kept: saves hand a pending blob back instead
    // of the real state, so a blob that can never be applied (unreadable, or without one of
    // the two parts) would replace the project's state with nothing.
    const bool willBeApplied = parameterState.isValid()
                            && state.getChildWithName (StateTreeIds::internalState).isValid();
    std::int64_t generation = 0;

    {
        const juce::ScopedLock sl (stateLock);

        if (willBeApplied)
            pendingStateBlob.replaceAll (data, acceptedBlobBytes (data, sizeInBytes));
        else
            pendingStateBlob.reset();

        generation = ++pendingStateGeneration;
    }

    if (! willBeApplied)
        return;

    auto link = restoreLink;

    if (! juce::MessageManager::callAsync ([link] { restorePendingState (link); }))
    {
        const juce::ScopedLock sl (stateLock);

        if (pendingStateGeneration == generation)
            pendingStateBlob.reset();
    }
}

void PluginProcessor::restorePendingState (const std::shared_ptr<DeferredRestoreLink>& link)
{
    // Held for the whole job: the destructor waits here, so the processor cannot go away
    // while the job uses it.
    const juce::ScopedLock linkLock (link->lock);
    auto* processor = link->processor;

    if (processor == nullptr)
        return;

    juce::MemoryBlock blob;
    std::int64_t generation = 0;

    {
        const juce::ScopedLock sl (processor->stateLock);

        if (processor->pendingStateBlob.isEmpty())
            return;

        blob = processor->pendingStateBlob;
        generation = processor->pendingStateGeneration;
    }

    processor->applyStateXml (StateBlob::readXml (blob.getData(), (int) blob.getSize()).get(),
                              StateSource::deferredHostRestore);

    {
        const juce::ScopedLock sl (processor->stateLock);

        if (processor->pendingStateGeneration == generation)
            processor->pendingStateBlob.reset();
    }
}

void PluginProcessor::applyStateXml (const juce::XmlElement* xml, StateSource source)
{
    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);

    if (state.isValid())
        applyPluginState (state, source);
}

void PluginProcessor::applyPluginState (const juce::ValueTree& state)
{
    applyPluginState (state, StateSource::editor);
}

void PluginProcessor::applyPluginState (const juce::ValueTree& state, StateSource source)
{
    const auto parameterState = state.getChildWithName (StateTreeIds::parameterState);
    const auto internalState = state.getChildWithName (StateTreeIds::internalState);

    if (! parameterState.isValid() || ! internalState.isValid())
        return;

    // A deferred restore set the host parameters when the host restored. Setting them again
    // here, later and outside the host's restore, would undo whatever the host or the user
    // has set since, and the VST3 client would send it to the host as a new edit.
    if (source != StateSource::deferredHostRestore)
        readParameterStateTree (parameterState, spinDownModeParameter, spinDownParameter);

    applyInternalState (internalState);
    refreshSerializedInternalState();

    // The host knows the state it restored: telling it that the state changed would mark
    // the project as modified right after loading it (the VST3 client turns this into
    // setDirty). Only changes that the host did not make are reported.
    if (source == StateSource::editor)
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true).withNonParameterStateChanged (true));
    else
        hostRestoreCounter.fetch_add (1);

    stateCounter.fetch_add (1);
}

void PluginProcessor::applyInternalState (const juce::ValueTree& internalState)
{
    const auto parts = readInternalStateTree (internalState);

    if (parts.curve.has_value())
    {
        curve = *parts.curve;
        curveExchange.publish (curve);
    }

    if (parts.fadeout.has_value())
        shouldFadeOut.exchange (parts.fadeout->shouldFadeOut.load());

    if (parts.presetState.has_value())
        setPresetState (*parts.presetState);
}

void PluginProcessor::applyPresetState (const juce::ValueTree& preset)
{
    auto copy = preset.createCopy();

    // A preset carries the host parameters it was saved with; loading one never moves them,
    // however many parameter trees a (hand-edited) file holds.
    for (auto child : copy)
        if (child.hasType (StateTreeIds::parameterState))
            child.removeAllChildren (nullptr);

    applyPluginState (copy, StateSource::editor);
}

juce::ValueTree PluginProcessor::buildPluginStateTree() const
{
    auto root = makeVersionedTree (StateTreeIds::pluginState);
    root.appendChild (buildParameterStateTree(), nullptr);
    root.appendChild (buildInternalStateTree(), nullptr);
    return root;
}

juce::ValueTree PluginProcessor::buildParameterStateTree() const
{
    return makeParameterStateTree (spinDownModeParameter, spinDownParameter);
}

juce::ValueTree PluginProcessor::buildInternalStateTree() const
{
    const Model::Curve curveCopy = curve;
    return makeInternalStateTree (curveCopy, Model::Fadeout (shouldFadeOut.load()), getPresetState());
}

void PluginProcessor::refreshSerializedInternalState()
{
    if (! insideBoot && ! isOnMessageThread())
    {
        auto link = restoreLink;
        juce::MessageManager::callAsync ([link] { refreshOnMessageThread (link); });
        return;
    }

    juce::String text;

    if (auto xml = buildInternalStateTree().createXml())
        text = xml->toString();

    const juce::ScopedLock sl (stateLock);
    serializedInternalState = text;
}

void PluginProcessor::refreshOnMessageThread (const std::shared_ptr<DeferredRestoreLink>& link)
{
    const juce::ScopedLock linkLock (link->lock);

    if (auto* processor = link->processor)
        processor->refreshSerializedInternalState();
}

//==============================================================================
bool isAudacityPath (const juce::String& executablePath)
{
    if (executablePath.isEmpty())
        return false;

    // The file name without its extension. Either separator ends a folder name, so the
    // rule holds for Windows paths and for the paths of this build's own system.
    const int lastSeparator = juce::jmax (executablePath.lastIndexOfChar ('\\'),
                                          executablePath.lastIndexOfChar ('/'));
    const auto fileName = executablePath.substring (lastSeparator + 1);
    const int lastDot = fileName.lastIndexOfChar ('.');
    const auto name = lastDot >= 0 ? fileName.substring (0, lastDot) : fileName;

    return name.containsIgnoreCase ("audacity");
}

bool isHostAudacity()
{
    return isAudacityPath (PlatformPaths::getHostExecutablePath());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
