#include "processor/ProcessorTestSupport.h"

#include "support/MessageLoop.h"

#include <stdexcept>
#include <vector>

using RealtimeManagerTest = ProcessorFixture;

TEST_F (RealtimeManagerTest, FirstSynchronisationBuildsAPreparedStudioEngine)
{
    prepare (48000.0, 256);
    ASSERT_NE (processor->realtimeManager->engineHost, nullptr);
    EXPECT_EQ (engineHost().currentType, (int) SpindownEngineHost::studio);
    EXPECT_EQ (engineHost().nextEngine, nullptr);
    EXPECT_STREQ (engine().getName(), "Studio");
    EXPECT_EQ (engine().sampleRate, 48000.0f);
    EXPECT_EQ (engine().numChannels, 2);
    EXPECT_FALSE (processor->realtimeManager->rebuildEngineHost.load());

    auto* built = processor->realtimeManager->engineHost.get();
    prepare (44100.0, 256);
    EXPECT_EQ (processor->realtimeManager->engineHost.get(), built) << "built once per instance";
}

TEST_F (RealtimeManagerTest, SpinDownOnEngagesTheRunAndPublishesProgress)
{
    prepare (48000.0, 512);
    renderBlocks (2, 512);
    EXPECT_FALSE (engine().engaged);

    setSpinDown (true);
    renderBlocks (1, 512);
    EXPECT_TRUE (engineHost().engaged);
    EXPECT_TRUE (engine().engaged);
    EXPECT_TRUE (processor->realtimeManager->isSpinningDown.load());

    renderBlocks (20, 512);
    const float progress = processor->progress.load();
    EXPECT_GT (progress, 0.0f);
    EXPECT_LE (progress, 1.0f);
    // Taken right before the block rendered, so one block behind the engine.
    EXPECT_FLOAT_EQ (progress, (float) (engine().runPosition - 512) / (float) engine().runLength);
}

TEST_F (RealtimeManagerTest, SpinDownOffReleasesAndZeroesProgressInTheSameBlock)
{
    prepare (48000.0, 512);
    setSpinDown (true);
    renderBlocks (20, 512);
    ASSERT_GT (processor->progress.load(), 0.0f);

    setSpinDown (false);
    renderBlocks (1, 512);
    EXPECT_FALSE (engineHost().engaged);
    EXPECT_FALSE (engine().engaged);
    EXPECT_EQ (processor->progress.load(), 0.0f);
}

TEST_F (RealtimeManagerTest, SpinDownAlreadyOnWhenTheEngineHostIsBuiltEngagesAtOnce)
{
    setSpinDown (true);  // restored with the project before the host prepares
    prepare (48000.0, 256);
    EXPECT_TRUE (engineHost().engaged);
    EXPECT_TRUE (engine().engaged);
    EXPECT_EQ (engine().runPosition, 0);

    renderBlocks (1, 256);
    EXPECT_GT (engine().runPosition, 0);
}

TEST_F (RealtimeManagerTest, HostWithoutTransportNeverStopsTheEngines)
{
    playHead.reportsPosition = false;
    prepare (48000.0, 256);
    setSpinDown (true);
    renderBlocks (40, 256);
    EXPECT_FALSE (engineHost().idle);
    EXPECT_FALSE (engine().idle);
    EXPECT_TRUE (engine().engaged);
    EXPECT_GT (engine().runPosition, 39 * 256);
}

TEST_F (RealtimeManagerTest, TransportStopGivesTheLiveInputWithin3msAndStartRestartsTheRun)
{
    constexpr int block = 64;
    playHead.playing = true;
    prepare (48000.0, block);
    setSpinDown (true);
    renderBlocks (300, block);  // 0.4 s into the run: the output is far from the input
    const int runPositionBeforeStop = engine().runPosition;
    ASSERT_GT (runPositionBeforeStop, 10000);

    playHead.playing = false;
    const int fadeSamples = (int) std::ceil (0.003 * rate);
    int sinceStop = 0;
    bool differedDuringFade = false;

    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> out;
        const auto in = render (out, block);
        for (int i = 0; i < block; ++i, ++sinceStop)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                if (sinceStop >= fadeSamples)
                    ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << "sample " << sinceStop << " after the stop";
                else if (out.getSample (ch, i) != in.getSample (ch, i))
                    differedDuringFade = true;
            }
        }
    }

    EXPECT_TRUE (differedDuringFade) << "the run must have been audible when the transport stopped";
    EXPECT_TRUE (engineHost().engaged) << "the run stays engaged while stopped";
    EXPECT_TRUE (engineHost().idle);

    playHead.playing = true;
    renderBlocks (1, block);
    EXPECT_FALSE (engineHost().idle);
    EXPECT_FALSE (engine().idle);
    EXPECT_TRUE (engine().engaged);
    EXPECT_LE (engine().runPosition, block) << "the run starts over from its beginning";
}

TEST_F (RealtimeManagerTest, CurvePublishedTwiceBetweenBlocksReachesTheEnginesWithTheNewestValues)
{
    prepare (48000.0, 256);
    renderBlocks (1, 256);

    auto first = PluginProcessor::makeDefaultCurve();
    first.control1Y = 55.0f;
    processor->curveExchange.publish (first);

    auto second = first;
    second.control1Y = 10.0f;
    second.endPointX = 80.0f;
    processor->curveExchange.publish (second);

    renderBlocks (1, 256);
    EXPECT_EQ (engineHost().control1Y, 10.0f);
    EXPECT_EQ (engineHost().endX, 80.0f);
    EXPECT_EQ (engine().control1Y, 10.0f);
    EXPECT_EQ (processor->realtimeManager->curve[3].load(), 10.0f);
}

TEST_F (RealtimeManagerTest, ModeAndFadeChangesReachTheEngines)
{
    prepare (48000.0, 256);
    renderBlocks (1, 256);
    EXPECT_EQ (engineHost().direction, 0);
    EXPECT_TRUE (engineHost().shouldFadeOut);

    processor->spinDownModeParameter->setValueNotifyingHost (1.0f);  // mode 2: spinup
    processor->shouldFadeOut.exchange (false);
    renderBlocks (1, 256);

    EXPECT_EQ (engineHost().direction, 1);
    EXPECT_EQ (engine().direction, 1);
    EXPECT_FALSE (engine().shouldFadeOut);
    EXPECT_EQ (processor->realtimeManager->spindownMode.load(), 2);
}

//==============================================================================
class AudacityTest : public ProcessorFixture
{
protected:
    void SetUp() override { processor->hostIsAudacity.exchange (true); }
};

TEST_F (AudacityTest, EveryPrepareOrResetStartsAFreshRunAtTheNextBlock)
{
    prepare (44100.0, 512);
    EXPECT_TRUE (processor->audacityRestartPending.load());
    EXPECT_FALSE (engine().engaged) << "nothing runs before the first block";

    renderBlocks (1, 512);
    EXPECT_FALSE (processor->audacityRestartPending.load());
    EXPECT_TRUE (engine().engaged);
    EXPECT_EQ (engine().runPosition, 512);

    renderBlocks (10, 512);
    EXPECT_EQ (engine().runPosition, 11 * 512);
    EXPECT_FLOAT_EQ (processor->progress.load(), (float) (10 * 512) / (float) engine().runLength)
        << "progress is published in every block";

    processor->reset();
    EXPECT_TRUE (processor->audacityRestartPending.load());
    renderBlocks (1, 512);
    EXPECT_EQ (engine().runPosition, 512) << "reset makes the next pass a fresh run";

    renderBlocks (3, 512);
    prepare (44100.0, 512);
    renderBlocks (1, 512);
    EXPECT_EQ (engine().runPosition, 512) << "prepare makes the next pass a fresh run";
}

TEST_F (AudacityTest, SpinDownEdgesNeitherStartNorStopARun)
{
    prepare (44100.0, 512);
    renderBlocks (1, 512);
    ASSERT_TRUE (engine().engaged);

    setSpinDown (true);
    renderBlocks (2, 512);
    setSpinDown (false);
    renderBlocks (1, 512);

    EXPECT_TRUE (engine().engaged);
    EXPECT_EQ (engine().runPosition, 4 * 512);
}

TEST_F (AudacityTest, SpinDownOnAtBuildDoesNotEngageBeforeTheFirstBlock)
{
    setSpinDown (true);
    prepare (44100.0, 512);
    EXPECT_FALSE (engine().engaged);
    renderBlocks (1, 512);
    EXPECT_TRUE (engine().engaged);
    EXPECT_EQ (engine().runPosition, 512);
}

TEST (AudacityOutsideAudacity, ResetAndPrepareRequestNoRestart)
{
    ScopedTestHome home;
    PluginProcessor processor;
    ASSERT_FALSE (processor.hostIsAudacity.load());
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);
    processor.reset();
    EXPECT_FALSE (processor.audacityRestartPending.load());
}

//==============================================================================
using MessageThreadQueue = RealtimeManager::MessageThreadQueue;

TEST (MessageThreadQueue, DrainRunsPendingWorkInOrderOnce)
{
    MessageThreadQueue queue;
    std::vector<int> ran;

    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (queue.post ([&ran, i] { ran.push_back (i); }));
    EXPECT_EQ (queue.getNumPending(), 5);

    queue.drain();
    EXPECT_EQ (ran, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (queue.getNumPending(), 0);

    queue.drain();
    EXPECT_EQ (ran.size(), 5u);
}

TEST (MessageThreadQueue, PostFailsWhenFullAndWorksAgainAfterDraining)
{
    MessageThreadQueue queue;
    int ran = 0;
    int accepted = 0;
    while (accepted < 1000 && queue.post ([&ran] { ++ran; }))
        ++accepted;

    EXPECT_EQ (accepted, MessageThreadQueue::numSlots - 1);
    EXPECT_EQ (queue.getNumPending(), MessageThreadQueue::numSlots - 1);

    queue.drain();
    EXPECT_EQ (ran, accepted);

    // Indices wrap around the ring.
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_TRUE (queue.post ([&ran] { ++ran; }));
        queue.drain();
    }
    EXPECT_EQ (ran, accepted + 300);
}

TEST (MessageThreadQueue, DiscardDestroysWorkWithoutRunningIt)
{
    auto token = std::make_shared<int> (0);
    int ran = 0;
    {
        MessageThreadQueue queue;
        for (int i = 0; i < 3; ++i)
            queue.post ([token, &ran] { ++ran; });
        EXPECT_EQ (token.use_count(), 4);

        queue.discard();
        EXPECT_EQ (token.use_count(), 1);
        EXPECT_EQ (queue.getNumPending(), 0);

        queue.post ([token, &ran] { ++ran; });
    }
    EXPECT_EQ (ran, 0);
    EXPECT_EQ (token.use_count(), 1) << "the queue's destructor must free pending work";
}

TEST (MessageThreadQueue, ThrowingWorkIsDroppedAndTheRestStillRuns)
{
    MessageThreadQueue queue;
    auto token = std::make_shared<int> (0);
    int ran = 0;
    queue.post ([token] { throw std::runtime_error ("boom"); });
    queue.post ([&ran] { ++ran; });

    EXPECT_NO_THROW (queue.drain());
    EXPECT_EQ (ran, 1);
    EXPECT_EQ (token.use_count(), 1);
}

TEST (RealtimeManagerQueue, DrainerEmptiesTheQueueOnTheMessageThread)
{
    ScopedTestHome home;
    PluginProcessor processor;
    auto& manager = *processor.realtimeManager;
    bool ran = false;
    ASSERT_TRUE (manager.queue.post ([&ran] { ran = true; }));
    EXPECT_TRUE (manager.getDebugText().contains ("\nMessage Thread Queue Pending: 1\n"));

    ASSERT_TRUE (runMessageLoopUntil ([&ran] { return ran; }, 2000));
    EXPECT_EQ (manager.queue.getNumPending(), 0);
    EXPECT_TRUE (manager.getDebugText().contains ("\nMessage Thread Queue Pending: 0\n"));
    EXPECT_TRUE (manager.getDebugText().contains ("\nIs Spinning Down: Off\n"));
}

TEST (RealtimeManagerQueue, AnIdleDrainerSlowsDownAndWorkBringsItBackToItsFullRate)
{
    ScopedTestHome home;
    PluginProcessor processor;
    auto& manager = *processor.realtimeManager;
    using Drainer = RealtimeManager::MessageThreadQueueDrainer;
    ASSERT_EQ (manager.drainer.getTimerInterval(), Drainer::intervalMs);

    // Nothing posts: after a second of empty drains it checks four times a second.
    ASSERT_TRUE (runMessageLoopUntil ([&manager] { return manager.drainer.getTimerInterval() == Drainer::idleIntervalMs; },
                                      5000));

    bool ran = false;
    ASSERT_TRUE (manager.queue.post ([&ran] { ran = true; }));
    ASSERT_TRUE (runMessageLoopUntil ([&ran] { return ran; }, 2000));
    EXPECT_EQ (manager.drainer.getTimerInterval(), Drainer::intervalMs);
}
