#include "EngineTestSupport.h"
#include "engines/OstrelSpindownStudio.h"
#include "tools/hostsupport/TestSignal.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr float rate = 44100.0f;
constexpr int defaultRunLength = 441000;

// A prepared Studio engine (the flavour the plug-in runs) that has recorded a short
// pre-roll of `level`, so a run starting now reads recorded audio from its first sample.
struct StudioRun
{
    std::unique_ptr<OstrelSpindownBase> engine = makeEngine (SpindownEngineHost::studio, rate, 2, 512);

    explicit StudioRun (float level = 1.0f)
    {
        juce::AudioBuffer<float> preRoll (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (preRoll.getWritePointer (ch), level, 512);
        engine->process (preRoll);
    }

    // Renders `length` samples of a constant level in blocks of 512; returns channel 0.
    std::vector<float> renderConstant (int length, float level = 1.0f)
    {
        return renderBlocks ({ std::vector<float> ((size_t) length, level), std::vector<float> ((size_t) length, level) },
                             { 512 }, [this] (auto& b) { engine->process (b); })[0];
    }
};
} // namespace

TEST (EngineBase, RingLengthFollowsRateDurationAndPitchRange)
{
    const struct { int type; float rate; int expected; } cases[] = {
        { SpindownEngineHost::studio, 44100.0f, 4233608 },
        { SpindownEngineHost::studio, 48000.0f, 4608008 },
        { SpindownEngineHost::classic, 44100.0f, 4233608 },
        { SpindownEngineHost::dirty, 44100.0f, 4553220 },
    };
    for (const auto& c : cases)
    {
        auto engine = makeEngine (c.type, c.rate, 2, 512);
        EXPECT_EQ (engine->historyLength, c.expected) << engine->getName() << " at " << c.rate;
        EXPECT_EQ (engine->history.getNumSamples(), c.expected);
        EXPECT_EQ (engine->history.getNumChannels(), 2);
    }
}

TEST (EngineBase, HugeDurationsAreClampedInsteadOfOverflowingTheRing)
{
    OstrelSpindownStudio engine;
    engine.maxDurationSeconds = 1.0e9f;
    engine.prepare (rate, 1, 512);
    EXPECT_EQ (engine.historyLength, OstrelSpindownBase::maximumHistoryLength);
    EXPECT_GE (engine.runLength, 1);
    EXPECT_LE (engine.runLength, 1 << 30);

    engine.setEngaged (true);
    juce::AudioBuffer<float> block (1, 8192);
    block.clear();
    for (int i = 0; i < 4; ++i)
        engine.process (block);
    EXPECT_EQ (engine.runPosition, 4 * 8192);
}

TEST (EngineBase, RunLengthFollowsTheCurveSpan)
{
    const struct { Curve curve; int expected; } cases[] = {
        { defaultCurve, defaultRunLength },
        { { 0, 0, 10, 20, 20, 80, 25, 100 }, 110250 },       // 2.5 s
        { { 40, 0, 40, 20, 40, 80, 40, 100 }, 1 },          // zero span floors at 0.0001 percent
        { { 100, 0, 66, 20, 33, 80, 0, 100 }, defaultRunLength }, // drawn right to left
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeEngine (SpindownEngineHost::studio, rate, 2, 512, c.curve)->runLength, c.expected);
}

TEST (EngineBase, FadeLengthsComeFromSecondsAtTheRate)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    engine->reset();
    EXPECT_EQ (engine->fadeOutSamples, 13230);
    EXPECT_EQ (engine->spinupCrossfadeSamples, 39690);

    engine->setEngaged (true);
    engine->stopWithShortFade();
    EXPECT_EQ (engine->stopFadeSamples, 132);
    EXPECT_EQ (engine->stopFadeRemaining, 132);
}

TEST (EngineBase, RePreparingAtAnotherRateKeepsTheFadeTimes)
{
    SpindownEngineHost host;
    host.requestEngine (SpindownEngineHost::studio);
    host.prepare (44100.0f, 2, 512);
    host.setEngaged (true);
    host.prepare (96000.0f, 2, 512);

    const auto& engine = *host.currentEngine;
    EXPECT_EQ (engine.fadeOutSamples, 28800);           // 0.3 s, not 13230 samples (0.138 s)
    EXPECT_EQ (engine.spinupCrossfadeSamples, 86400);   // 0.9 s
}

TEST (EngineBase, CurveInputIsClampedIntoTheCurveArea)
{
    OstrelSpindownStudio engine;
    engine.setCurve (-5.0f, 120.0f, -30.0f, -1.0f, 150.0f, 101.0f, 80.0f, 50.0f);
    EXPECT_EQ (engine.startX, 0.0f);
    EXPECT_EQ (engine.startY, 100.0f);
    EXPECT_EQ (engine.control1X, 0.0f);
    EXPECT_EQ (engine.control1Y, 0.0f);
    EXPECT_EQ (engine.control2X, 80.0f);   // kept inside the start..end span
    EXPECT_EQ (engine.control2Y, 100.0f);
    EXPECT_EQ (engine.endX, 80.0f);
    EXPECT_EQ (engine.endY, 50.0f);
}

TEST (EngineBase, CurveEvaluationWalksTheCurveBothWays)
{
    auto engine = makeEngine (SpindownEngineHost::studio);

    const auto start = engine->evaluateCurve (0);
    EXPECT_EQ (start.y, 0.0f);
    EXPECT_EQ (start.speed, 1.0f);

    const auto end = engine->evaluateCurve (defaultRunLength);
    EXPECT_EQ (end.progress, 1.0f);
    EXPECT_NEAR (end.y, 100.0f, 1.0e-4f);
    EXPECT_NEAR (end.semitones, -36.0f, 1.0e-4f);
    EXPECT_NEAR (end.slowdown, 8.0f, 1.0e-4f);
    EXPECT_NEAR (end.speed, 0.125f, 1.0e-6f);

    // The curve's x is time: at a quarter of the run x is 25 percent, and the Bezier's
    // height there matches an independent solve.
    const auto quarter = engine->evaluateCurve (defaultRunLength / 4);
    EXPECT_FLOAT_EQ (quarter.x, 25.0f);
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 60; ++i)
    {
        const double t = (low + high) / 2, u = 1 - t;
        ((3 * u * u * t * 33 + 3 * u * t * t * 66 + t * t * t * 100) < 25.0 ? low : high) = t;
    }
    const double u = 1 - low;
    EXPECT_NEAR (quarter.y, 3 * u * u * low * 20 + 3 * u * low * low * 80 + low * low * low * 100, 1.0e-3);

    // A spinup walks the same curve from its end.
    engine->direction = 1;
    for (int p : { 0, 1000, 110250, 300000, defaultRunLength })
    {
        const auto up = engine->evaluateCurve (p);
        engine->direction = 0;
        const auto down = engine->evaluateCurve (defaultRunLength - p);
        engine->direction = 1;
        EXPECT_NEAR (up.y, down.y, 1.0e-3f) << p;
    }
}

// The block-wise solver gives every position exactly the height a single evaluation gives,
// on every instruction-set path, also in batches where some positions sit on an end point
// of the curve: the first batch of every run, the last ones, a run shorter than a batch.
TEST (EngineBase, BlockSolverGivesExactlyTheSinglePositionHeights)
{
    const struct { Curve curve; int direction; } cases[] = {
        { defaultCurve, 0 },
        { defaultCurve, 1 },
        { { 10, 90, 80, 5, 15, 100, 60, 20 }, 0 },  // x runs backwards: start right of end
        { { 30, 0, 30, 50, 30, 50, 30, 100 }, 0 },  // no span: a one-sample run
        { { 0, 0, 0.001f, 40, 0.002f, 60, 0.004f, 100 }, 1 }, // a run shorter than a batch
    };
    const int instructionSets = OstrelSpindownBase::activeInstructionSet();

    for (int instructionSet = OstrelSpindownBase::instructionSetBaseline; instructionSet <= instructionSets; ++instructionSet)
    {
        OstrelSpindownBase::limitInstructionSet (instructionSet);
        for (const auto& c : cases)
        {
            auto engine = makeEngine (SpindownEngineHost::studio, rate, 2, 512, c.curve);
            engine->direction = c.direction;
            const int length = engine->runLength;

            for (const int first : { 0, 1, 37, length / 2, length - 100, length - 64, length - 1, length, length + 64 })
            {
                std::vector<float> heights (576);
                engine->evaluateHeights (juce::jmax (0, first), 512, heights.data());
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (heights[(size_t) i], engine->evaluateCurve (juce::jmax (0, first) + i).y)
                        << "instruction set " << instructionSet << ", run of " << length << ", position " << juce::jmax (0, first) + i;
            }
        }
    }
    OstrelSpindownBase::limitInstructionSet (OstrelSpindownBase::instructionSetAvx512);
}

TEST (EngineBase, UnpreparedEnginePassesAudioThroughAndRecordsNothing)
{
    OstrelSpindownStudio engine;
    engine.setEngaged (true);
    const auto input = makeSignal (2, 4096, rate);
    const auto output = renderBlocks (input, { 512 }, [&] (auto& b) { engine.process (b); });
    EXPECT_EQ (output, input);
    EXPECT_EQ (engine.historyLength, 0);
    EXPECT_EQ (engine.history.getNumSamples(), 0);
}

TEST (EngineBase, SpindownEndsInSilenceUntilReleasedThenCrossfadesBack)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    const int released = 512 * 900; // on a block boundary, well after the run's end
    const auto input = makeSignal (2, released + 10000, rate);
    const auto output = renderBlocks (input, { 512 }, [&] (auto& b) { engine->process (b); }, [&] (int start) {
        if (start == 1024) engine->setEngaged (true);
        if (start == released) engine->setEngaged (false);
    });

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& out = output[(size_t) ch];
        const auto& in = input[(size_t) ch];
        EXPECT_GT (maxAbsDifference (out, std::vector<float> (out.size(), 0.0f), 1024, 1024 + 1000), 0.1f);
        // Held: silent from the end of the block in which the run ends to the release (the
        // last block's gain ramp reaches 0 at the block's end).
        const size_t endBlock = (size_t) (1024 + (defaultRunLength + 511) / 512 * 512);
        EXPECT_EQ (maxAbsDifference (out, std::vector<float> (out.size(), 0.0f), endBlock, released), 0.0f);
        EXPECT_LT (maxAbsDifference (out, std::vector<float> (out.size(), 0.0f), 1024 + defaultRunLength, endBlock), 0.01f);
        // Released: a 2048-sample crossfade back to the input, then the input itself.
        EXPECT_GT (std::abs (out[(size_t) released + 1500]), 0.0f);
        EXPECT_EQ (maxAbsDifference (out, in, (size_t) released + 2048), 0.0f);
        EXPECT_LE (maxAbsStep (out, (size_t) released - 1, (size_t) released + 2100), maxAbsStep (in, 0, in.size()) * 1.01f);
    }
    EXPECT_EQ (engine->runPosition, 0);
    EXPECT_EQ (engine->releaseFadeRemaining, 0);
}

TEST (EngineBase, ShortFadeOnlyCoversTheLastThreeTenthsOfASecond)
{
    StudioRun run;
    run.engine->setEngaged (true);
    const auto out = run.renderConstant (defaultRunLength + 1024);

    const int fadeStart = defaultRunLength - 13230;
    EXPECT_NEAR (out[(size_t) fadeStart - 600], 1.0f, 1.0e-5f);
    EXPECT_NEAR (out[(size_t) fadeStart + 13230 / 2], 0.5f, 0.02f);
    EXPECT_NEAR (out[(size_t) defaultRunLength - 1], 0.0f, 0.02f);
    EXPECT_EQ (out[(size_t) (defaultRunLength + 511) / 512 * 512], 0.0f);
}

TEST (EngineBase, WholeRunFadeStartsAtTheFirstSample)
{
    StudioRun run;
    run.engine->shouldFadeOut = true;
    run.engine->setEngaged (true);
    const auto out = run.renderConstant (defaultRunLength);

    EXPECT_LT (out[1000], 1.0f);
    EXPECT_NEAR (out[1000], 1.0f - 1000.0f / (float) defaultRunLength, 1.0e-4f);
    EXPECT_NEAR (out[(size_t) defaultRunLength / 2], 0.5f, 1.0e-3f);
}

TEST (EngineBase, RunShorterThanTheShortFadeStartsBelowFullGain)
{
    StudioRun run;
    applyCurve (*run.engine, { 0, 0, 0.2f, 20, 0.4f, 80, 0.5f, 100 }); // 0.05 s
    ASSERT_EQ (run.engine->runLength, 2205);
    run.engine->setEngaged (true);
    const auto out = run.renderConstant (512);
    // The first 132 samples (3 ms) hand over from the live input; the fade is already below
    // full gain where they end.
    EXPECT_NEAR (out[132], (2205.0f - 132.0f) / 13230.0f, 1.0e-4f);
}

TEST (EngineBase, SpinupEndsInTheLiveInputSampleExactly)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    engine->direction = 1;
    const auto input = makeSignal (2, defaultRunLength + 30000, rate);
    const auto output = renderBlocks (input, { 480 }, [&] (auto& b) { engine->process (b); }, [&] (int start) {
        if (start == 960) engine->setEngaged (true);
    });

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& out = output[(size_t) ch];
        const auto& in = input[(size_t) ch];
        EXPECT_GT (maxAbsDifference (out, in, 960, 960 + 10000), 0.1f);
        EXPECT_EQ (maxAbsDifference (out, in, 960 + defaultRunLength), 0.0f);
        // The last 0.9 s crossfade into the input without a jump.
        EXPECT_LE (maxAbsStep (out, 960 + defaultRunLength - 39690 - 10, 960 + defaultRunLength + 10),
                   maxAbsStep (in, 0, in.size()) * 1.05f);
    }

    // Releasing a finished spinup needs no crossfade: its output already is the input.
    engine->setEngaged (false);
    EXPECT_EQ (engine->releaseFadeRemaining, 0);
    EXPECT_EQ (engine->runPosition, 0);
}

TEST (EngineBase, ReleasingAnUnfinishedSpinupCrossfades)
{
    StudioRun run;
    run.engine->direction = 1;
    run.engine->setEngaged (true);
    run.renderConstant (4096);
    run.engine->setEngaged (false);
    EXPECT_EQ (run.engine->releaseFadeRemaining, 2048);
    EXPECT_EQ (run.engine->runPosition, 4096);
}

TEST (EngineBase, EngagingDuringAReleaseStartsANewRun)
{
    StudioRun run;
    run.engine->setEngaged (true);
    run.renderConstant (8192);
    run.engine->setEngaged (false);
    run.renderConstant (512);
    ASSERT_EQ (run.engine->releaseFadeRemaining, 2048 - 512);

    run.engine->setEngaged (true);
    EXPECT_EQ (run.engine->releaseFadeRemaining, 0);
    EXPECT_EQ (run.engine->runPosition, 0);
    EXPECT_EQ (run.engine->readPosition, (double) (run.engine->writeIndex - 3));
}

TEST (EngineBase, TransportStopCrossfadesToTheInputInThreeMilliseconds)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    const int stopAt = 256 * 400;
    const auto input = makeSignal (2, stopAt + 4096, rate);
    const auto output = renderBlocks (input, { 256 }, [&] (auto& b) { engine->process (b); }, [&] (int start) {
        if (start == 512) engine->setEngaged (true);
        if (start == stopAt) engine->stopWithShortFade();
    });

    const auto& in = input[0];
    const auto& out = output[0];
    EXPECT_GT (maxAbsDifference (out, in, (size_t) stopAt - 256, (size_t) stopAt), 0.1f);
    EXPECT_EQ (maxAbsDifference (out, in, (size_t) stopAt + 132), 0.0f);
    EXPECT_LE (maxAbsStep (out, (size_t) stopAt - 1, (size_t) stopAt + 140), 2.0f * maxAbsStep (in, 0, in.size()) + 0.01f);
    EXPECT_TRUE (engine->idle);
    EXPECT_TRUE (engine->engaged);
    EXPECT_EQ (engine->runPosition, 0);
}

TEST (EngineBase, TransportStopWithoutARunIdlesAtOnce)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    engine->stopWithShortFade();
    EXPECT_TRUE (engine->idle);
    EXPECT_EQ (engine->stopFadeRemaining, 0);

    // Idle engines keep recording.
    const auto input = makeSignal (2, 1000, rate);
    const int before = engine->writeIndex;
    EXPECT_EQ (renderBlocks (input, { 300 }, [&] (auto& b) { engine->process (b); }), input);
    EXPECT_EQ (engine->writeIndex, before + 1000);
    EXPECT_EQ (engine->history.getSample (1, before + 999), input[1][999]);

    // A second stop while idle only resets.
    engine->setEngaged (true);
    engine->runPosition = 77;
    engine->stopWithShortFade();
    EXPECT_EQ (engine->stopFadeRemaining, 0);
    EXPECT_EQ (engine->runPosition, 0);
}

TEST (EngineBase, RePreparingForAnotherChannelCountPlaysAsAFreshEngine)
{
    const struct { int from, to; } cases[] = { { 2, 1 }, { 1, 2 }, { 2, 3 } };
    for (const auto& c : cases)
    {
        auto reused = makeEngine (SpindownEngineHost::studio, rate, c.from, 512);
        reused->prepare (rate, c.to, 512);
        auto fresh = makeEngine (SpindownEngineHost::studio, rate, c.to, 512);
        for (const auto* buffer : { &reused->dryBuffer, &reused->wetBuffer })
        {
            EXPECT_EQ (buffer->getNumChannels(), c.to);
            EXPECT_GE (buffer->getNumSamples(), OstrelSpindownBase::minimumScratchSamples);
        }

        // Blocks as long as the engine's working memory, so that nothing but the new
        // channel count lays it out again.
        const auto input = makeSignal (c.to, 4 * 8192, rate);
        const auto render = [&] (OstrelSpindownBase& engine) {
            return renderBlocks (input, { 8192 }, [&] (auto& b) { engine.process (b); },
                                 [&] (int start) { if (start >= 8192) engine.setEngaged (true); });
        };
        EXPECT_EQ (render (*reused), render (*fresh)) << c.from << " to " << c.to << " channels";
    }
}

TEST (EngineBase, BlocksWithOtherChannelCountsTouchOnlyTheCommonChannels)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    const auto stereo = makeSignal (2, 512, rate);
    renderBlocks (stereo, { 512 }, [&] (auto& b) { engine->process (b); });
    const float keptRight = engine->history.getSample (1, 100);

    engine->setEngaged (true);
    const auto mono = makeSignal (1, 512, rate, 300.0f);
    renderBlocks (mono, { 512 }, [&] (auto& b) { engine->process (b); });
    EXPECT_EQ (engine->history.getSample (1, 100), keptRight);
    EXPECT_EQ (engine->history.getSample (1, 600), 0.0f);
    EXPECT_EQ (engine->history.getSample (0, 600), mono[0][88]);

    const auto three = makeSignal (3, 512, rate, 200.0f);
    const auto out = renderBlocks (three, { 512 }, [&] (auto& b) { engine->process (b); });
    EXPECT_EQ (out[2], three[2]);
}

TEST (EngineBase, PreparingDuringARunRestartsItOnASilentRing)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    engine->setEngaged (true);
    renderBlocks (makeSignal (2, 20000, rate), { 512 }, [&] (auto& b) { engine->process (b); });
    ASSERT_GT (engine->runPosition, 0);

    engine->prepare (rate, 2, 512);
    EXPECT_TRUE (engine->engaged);
    EXPECT_EQ (engine->runPosition, 0);
    EXPECT_EQ (engine->readPosition, (double) (engine->historyLength - 3));

    const auto out = renderBlocks (makeSignal (2, 512, rate), { 512 }, [&] (auto& b) { engine->process (b); });
    EXPECT_EQ (out[0][0], 0.0f);
    EXPECT_LT (std::abs (out[0][1]), 1.0e-3f);
    EXPECT_GT (std::abs (out[0][100]), 1.0e-3f);
}

TEST (EngineBase, ReadHeadNeverStopsAndNeverOutrunsTheInput)
{
    StudioRun run;
    applyCurve (*run.engine, { 0, 100, 33, 100, 66, 100, 100, 100 }); // flat at full depth
    run.engine->maxSemitones = 300.0f; // a speed far below the floor
    run.engine->setEngaged (true);
    const double before = run.engine->readPosition;
    run.renderConstant (512);
    EXPECT_NEAR (run.engine->readPosition - before, 512 * 0.0001, 1.0e-7);

    applyCurve (*run.engine, { 0, 0, 33, 0, 66, 0, 100, 0 }); // flat at normal speed
    const double from = run.engine->readPosition;
    run.renderConstant (512);
    EXPECT_NEAR (run.engine->readPosition - from, 512.0, 1.0e-9);
}

TEST (EngineBase, ChangingTheSpanDuringARunKeepsTheRelativePosition)
{
    StudioRun run;
    run.engine->setEngaged (true);
    run.renderConstant (220500 - 512 + 512);
    ASSERT_EQ (run.engine->runPosition, 220500);
    applyCurve (*run.engine, { 0, 0, 16.5f, 20, 33, 80, 50, 100 });
    EXPECT_EQ (run.engine->runLength, 220500);
    EXPECT_EQ (run.engine->runPosition, 110250);
}

TEST (EngineBase, StudioSpindownPitchFollowsTheCurve)
{
    auto engine = makeEngine (SpindownEngineHost::studio);
    const double frequency = 3000.0;
    std::vector<float> sine ((size_t) defaultRunLength + 2048);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);

    const int start = 1024;
    const auto out = renderBlocks ({ sine, sine }, { 512 }, [&] (auto& b) { engine->process (b); }, [&] (int s) {
        if (s == start) engine->setEngaged (true);
    })[0];

    for (double fraction : { 0.05, 0.2, 0.4, 0.6, 0.8, 0.95 })
    {
        const int centre = (int) (fraction * defaultRunLength);
        const int half = 2048;
        double meanSpeed = 0.0;
        for (int p = centre - half; p < centre + half; ++p)
            meanSpeed += engine->evaluateCurve (p).speed;
        meanSpeed /= 2 * half;

        const double measured = zeroCrossingFrequency (out, (size_t) (start + centre - half), (size_t) (start + centre + half), rate);
        EXPECT_NEAR (measured / frequency, meanSpeed, meanSpeed * 0.01) << "at " << fraction << " of the run";
    }
}

// A run starts with its read head three samples behind the newest sample. The live input
// hands over to it within 3 ms, so even a bright signal steps no further at the start of a
// run than it does on its own; after those 3 ms the run sounds exactly as without the
// hand-over.
TEST (EngineBase, RunStartsWithoutAStep)
{
    const int length = 8192;
    const auto sine = [length] (double hz) { return TestSignal::sine (rate, length / rate, hz, 2, 0.5f); };
    // Without the hand-over a bright sine steps far beyond its own steps; the chord's jump
    // (heard as a short broadband burst) stays within the steps of its own upper notes.
    const struct { const char* name; juce::AudioBuffer<float> signal; bool abruptStartSteps; } signals[] = {
        { "5 kHz sine", sine (5000.0), true },
        { "8 kHz sine", sine (8000.0), true },
        { "chord", TestSignal::chord (rate, length / rate, 2), false },
    };
    const int entrySamples = 132; // round (0.003 * 44100)

    for (const auto& s : signals)
    {
        std::vector<std::vector<float>> input;
        for (int ch = 0; ch < 2; ++ch)
            input.emplace_back (s.signal.getReadPointer (ch), s.signal.getReadPointer (ch) + length);
        for (int type : { SpindownEngineHost::classic, SpindownEngineHost::mechanical, SpindownEngineHost::studio })
        {
            int engagedAt = 0;
            const auto render = [&] (bool handOver) {
                auto engine = makeEngine (type);
                // Ragged blocks: the run starts at sample 4148, in no particular phase.
                return renderBlocks (input, { 512, 64, 333 }, [&] (auto& b) { engine->process (b); }, [&] (int start) {
                    if (start < 4100 || engine->engaged)
                        return;
                    engine->setEngaged (true);
                    engagedAt = start;
                    if (! handOver)
                        engine->entryFadeRemaining = 0; // the start as it was without the hand-over
                })[0];
            };

            const auto out = render (true);
            const auto abrupt = render (false);
            const auto from = (size_t) engagedAt - 8, to = (size_t) engagedAt + 2 * entrySamples;
            // The chord's own steps vary with its swell: compare with them where the run starts.
            const float ownStep = maxAbsStep (input[0], from, to);
            const auto where = std::string (s.name) + ", flavour " + std::to_string (type);

            EXPECT_LE (maxAbsStep (out, from, to), ownStep) << where;
            if (s.abruptStartSteps)
            {
                EXPECT_GT (maxAbsStep (abrupt, from, to), 1.2f * ownStep) << where << ": the click this guards against";
            }
            EXPECT_EQ (maxAbsDifference (out, abrupt, 0, (size_t) engagedAt), 0.0f) << where;
            EXPECT_EQ (maxAbsDifference (out, abrupt, (size_t) (engagedAt + entrySamples)), 0.0f) << where;
        }
    }
}
