#pragma once

// The plug-in as the host sees it: buses, the two host parameters, the live model and
// the polled values the editor reads, the settings store, and the audio callback that
// lets the realtime manager carry the current values to the engine host and then has it
// render each block in place.
//
// Threads: construction, boot, the start-up timer and the editor's reads and writes of
// the members run on the message thread; processBlock on the host's audio thread;
// prepareToPlay and reset on whatever thread the host uses for them (never at the same
// time as processBlock); the state functions on any host thread. Members shared across
// threads are atomics written by exchange; the curve reaches the audio thread only
// through curveExchange.

#include "processor/SettingsManager.h"
#include "processor/AtomicText.h"
#include "processor/CurveExchange.h"
#include "processor/Model.h"
#include "processor/RealtimeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

class PluginProcessor : public juce::AudioProcessor,
                        public juce::Timer
{
public:
    // A job posted to the message thread by a state restore holds this link, not the
    // processor: the destructor clears the pointer under the lock, so a late job finds
    // null and does nothing.
    struct DeferredRestoreLink
    {
        juce::CriticalSection lock;
        PluginProcessor* processor = nullptr;
    };

    static constexpr int startupSplashMs = 1000;
    static constexpr double tailLengthSeconds = 10.1;
    static constexpr const char* bootPresetName = "Default Preset";

    PluginProcessor();
    ~PluginProcessor() override;

    // Message thread; called once by the constructor.
    void boot();
    void addHostParameters();

    // Reads the host's playing flag; nothing changes without a play head or position.
    void updatePlayHeadInfo();

    // The default curve (0,0) (33,20) (66,80) (100,100).
    static Model::Curve makeDefaultCurve();

    // Preset status as one record (undo snapshots). Message thread.
    Model::PresetState getPresetState() const;
    void setPresetState (const Model::PresetState& state);

    // The plain-text diagnostics report (DiagnosticsReport.h). Message thread.
    juce::String getDebugInfo() const;

    //==========================================================================
    // State save and restore. The host may save and restore from any thread; the model
    // (curve, fade-out flag, preset status) is only read and written on the message
    // thread. A save off the message thread therefore combines the host parameters' current
    // values with serializedInternalState, the model as of the last refresh; a restore off
    // it sets the host parameters at once and leaves the model part to a job on the message
    // thread (restorePendingState). stateLock guards serializedInternalState,
    // pendingStateBlob and pendingStateGeneration and is never held while trees are built,
    // parsed or applied. Lock order: a job's restoreLink lock first, then stateLock.

    // "PLUGINSTATE" with "ParameterState" then "InternalState". Message thread.
    juce::ValueTree buildPluginStateTree() const;
    // The two host parameters; reads only their atomic values. Any thread.
    juce::ValueTree buildParameterStateTree() const;
    // Curve, fade-out flag and preset status. Message thread.
    juce::ValueTree buildInternalStateTree() const;

    // Applies a whole state (host parameters and model) and tells the host that the state
    // changed: the editor's way in. A tree without "ParameterState" or without
    // "InternalState" is not applied at all. Message thread.
    void applyPluginState (const juce::ValueTree& state);
    // The model part: each sub-tree present replaces its part of the model, read from
    // defaults; an absent sub-tree leaves its part alone. Message thread.
    void applyInternalState (const juce::ValueTree& internalState);
    // A loaded preset, without its host parameters; the caller's tree is not changed.
    // Message thread.
    void applyPresetState (const juce::ValueTree& preset);

    // Rebuilds serializedInternalState. On the message thread (or during boot) at once;
    // from any other thread it posts the rebuild to the message thread.
    void refreshSerializedInternalState();

    // The jobs posted to the message thread. They hold the link, not the processor, and do
    // nothing once the processor is gone.
    static void restorePendingState (const std::shared_ptr<DeferredRestoreLink>& link);
    static void refreshOnMessageThread (const std::shared_ptr<DeferredRestoreLink>& link);

    //==========================================================================
    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return tailLengthSeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Defined beside the editor (editor/PluginProcessorEditor.cpp).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==========================================================================
    std::atomic<bool> booted { false };
    std::atomic<bool> startupSplashPending { false };
    std::atomic<bool> isPlaying { false };
    std::atomic<int> numChannels { 0 };
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<int> prepareBlockSize { 0 };
    std::atomic<int> currentBlockSize { 0 };
    std::atomic<int> maxBlockSize { 0 };
    std::atomic<bool> adOverlayActive { false };
    std::atomic<bool> copyrightDialogRequested { false };
    std::atomic<bool> savePresetDialogRequested { false };
    std::atomic<bool> hostIsAudacity { false };
    std::atomic<bool> audacityRestartPending { false };
    std::atomic<int> stateCounter { 0 };
    // Moves with every host restore that changed the model or the host parameters. An undo
    // step made before a restore would bring back part of the replaced state (and tell the
    // host of a change it never made): the editor drops its history when this moves.
    std::atomic<int> hostRestoreCounter { 0 };
    std::atomic<float> progress { 0.0f };
    juce::AudioParameterBool* spinDownParameter = nullptr;
    juce::AudioParameterInt* spinDownModeParameter = nullptr;
    std::atomic<bool> isPresetDirty { false };
    AtomicText presetName { Model::PresetState::defaultPresetName };
    Model::Curve curve;  // message thread only
    CurveExchange curveExchange;
    std::atomic<bool> shouldFadeOut { true };
    SettingsManager settings;
    std::unique_ptr<RealtimeManager> realtimeManager;
    std::shared_ptr<DeferredRestoreLink> restoreLink;
    juce::CriticalSection stateLock;
    juce::String serializedInternalState;
    juce::MemoryBlock pendingStateBlob;
    std::int64_t pendingStateGeneration = 0;
    bool insideBoot = false;
    // The newest state blob that was built and that our own reader takes back (guarded by
    // stateLock): a save that cannot build a readable one hands this to the host instead
    // of nothing, which would make the project unloadable. Built first by boot.
    juce::MemoryBlock lastGoodStateBlob;

    // Ends the start-up splash; fires once.
    void timerCallback() override;

private:
    void markAudacityRestart() noexcept;

    // Who asks for a state to be applied decides what is applied and whether the host is
    // told (see applyPluginState in the .cpp).
    enum class StateSource
    {
        hostRestore,          // setStateInformation on the message thread
        deferredHostRestore,  // restorePendingState: the host parameters were set already
        editor                // presets and the editor's own changes
    };

    void applyStateXml (const juce::XmlElement* xml, StateSource source);
    void applyPluginState (const juce::ValueTree& state, StateSource source);
    void buildStateOffMessageThread (juce::MemoryBlock& destination) const;
    void handOverStateBlob (const juce::MemoryBlock& built, juce::MemoryBlock& destination);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

// The host test, split so the rule can be checked on any path: true when the executable's
// own file name, without its extension, contains "audacity" ignoring case. The folders it
// lies in do not count (a host under "audacity-tools" is not Audacity); on macOS the
// executable inside Audacity.app is named Audacity.
bool isAudacityPath (const juce::String& executablePath);

// isAudacityPath of the running host's executable. Reads the file system and allocates:
// message thread only (boot keeps the result in hostIsAudacity).
bool isHostAudacity();
