// The audio callback of the plug-in under RealtimeSanitizer. After prepareToPlay, every call
// of processBlock runs inside a real-time section: one allocation, lock or blocking system
// call in it aborts this process, and CTest reports the test as failed with the stack.
//
// The processor is created in this process (from the plug-in's code library), and
// processBlock itself is bracketed: it checks exactly the plug-in's own audio path, and
// reaches into the processor (the curve hand-over, the fade option) where a host cannot.
// Vst3RealtimeSafetyTest puts the sanitizer around the built bundle's whole process call
// instead, JUCE's VST3 wrapper included, called directly as a DAW calls it (JUCE's own VST3
// host holds a spin lock of its own around the call).
//
// Between blocks this thread plays the host's other threads: it moves the parameters, the
// transport and the curve, all outside the real-time sections, as a DAW would.

#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"
#include "processor/StateTree.h"
#include "tests/host/RealtimeContext.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

class HostEvents;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    class TestPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing.load());
            info.setTimeInSamples (time.load());
            return info;
        }

        std::atomic<bool> playing { true };
        std::atomic<juce::int64> time { 0 };
    };

    class RealtimeSafety : public testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.reset (createPluginFilter());
            ASSERT_NE (processor, nullptr);
            processor->setPlayHead (&playHead);
            processor->setRateAndBufferSizeDetails (rate, block);
            processor->prepareToPlay (rate, block);

            plugin = dynamic_cast<PluginProcessor*> (processor.get());
            ASSERT_NE (plugin, nullptr);
            spinDown = find ("Spin Down");
            mode = find ("Spin Down Mode");
            ASSERT_NE (spinDown, nullptr);
            ASSERT_NE (mode, nullptr);

            buffer.setSize (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), block);
            midi.ensureSize (256);
        }

        void TearDown() override
        {
            if (processor != nullptr)
            {
                processor->releaseResources();
                processor->setPlayHead (nullptr);
            }
        }

        juce::AudioProcessorParameter* find (const juce::String& name) const
        {
            for (auto* p : processor->getParameters())
                if (p->getName (64) == name)
                    return p;
            return nullptr;
        }

        // Renders blocks of a sine, each processBlock call inside a real-time section. The
        // buffer is refilled outside the section (the host's job, not the plug-in's).
        void renderBlocks (int count, int numSamples = block)
        {
            for (int b = 0; b < count; ++b)
            {
                buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (ch, i, 0.5f * (float) std::sin (phase + 0.0575 * i));

                phase += 0.0575 * numSamples;
                midi.clear();

                {
                    RealtimeContext realtime;
                    processor->processBlock (buffer, midi);
                }

                if (playHead.playing.load())
                    playHead.time.fetch_add (numSamples);
            }
        }

        int blocksFor (double seconds) const { return (int) std::ceil (seconds * rate / block); }

        void set (juce::AudioProcessorParameter* p, float value) { p->setValueNotifyingHost (value); }

        std::unique_ptr<juce::AudioProcessor> processor;
        PluginProcessor* plugin = nullptr;
        TestPlayHead playHead;
        juce::AudioProcessorParameter* spinDown = nullptr;
        juce::AudioProcessorParameter* mode = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        double phase = 0.0;
    };

    // One host event between blocks, then the blocks that follow it.
    struct EventCase
    {
        const char* name;
        std::function<void (HostEvents&)> setUp;   // before the event; its blocks are checked too
        std::function<void (HostEvents&)> event;
    };

    void PrintTo (const EventCase& c, std::ostream* os) { *os << c.name; }

    // A host state of the processor's own with another curve and fade option; the run keeps
    // going ("Spin Down" on, mode 1), so its blocks go through the curve and fade changes.
    juce::MemoryBlock restorableState (PluginProcessor& p, float control1Y, bool fadeOut)
    {
        auto tree = p.buildPluginStateTree();
        auto parameters = tree.getChildWithName (StateTreeIds::parameterState);
        parameters.removeAllChildren (nullptr);
        parameters.appendChild (makeSpindownModeTreeFromMode (1), nullptr);
        parameters.appendChild (makeSpindownTreeFromFlag (true), nullptr);

        auto internal = tree.getChildWithName (StateTreeIds::internalState);
        internal.getChildWithName (StateTreeIds::curveTree).setProperty (StateTreeIds::control1Y, control1Y, nullptr);
        internal.getChildWithName (StateTreeIds::fadeoutTree).setProperty (StateTreeIds::shouldFadeOut, fadeOut, nullptr);

        juce::MemoryBlock blob;
        StateBlob::writeXml (*tree.createXml(), blob);
        return blob;
    }

    // Waits for another thread's progress, never longer than a few seconds.
    bool waitFor (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            std::this_thread::yield();
        }

        return true;
    }

    // Runs the jobs that restores posted to the message thread (this thread), outside any
    // real-time section, as a host's message loop would between audio callbacks.
    void runPostedMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
}

class HostEvents : public RealtimeSafety, public testing::WithParamInterface<EventCase>
{
public:
    using RealtimeSafety::set;
    using RealtimeSafety::plugin;
    using RealtimeSafety::spinDown;
    using RealtimeSafety::mode;
    using RealtimeSafety::playHead;
    using RealtimeSafety::renderBlocks;
    using RealtimeSafety::blocksFor;
};

TEST_P (HostEvents, BlocksAfterTheEventStayRealtimeSafe)
{
    const auto& c = GetParam();
    renderBlocks (4);

    if (c.setUp)
    {
        c.setUp (*this);
        renderBlocks (blocksFor (0.5));
    }

    c.event (*this);
    renderBlocks (blocksFor (1.0));
}

INSTANTIATE_TEST_SUITE_P (RealtimeSafety, HostEvents, testing::Values (
    EventCase { "Engage", nullptr,
                [] (HostEvents& t) { t.set (t.spinDown, 1.0f); } },
    EventCase { "Release", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t) { t.set (t.spinDown, 0.0f); } },
    EventCase { "TransportStopDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t) { t.playHead.playing = false; } },
    EventCase { "TransportStartDuringARun",
                [] (HostEvents& t) { t.set (t.spinDown, 1.0f); t.playHead.playing = false; },
                [] (HostEvents& t) { t.playHead.playing = true; } },
    EventCase { "ModeFlipDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t) { t.set (t.mode, 1.0f); } },
    EventCase { "ModeFlipWhileIdle", nullptr,
                [] (HostEvents& t) { t.set (t.mode, 1.0f); } },
    EventCase { "EngageSpinup", [] (HostEvents& t) { t.set (t.mode, 1.0f); },
                [] (HostEvents& t) { t.set (t.spinDown, 1.0f); } },
    EventCase { "SmallerBlocksDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t) { t.renderBlocks (64, 1); t.renderBlocks (16, 17); t.renderBlocks (4, 511); } },
    // A curve drag in the editor publishes on every step, often more than once per block.
    EventCase { "CurvePublishesDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t)
                {
                    for (int step = 0; step < 20; ++step)
                    {
                        t.plugin->curveExchange.publish (CurveExchange::Values { 0.0f, 0.0f, 20.0f + (float) step, 30.0f,
                                                           60.0f, 90.0f - (float) step, 50.0f + (float) step, 100.0f });
                        t.plugin->curveExchange.publish (CurveExchange::Values { 0.0f, 0.0f, 25.0f, 30.0f, 60.0f, 85.0f, 70.0f, 100.0f });
                        t.renderBlocks (1);
                    }
                } },
    EventCase { "CurvePublishWhileIdle", nullptr,
                [] (HostEvents& t) { t.plugin->curveExchange.publish (CurveExchange::Values { 0.0f, 0.0f, 10.0f, 10.0f, 90.0f, 90.0f, 100.0f, 100.0f }); } },
    EventCase { "FadeOptionFlipDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t) { t.plugin->shouldFadeOut = ! t.plugin->shouldFadeOut.load(); } },
    // A host restoring state on one of its own threads while audio runs: the parameters
    // change at once on that thread, the curve and fade option through jobs that this
    // (message) thread runs between blocks. About one restore per block, each racing the
    // block it lands in.
    EventCase { "StateRestoresFromAnotherThreadDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t)
                {
                    const juce::MemoryBlock states[] = { restorableState (*t.plugin, 60.0f, false),
                                                         restorableState (*t.plugin, 10.0f, true) };
                    const int blocks = t.blocksFor (1.0);
                    std::atomic<bool> stop { false };
                    std::atomic<int> blocksDone { 0 }, restoresDone { 0 };

                    // Restore r starts when block r - 1 has ended, so it races block r.
                    std::thread host ([&]
                    {
                        for (int r = 0; r < blocks; ++r)
                        {
                            if (! waitFor ([&] { return stop.load() || blocksDone.load() >= r; }))
                                return;
                            if (stop.load())
                                return;

                            const auto& state = states[r % 2];
                            t.plugin->setStateInformation (state.getData(), (int) state.getSize());
                            restoresDone.store (r + 1);
                        }
                    });

                    for (int b = 0; b < blocks; ++b)
                    {
                        // Outside the real-time section: the previous restore must have
                        // finished, so every block has one of its own to race.
                        if (! waitFor ([&] { return restoresDone.load() >= b; }))
                        {
                            ADD_FAILURE() << "the restoring thread stalled before block " << b;
                            break;
                        }

                        t.renderBlocks (1);
                        blocksDone.store (b + 1);
                        runPostedMessages();
                    }

                    stop = true;
                    host.join();
                    runPostedMessages();
                    EXPECT_GE (restoresDone.load(), blocks - 1);
                    EXPECT_GT (t.plugin->stateCounter.load(), 0) << "no restore reached the model";
                } },
    EventCase { "StateRestoresOnTheMessageThreadDuringARun", [] (HostEvents& t) { t.set (t.spinDown, 1.0f); },
                [] (HostEvents& t)
                {
                    const juce::MemoryBlock states[] = { restorableState (*t.plugin, 60.0f, false),
                                                         restorableState (*t.plugin, 10.0f, true) };

                    for (int b = 0; b < t.blocksFor (1.0); ++b)
                    {
                        const auto& state = states[b % 2];
                        t.plugin->setStateInformation (state.getData(), (int) state.getSize());
                        t.renderBlocks (1);
                    }

                    EXPECT_EQ (t.plugin->stateCounter.load(), t.blocksFor (1.0));
                } }),
    [] (const testing::TestParamInfo<EventCase>& info) { return std::string (info.param.name); });

TEST_F (RealtimeSafety, WholeSessionStaysRealtimeSafe)
{
    renderBlocks (8);
    set (spinDown, 1.0f);                  // a whole spindown, into silence, held
    renderBlocks (blocksFor (11.0));
    set (spinDown, 0.0f);                  // back to the input
    renderBlocks (blocksFor (0.5));
    set (mode, 1.0f);                      // a whole spinup into the live input
    set (spinDown, 1.0f);
    renderBlocks (blocksFor (11.5));
    playHead.playing = false;              // transport stop and start under the run
    renderBlocks (blocksFor (0.25));
    playHead.playing = true;
    renderBlocks (blocksFor (0.25));
    set (mode, 0.0f);                      // flip the direction of the running run
    renderBlocks (blocksFor (0.5));
    plugin->curveExchange.publish (CurveExchange::Values { 0.0f, 0.0f, 40.0f, 10.0f, 70.0f, 70.0f, 80.0f, 100.0f });
    renderBlocks (blocksFor (0.25));      // a new curve under the run
    set (spinDown, 0.0f);
    renderBlocks (blocksFor (0.5));
    SUCCEED();
}
