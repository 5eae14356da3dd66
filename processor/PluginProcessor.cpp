#include "processor/PluginProcessor.h"

#include "platform/PlatformPaths.h"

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
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            isPlaying.exchange (position->getIsPlaying());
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
// State save and restore come next: the blob format, the cached internal state and the
// deferred restore through restoreLink. Until then the processor saves nothing and
// ignores what it is given.
void PluginProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void PluginProcessor::setStateInformation (const void*, int)
{
}

void PluginProcessor::refreshSerializedInternalState()
{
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

    return name.equalsIgnoreCase ("audacity")
        || name.containsIgnoreCase ("audacity")
        || executablePath.containsIgnoreCase ("Audacity.app")
        || executablePath.containsIgnoreCase ("/audacity")
        || executablePath.containsIgnoreCase ("\\audacity");
}

bool isHostAudacity()
{
    return isAudacityPath (PlatformPaths::getHostExecutablePath());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
