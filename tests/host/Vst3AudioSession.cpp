#include "tests/host/Vst3AudioSession.h"

#include "processor/StateBlob.h"
#include "processor/StateTree.h"
#include "tools/hostsupport/BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace Steinberg;

namespace
{
    constexpr double toneStep = 2.0 * juce::MathConstants<double>::pi * 440.0;
    constexpr const char* clientTrailerIdentifier = "JUCEPrivateData";

    // Automation values move a little from block to block, on their side of 0.5, as a drawn
    // automation line does: every block carries a new value, and the plug-in sees the same
    // switch position throughout.
    double laneValue (bool high, juce::int64 block)
    {
        const double wobble = (double) ((block * 7) % 16) / 16.0;
        return (high ? 0.55 : 0.05) + 0.375 * wobble;
    }

    int offsetIn (int numSamples, double fraction)
    {
        return juce::jlimit (0, juce::jmax (0, numSamples - 1), (int) std::lround (fraction * numSamples));
    }

    bool waitWithoutMessages (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    // The JUCE client appends its own private data to the component state; a host hands the
    // whole thing back on a restore.
    juce::MemoryBlock clientTrailerOf (const juce::MemoryBlock& componentState)
    {
        const auto idLength = std::strlen (clientTrailerIdentifier);
        const auto* bytes = static_cast<const char*> (componentState.getData());
        const auto size = componentState.getSize();

        if (size < idLength + 16 || std::memcmp (bytes + size - idLength, clientTrailerIdentifier, idLength) != 0)
            return {};

        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, bytes + size - idLength - 8, 8);
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

        const auto trailerSize = idLength + 8 + (size_t) privateSize + 8;
        return trailerSize <= size ? juce::MemoryBlock (bytes + size - trailerSize, trailerSize) : juce::MemoryBlock();
    }

    Model::Curve curveWithBend (float bend)
    {
        Model::Curve c;
        c.startPointX = 0.0f;  c.startPointY = 0.0f;
        c.control1X = bend;    c.control1Y = 100.0f - bend;
        c.control2X = 66.0f;   c.control2Y = 80.0f;
        c.endPointX = 60.0f + bend * 0.4f;
        c.endPointY = 100.0f;
        return c;
    }

    // A component state as the plug-in writes it, with these parameters and this model.
    juce::MemoryBlock componentState (Vst3AudioSession& session, bool spinDown, int mode, float bend, bool fadeOut)
    {
        auto root = makeVersionedTree (StateTreeIds::pluginState);
        auto parameters = makeVersionedTree (StateTreeIds::parameterState);
        parameters.appendChild (makeSpindownModeTreeFromMode (mode), nullptr);
        parameters.appendChild (makeSpindownTreeFromFlag (spinDown), nullptr);
        root.appendChild (parameters, nullptr);
        root.appendChild (makeInternalStateTree (curveWithBend (bend), Model::Fadeout (fadeOut),
                                                 Model::PresetState (false, "Session " + juce::String (bend))),
                          nullptr);

        juce::MemoryBlock state;
        StateBlob::writeXml (*root.createXml(), state);
        const auto trailer = clientTrailerOf (session.getComponentState());
        state.append (trailer.getData(), trailer.getSize());
        return state;
    }

    // What JUCE's VST3 host offers of an instance beyond juce::AudioPluginInstance.
    class Vst3Access final : public juce::ExtensionsVisitor
    {
    public:
        explicit Vst3Access (std::function<void (const VST3Client&)> use) : action (std::move (use)) {}
        void visitVST3Client (const VST3Client& client) override { action (client); }

    private:
        std::function<void (const VST3Client&)> action;
    };
}

//==============================================================================
Vst3AudioSession::Vst3AudioSession (std::unique_ptr<HostedPlugin> plugin, BlockObserver& blockObserver)
    : hosted (std::move (plugin)), observer (blockObserver)
{
}

Vst3AudioSession::~Vst3AudioSession() = default;

std::unique_ptr<Vst3AudioSession> Vst3AudioSession::start (BlockObserver& observer, juce::String& error,
                                                           double sampleRate, int maxBlockSize)
{
    auto plugin = HostedPlugin::load (BuildPaths::defaultPluginBundle(), sampleRate, maxBlockSize, error);

    if (plugin == nullptr)
        return nullptr;

    std::unique_ptr<Vst3AudioSession> session (new Vst3AudioSession (std::move (plugin), observer));
    auto& instance = session->hosted->instance();
    Vst::IComponent* component = nullptr;
    Vst3Access access ([&] (const juce::ExtensionsVisitor::VST3Client& client) { component = client.getIComponentPtr(); });
    instance.getExtensions (access);

    session->direct = std::make_unique<DirectProcessCall> (component, instance.getTotalNumInputChannels(),
                                                           instance.getTotalNumOutputChannels());

    if (! session->direct->isValid())
    {
        error = "the instance has no IAudioProcessor";
        return nullptr;
    }

    if (! session->findParameters (error))
        return nullptr;

    session->rate = sampleRate;
    session->maxBlock = maxBlockSize;
    session->direct->prepare (sampleRate, maxBlockSize);
    return session;
}

bool Vst3AudioSession::findParameters (juce::String& error)
{
    for (auto* parameter : hosted->instance().getParameters())
    {
        auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

        if (hostedParameter == nullptr)
            continue;

        const auto id = (Vst::ParamID) hostedParameter->getParameterID().getLargeIntValue();
        const auto name = parameter->getName (64);

        if (name == "Spin Down")       spinDownId = id;
        if (name == "Spin Down Mode")  modeId = id;
        if (name == "Bypass")          bypassId = id;
    }

    if (spinDownId == 0 || modeId == 0 || bypassId == 0)
    {
        error = "the plug-in lacks one of \"Spin Down\", \"Spin Down Mode\" and \"Bypass\"";
        return false;
    }

    return true;
}

int Vst3AudioSession::blocksFor (double seconds) const
{
    return (int) std::ceil (seconds * rate / maxBlock);
}

void Vst3AudioSession::renderSeconds (double seconds)
{
    render (blocksFor (seconds));
}

void Vst3AudioSession::render (int numBlocks, int numSamples)
{
    for (int b = 0; b < numBlocks; ++b)
        renderBlock (numSamples > 0 ? juce::jmin (numSamples, maxBlock) : maxBlock);
}

void Vst3AudioSession::addAutomation (Vst::ParamID id, bool wasHigh, bool isHigh, double changeAt, int numSamples)
{
    auto& changes = direct->inputChanges();

    if (wasHigh == isHigh)
    {
        changes.add (id, 0, laneValue (isHigh, blockIndex));
        changes.add (id, numSamples / 2, laneValue (isHigh, blockIndex + 1));
        return;
    }

    changes.add (id, 0, laneValue (wasHigh, blockIndex));
    changes.add (id, offsetIn (numSamples, changeAt), laneValue (isHigh, blockIndex));
}

void Vst3AudioSession::renderBlock (int numSamples)
{
    observer.blockStarting();

    auto& input = direct->input();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = (float) (0.5 * std::sin (phase));
        phase = std::fmod (phase + toneStep / rate, 2.0 * juce::MathConstants<double>::pi);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            input.setSample (ch, i, sample);
    }

    auto& changes = direct->inputChanges();
    changes.clear();
    addAutomation (spinDownId, spinDownBefore, spinDown, spinDownChangeAt, numSamples);
    addAutomation (modeId, spinupBefore, spinup, modeChangeAt, numSamples);

    // A bypass button sends exact values, and only when pressed.
    if (bypass != bypassBefore)
        changes.add (bypassId, offsetIn (numSamples, bypassChangeAt), bypass ? 1.0 : 0.0);

    direct->setTransport (playing, projectTime);
    direct->setUpBlock (numSamples);

    observer.processEntering();
    const auto result = direct->process();
    observer.processExited();

    if (result != kResultOk)
        ++failedCalls;

    const auto& output = direct->output();

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (output.getSample (ch, i)))
            {
                ++nonFiniteBlocks;
                ch = output.getNumChannels();
                break;
            }

    if (playing)
        projectTime += numSamples;

    spinDownBefore = spinDown;
    spinupBefore = spinup;
    bypassBefore = bypass;
    ++blockIndex;

    observer.blockFinished();
}

void Vst3AudioSession::setSpinDown (bool on, double atFractionOfBlock)
{
    spinDown = on;
    spinDownChangeAt = atFractionOfBlock;
}

void Vst3AudioSession::setMode (int mode, double atFractionOfBlock)
{
    spinup = mode == 2;
    modeChangeAt = atFractionOfBlock;
}

void Vst3AudioSession::setBypass (bool on, double atFractionOfBlock)
{
    bypass = on;
    bypassChangeAt = atFractionOfBlock;
}

void Vst3AudioSession::setPlaying (bool shouldPlay)
{
    playing = shouldPlay;
}

void Vst3AudioSession::restartTransport()
{
    playing = true;
    projectTime = 0;
}

void Vst3AudioSession::flushParameters()
{
    observer.blockStarting();

    auto& changes = direct->inputChanges();
    changes.clear();
    changes.add (spinDownId, 0, laneValue (spinDown, blockIndex));
    changes.add (modeId, 0, laneValue (spinup, blockIndex));
    direct->setTransport (playing, projectTime);
    direct->setUpParameterFlush();

    observer.processEntering();
    const auto result = direct->process();
    observer.processExited();

    if (result != kResultOk)
        ++failedCalls;

    spinDownBefore = spinDown;
    spinupBefore = spinup;
    ++blockIndex;

    observer.blockFinished();
}

bool Vst3AudioSession::restartProcessing (double newSampleRate, int newMaxBlockSize)
{
    // JUCE's host deactivates the instance, sets up processing with the new format, activates
    // it and starts processing again, as a DAW does when the audio device changes.
    if (! hosted->prepare (newSampleRate, newMaxBlockSize))
        return false;

    rate = newSampleRate;
    maxBlock = newMaxBlockSize;
    direct->prepare (newSampleRate, newMaxBlockSize);
    return true;
}

juce::MemoryBlock Vst3AudioSession::getComponentState()
{
    IPtr<MemoryStream> stream = owned (new MemoryStream());

    if (direct->component()->getState (stream) != kResultOk)
        return {};

    return { stream->getData(), (size_t) stream->getSize() };
}

bool Vst3AudioSession::setComponentState (const juce::MemoryBlock& state)
{
    auto copy = state;
    IPtr<MemoryStream> stream = owned (new MemoryStream (copy.getData(), (TSize) copy.getSize()));
    return direct->component()->setState (stream) == kResultOk;
}

juce::MemoryBlock Vst3AudioSession::savePreset()
{
    juce::MemoryBlock preset;
    Vst3Access access ([&] (const juce::ExtensionsVisitor::VST3Client& client) { preset = client.getPreset(); });
    hosted->instance().getExtensions (access);
    return preset;
}

bool Vst3AudioSession::loadPreset (const juce::MemoryBlock& preset)
{
    bool loaded = false;
    Vst3Access access ([&] (const juce::ExtensionsVisitor::VST3Client& client) { loaded = client.setPreset (preset); });
    hosted->instance().getExtensions (access);
    return loaded;
}

void Vst3AudioSession::renderRacing (int numBlocks, const std::function<void (int)>& work)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 }, workDone { 0 };

    std::thread other ([&]
    {
        for (int r = 0; r < numBlocks; ++r)
        {
            if (! waitWithoutMessages ([&] { return stop.load() || blocksDone.load() >= r; }) || stop.load())
                return;

            work (r);
            workDone.store (r + 1);
        }
    });

    for (int b = 0; b < numBlocks; ++b)
    {
        // Outside the block: the work that raced the previous block has finished, so this
        // block gets one of its own to race.
        if (! waitWithoutMessages ([&] { return workDone.load() >= b; }))
        {
            ++stalledRaces;
            break;
        }

        render (1);
        blocksDone.store (b + 1);
    }

    stop = true;
    other.join();
}

bool Vst3AudioSession::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return HostedPlugin::waitUntil (condition, timeoutMs);
}

//==============================================================================
namespace
{
    // Restores on a thread of the host's own, each racing a block: the plug-in takes the
    // parameters at once and hands the model (curve, fade option) to its message thread,
    // which publishes the new curve while blocks run.
    void restoreEveryBlock (Vst3AudioSession& s, const std::vector<juce::MemoryBlock>& states)
    {
        std::atomic<int> refused { 0 };
        s.renderRacing (s.blocksFor (0.5), [&] (int r)
        {
            if (! s.setComponentState (states[(size_t) r % states.size()]))
                ++refused;
        });
        EXPECT_EQ (refused.load(), 0) << "the plug-in refused a state";
    }
}

std::vector<SessionEvent> musicianEvents()
{
    const auto runOn = [] (Vst3AudioSession& s) { s.setSpinDown (true); };

    return {
        { "RunStart", nullptr, runOn },
        { "Release", runOn, [] (Vst3AudioSession& s) { s.setSpinDown (false); } },
        { "TransportStopDuringARun", runOn, [] (Vst3AudioSession& s) { s.setPlaying (false); } },
        { "TransportRestartDuringARun",
          [] (Vst3AudioSession& s) { s.setSpinDown (true); s.renderSeconds (0.25); s.setPlaying (false); },
          [] (Vst3AudioSession& s) { s.restartTransport(); } },
        { "ModeFlipDuringARun", runOn, [] (Vst3AudioSession& s) { s.setMode (2, 0.25); } },
        { "SpinupRunStart", [] (Vst3AudioSession& s) { s.setMode (2); }, runOn },
        { "BypassDuringARun", runOn,
          [] (Vst3AudioSession& s) { s.setBypass (true); s.renderSeconds (0.25); s.setBypass (false, 0.75); } },
        { "ParameterFlushesWhileStopped", [] (Vst3AudioSession& s) { s.setPlaying (false); },
          [] (Vst3AudioSession& s)
          {
              for (int i = 0; i < 16; ++i)
              {
                  s.setSpinDown (i % 4 < 2);
                  s.setMode (i % 8 < 4 ? 1 : 2);
                  s.flushParameters();
                  s.render (1);
              }
          } },
        { "SmallerBlocksDuringARun", runOn,
          [] (Vst3AudioSession& s) { s.render (64, 1); s.render (16, 17); s.render (4, s.getMaxBlockSize() - 1); } },
        // The curve changes while the run goes on; "Spin Down" and the mode stay as they are.
        { "CurvePublishesDuringARun", runOn,
          [] (Vst3AudioSession& s)
          {
              std::vector<juce::MemoryBlock> states;
              for (int i = 0; i < 6; ++i)
                  states.push_back (componentState (s, true, 1, 10.0f + 8.0f * (float) i, true));
              restoreEveryBlock (s, states);
          } },
        // Parameters, curve and fade option all change with every restore.
        { "StateRestoresFromAnotherThreadDuringARun", runOn,
          [] (Vst3AudioSession& s)
          {
              restoreEveryBlock (s, { componentState (s, true, 2, 20.0f, false),
                                      componentState (s, false, 1, 45.0f, true),
                                      componentState (s, true, 1, 70.0f, true) });
          } },
        // Presets the host saved earlier (.vstpreset: component and controller state), loaded
        // by the host's user interface while the run goes on.
        { "PresetLoadsDuringARun", runOn,
          [] (Vst3AudioSession& s)
          {
              std::vector<juce::MemoryBlock> presets;
              for (const auto& state : { componentState (s, true, 2, 15.0f, false), componentState (s, true, 1, 55.0f, true) })
              {
                  EXPECT_TRUE (s.setComponentState (state));
                  presets.push_back (s.savePreset());
                  ASSERT_FALSE (presets.back().isEmpty()) << "the host could not save a preset";
              }

              std::atomic<int> refused { 0 };
              s.renderRacing (s.blocksFor (0.5), [&] (int r)
              {
                  if (! s.loadPreset (presets[(size_t) r % presets.size()]))
                      ++refused;
              });
              EXPECT_EQ (refused.load(), 0) << "the plug-in refused a preset";
          } },
        // The audio device changes: processing stops, the plug-in is set up again with
        // another rate and block size, and the run goes on.
        { "ProcessingRestartsWithAnotherFormatDuringARun", runOn,
          [] (Vst3AudioSession& s)
          {
              const auto rate = s.getSampleRate();
              const auto block = s.getMaxBlockSize();
              EXPECT_TRUE (s.restartProcessing (rate == 44100.0 ? 48000.0 : 44100.0, juce::jmax (16, block / 2)));
              s.renderSeconds (0.5);
              EXPECT_TRUE (s.restartProcessing (rate, block));
          } },
    };
}

void PrintTo (const SessionEvent& e, std::ostream* os)
{
    *os << e.name;
}

void playAround (Vst3AudioSession& session, const SessionEvent& e)
{
    session.render (4);

    if (e.setUp)
    {
        e.setUp (session);
        session.renderSeconds (0.5);
    }

    e.event (session);
    session.renderSeconds (1.0);
}

void playWholeSession (Vst3AudioSession& session)
{
    for (const auto& e : musicianEvents())
    {
        if (e.setUp)
            e.setUp (session);

        session.renderSeconds (0.25);
        e.event (session);
        session.renderSeconds (0.5);

        // Back to a plain playing transport with the run off for the next change.
        session.setBypass (false);
        session.setSpinDown (false);
        session.setMode (1);
        session.setPlaying (true);
        session.renderSeconds (0.25);
    }
}
