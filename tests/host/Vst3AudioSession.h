#pragma once

// A DAW playing the built plug-in through its real VST3 entry point: JUCE's VST3 host loads
// and activates the bundle, and every block goes straight to IAudioProcessor::process
// (DirectProcessCall) with automation points for "Spin Down" and "Spin Down Mode" in every
// block, as a DAW reading automation sends them, and the transport in the ProcessContext.
// Around that it does what a musician makes the host do while the audio runs: switch the
// parameters and the bypass at a sample offset inside a block, stop and restart the
// transport, stop processing and start it again with another rate and block size, restore
// the component state from a thread of its own and load presets, each racing a block.
//
// An observer sees every block (the real-time tests bracket the process call, the heap-call
// test counts across the whole block). musicianEvents() lists the state changes the tests
// run through.
//
// Threads: the thread that creates the session is the host's message thread and also plays
// its audio thread (every render call); restores and preset loads run on threads the session
// starts. Blocks allocate nothing on the host's side.

#include "tests/host/DirectProcessCall.h"
#include "tools/hostsupport/HostedPlugin.h"

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class Vst3AudioSession
{
public:
    // Told about every block, on the audio thread.
    struct BlockObserver
    {
        virtual ~BlockObserver() = default;
        virtual void blockStarting() noexcept {}   // before the host sets up the block
        virtual void processEntering() noexcept {} // right before IAudioProcessor::process
        virtual void processExited() noexcept {}   // right after it returns
        virtual void blockFinished() noexcept {}   // after the host has read the block's output
    };

    static constexpr double defaultRate = 48000.0;
    static constexpr int defaultBlock = 512;

    // Loads the bundle, activates it at the rate and block size and starts processing with
    // "Spin Down" off, mode 1 and the transport playing. Null with a reason when it fails.
    static std::unique_ptr<Vst3AudioSession> start (BlockObserver& observer, juce::String& error,
                                                    double sampleRate = defaultRate, int maxBlockSize = defaultBlock);
    ~Vst3AudioSession();

    // Blocks of a sine, each with automation points for both parameters.
    void render (int numBlocks, int numSamples = 0);
    void renderSeconds (double seconds);
    int blocksFor (double seconds) const;

    // Changes that reach the plug-in in the next block, at this fraction of the block.
    void setSpinDown (bool on, double atFractionOfBlock = 0.5);
    void setMode (int mode, double atFractionOfBlock = 0.5);
    void setBypass (bool on, double atFractionOfBlock = 0.5);
    void setPlaying (bool playing);          // the transport stops where it is
    void restartTransport();                 // plays again from the start of the project
    // A process call with no audio that carries only parameter changes, as hosts send while
    // the transport is stopped.
    void flushParameters();

    // The host stops processing, sets up the new format, activates the plug-in again and
    // goes on processing (an audio device change). Message thread, between blocks.
    bool restartProcessing (double newSampleRate, int newMaxBlockSize);

    // The component state through IComponent::getState / setState (any thread).
    juce::MemoryBlock getComponentState();
    bool setComponentState (const juce::MemoryBlock& state);
    // A .vstpreset of the current state, and loading one (IComponent and IEditController).
    juce::MemoryBlock savePreset();
    bool loadPreset (const juce::MemoryBlock& preset);

    // Renders numBlocks blocks; work (given the block's index) runs on another thread and
    // starts as soon as the block before has ended, so each one races its block. The next
    // block waits for the previous work to finish, outside the block.
    void renderRacing (int numBlocks, const std::function<void (int)>& work);

    // Runs this thread's message loop until the condition holds; false on a time-out.
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000);

    // Process calls that did not return kResultOk, blocks with a sample that is not finite,
    // and racing work that never finished.
    int getFailedCalls() const noexcept { return failedCalls; }
    int getNonFiniteBlocks() const noexcept { return nonFiniteBlocks; }
    int getStalledRaces() const noexcept { return stalledRaces; }

    double getSampleRate() const noexcept { return rate; }
    int getMaxBlockSize() const noexcept { return maxBlock; }
    DirectProcessCall& call() noexcept { return *direct; }

private:
    Vst3AudioSession (std::unique_ptr<HostedPlugin>, BlockObserver&);
    bool findParameters (juce::String& error);
    void renderBlock (int numSamples);
    void addAutomation (Steinberg::Vst::ParamID id, bool wasHigh, bool isHigh, double changeAt, int numSamples);

    std::unique_ptr<HostedPlugin> hosted;
    std::unique_ptr<DirectProcessCall> direct;
    BlockObserver& observer;
    double rate = defaultRate;
    int maxBlock = defaultBlock;

    Steinberg::Vst::ParamID spinDownId = 0, modeId = 0, bypassId = 0;

    // What the automation lanes say, and where a change lands in the next block.
    bool spinDown = false, spinDownBefore = false;
    bool spinup = false, spinupBefore = false;
    bool bypass = false, bypassBefore = false;
    double spinDownChangeAt = 0.0, modeChangeAt = 0.0, bypassChangeAt = 0.0;

    bool playing = true;
    juce::int64 projectTime = 0;
    double phase = 0.0;
    juce::int64 blockIndex = 0;

    int failedCalls = 0, nonFiniteBlocks = 0, stalledRaces = 0;

    JUCE_DECLARE_NON_COPYABLE (Vst3AudioSession)
};

// One state change a musician makes while the plug-in plays: setUp brings the session to
// where the change happens (its blocks are checked too), event makes it.
struct SessionEvent
{
    const char* name;
    std::function<void (Vst3AudioSession&)> setUp;
    std::function<void (Vst3AudioSession&)> event;
};

std::vector<SessionEvent> musicianEvents();

// Names the case after its event in test output.
void PrintTo (const SessionEvent& e, std::ostream* os);

// One change on a fresh session with the blocks around it: a few blocks, the set-up and
// half a second after it, the change, and a second after the change.
void playAround (Vst3AudioSession& session, const SessionEvent& e);

// The whole list at once, each change after the one before, starting from a fresh session.
void playWholeSession (Vst3AudioSession& session);
