#include "EngineTestSupport.h"
#include "engines/OstrelSpindownClassic.h"
#include "engines/OstrelSpindownDirty.h"
#include "engines/OstrelSpindownStudio.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// The engine host as the realtime manager builds it: prepared, default curve, Studio.
std::unique_ptr<SpindownEngineHost> makeHost (int block = 512)
{
    auto host = std::make_unique<SpindownEngineHost>();
    host->requestEngine (SpindownEngineHost::studio);
    host->prepare (44100.0f, 2, block);
    const auto& c = defaultCurve;
    host->setCurve (c.sx, c.sy, c.c1x, c.c1y, c.c2x, c.c2y, c.ex, c.ey);
    host->setDirection (1);
    return host;
}

void renderSilence (SpindownEngineHost& host, int samples, int block = 512)
{
    juce::AudioBuffer<float> buffer (2, block);
    for (int done = 0; done < samples; done += block)
    {
        buffer.clear();
        host.process (buffer);
    }
}
} // namespace

TEST (EngineHost, BuildsClassicThenSwitchesToStudioAtOnceWhenIdle)
{
    SpindownEngineHost host;
    ASSERT_NE (dynamic_cast<OstrelSpindownClassic*> (host.currentEngine.get()), nullptr);
    host.requestEngine (SpindownEngineHost::studio);
    EXPECT_NE (dynamic_cast<OstrelSpindownStudio*> (host.currentEngine.get()), nullptr);
    EXPECT_EQ (host.currentType, 2);
    EXPECT_EQ (host.requestedType, 2);
    EXPECT_EQ (host.nextEngine, nullptr);
}

TEST (EngineHost, UnknownFlavourTypesMakeClassicEngines)
{
    SpindownEngineHost host;
    for (int type : { 7, -1, 4 })
        EXPECT_NE (dynamic_cast<OstrelSpindownClassic*> (host.createEngine (type).get()), nullptr);
}

TEST (EngineHost, ClampsSettingsOnTheirWayIntoEngines)
{
    SpindownEngineHost host;
    host.prepare (44100.0f, 2, 512);
    host.dirtyDrive = 12.0f;
    host.dirtyRate2 = 0.05f;
    host.dirtyDepth1 = 5.0f;
    host.maxDurationSeconds = 0.0f;
    host.spinupCrossfadeSeconds = 9.0f;
    auto engine = host.createEngine (SpindownEngineHost::dirty);
    auto& dirty = dynamic_cast<OstrelSpindownDirty&> (*engine);
    EXPECT_EQ (dirty.drive, 8.0f);
    EXPECT_EQ (dirty.rate2, 0.1f);
    EXPECT_EQ (dirty.depth1, 2.0f);
    EXPECT_EQ (engine->maxDurationSeconds, 0.01f);
    EXPECT_EQ (engine->spinupCrossfadeSeconds, 5.0f);
    EXPECT_EQ (engine->spinupCrossfadeSamples, 220500);

    host.maxSemitones = 120.0f;
    auto wide = host.createEngine (SpindownEngineHost::studio);
    EXPECT_EQ (wide->maxSemitones, 96.0f);
    const int expected = (int) (std::ceil ((0.01f + 2.0f) * 44100.0f * std::pow (2.0f, 96.0f / 12.0f)) + 8.0f);
    EXPECT_EQ (wide->historyLength, expected);
}

TEST (EngineHost, DirectionOnlyTakesModesOneAndTwo)
{
    auto host = makeHost();
    for (int mode : { 0, 3, -1 })
    {
        host->setDirection (mode);
        EXPECT_EQ (host->direction, 0);
        EXPECT_EQ (host->currentEngine->direction, 0);
    }
    host->setDirection (2);
    EXPECT_EQ (host->currentEngine->direction, 1);
}

TEST (EngineHost, TurningARunMirrorsItsPosition)
{
    auto host = makeHost();
    host->setEngaged (true);
    auto& engine = *host->currentEngine;
    engine.runPosition = 132300; // 30 percent of the run
    host->setDirection (2);
    EXPECT_EQ (engine.runPosition, 308700);

    // A finished spinup turned into a spindown while still engaged mirrors to 0 and
    // takes up the newest audio again.
    engine.runPosition = engine.runLength;
    engine.readPosition = 12345.0;
    host->setDirection (1);
    EXPECT_EQ (engine.runPosition, 0);
    EXPECT_EQ (engine.readPosition, (double) engine.writeIndex - 3.0 + (engine.writeIndex < 3 ? engine.historyLength : 0));
}

// A spindown that has finished and holds, turned into a spinup with "Spin Down" still on,
// starts a new run from the newest audio: after a short hold, and after a hold so long that
// the write head has lapped the old read head. The input is a slow ramp, so a sample's
// value tells when it was recorded.
TEST (EngineHost, SpinupAfterAHeldSpindownPlaysTheNewestAudio)
{
    const float rate = 44100.0f;
    const int block = 512;

    for (const double holdSeconds : { 3.0, 12.0 })
    {
        SpindownEngineHost host;
        host.requestEngine (SpindownEngineHost::studio);
        host.maxDurationSeconds = 0.5f;   // runs of 0.5 s
        host.maxSemitones = 12.0f;        // a ring of 5 s, lapped after about 10 s of hold
        host.spinupCrossfadeEnabled = false;
        host.prepare (rate, 1, block);
        const auto& c = defaultCurve;
        host.setCurve (c.sx, c.sy, c.c1x, c.c1y, c.c2x, c.c2y, c.ex, c.ey);
        host.setDirection (1);
        ASSERT_LT (host.currentEngine->historyLength, (int) (rate * 6.0f));

        const int total = (int) (rate * (holdSeconds + 4.0));
        const auto ramp = [total] (int i) { return (float) i / (float) total; };
        juce::AudioBuffer<float> buffer (1, block);
        int written = 0;
        const auto renderUntil = [&] (int end) {
            for (; written < end; written += block)
            {
                for (int i = 0; i < block; ++i)
                    buffer.setSample (0, i, ramp (written + i));
                host.process (buffer);
            }
        };

        renderUntil ((int) rate);
        host.setEngaged (true);
        renderUntil ((int) (rate * (1.5 + holdSeconds)));
        ASSERT_EQ (host.currentEngine->runPosition, host.currentEngine->runLength) << "the spindown holds";

        host.setDirection (2);
        const int turnedAt = written;
        renderUntil (turnedAt + 4 * block);

        // The spinup reads a few hundred samples behind the write head at half speed; the old
        // read head lagged seconds behind it, or had been lapped.
        for (int i = 0; i < block; ++i)
        {
            const float expected = ramp (turnedAt + 3 * block + i);
            EXPECT_GT (buffer.getSample (0, i), expected - ramp (4 * block)) << "hold " << holdSeconds << " s, sample " << i;
            EXPECT_LE (buffer.getSample (0, i), expected) << "hold " << holdSeconds << " s, sample " << i;
        }
    }
}

// A finished spinup plays the live input; turned into a spindown it starts a new run three
// samples behind the newest sample, and the live input hands over to it without a step.
TEST (EngineHost, SpindownAfterAFinishedSpinupStartsWithoutAStep)
{
    const float rate = 44100.0f;
    const int block = 256;
    SpindownEngineHost host;
    host.requestEngine (SpindownEngineHost::studio);
    host.maxDurationSeconds = 0.5f;
    host.prepare (rate, 1, block);
    const auto& c = defaultCurve;
    host.setCurve (c.sx, c.sy, c.c1x, c.c1y, c.c2x, c.c2y, c.ex, c.ey);
    host.setDirection (2);

    // Turned where the sine is steep, so a jump back by three samples would show.
    const int length = 2 * (int) rate, turnAt = 110 * block;
    std::vector<float> sine ((size_t) length);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 5000.0f * (float) i / rate);

    const auto out = renderBlocks ({ sine }, { block }, [&] (auto& b) { host.process (b); }, [&] (int start) {
        if (start == block)
            host.setEngaged (true);
        if (start == turnAt)
        {
            ASSERT_EQ (host.currentEngine->runPosition, host.currentEngine->runLength) << "the spinup has finished";
            host.setDirection (1);
        }
    })[0];

    EXPECT_EQ (maxAbsDifference (out, sine, (size_t) turnAt - block, (size_t) turnAt), 0.0f) << "the live input";
    EXPECT_LE (maxAbsStep (out, (size_t) turnAt - 8, (size_t) turnAt + 400), maxAbsStep (sine, 0, sine.size()));
}

TEST (EngineHost, ProgressIsZeroUnlessARunIsEngaged)
{
    auto host = makeHost();
    host->currentEngine->runPosition = 220500;
    EXPECT_EQ (host->getProgress(), 0.0f);
    host->setEngaged (true);
    renderSilence (*host, 512 * 10);
    EXPECT_FLOAT_EQ (host->getProgress(), 5120.0f / 441000.0f);
    host->setEngaged (false);
    EXPECT_EQ (host->getProgress(), 0.0f);
}

TEST (EngineHost, SwitchDuringARunHandsOverAndCrossfadesOverOneBlock)
{
    auto host = makeHost (512);
    host->setEngaged (true);
    renderSilence (*host, 512 * 4);
    host->requestEngine (SpindownEngineHost::classic);
    ASSERT_NE (host->nextEngine, nullptr);
    EXPECT_EQ (host->crossfadeLength, 512);
    EXPECT_EQ (host->nextEngine->runPosition, host->currentEngine->runPosition);
    EXPECT_EQ (host->nextEngine->readPosition, host->currentEngine->readPosition);
    EXPECT_EQ (host->nextEngine->writeIndex, host->currentEngine->writeIndex);
    EXPECT_TRUE (host->nextEngine->engaged);

    juce::AudioBuffer<float> out (2, 512), a (2, 512), b (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            a.setSample (ch, i, 1.0f);
            b.setSample (ch, i, 0.0f);
        }
    SpindownEngineHost::crossfadeEngineOutputs (out, a, b, 512, 512);
    EXPECT_EQ (out.getSample (0, 0), 1.0f);                     // old engine at full weight
    EXPECT_FLOAT_EQ (out.getSample (1, 511), 1.0f - 511.0f / 512.0f); // new engine at 511/512
    SpindownEngineHost::crossfadeEngineOutputs (out, a, b, 256, 512);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f);
    EXPECT_EQ (out.getSample (0, 300), 0.0f);

    renderSilence (*host, 512);
    EXPECT_EQ (host->nextEngine, nullptr);
    EXPECT_NE (dynamic_cast<OstrelSpindownClassic*> (host->currentEngine.get()), nullptr);
    EXPECT_EQ (host->currentType, 0);

    // The replaced engine is not freed in the audio callback but parked until the next
    // call that may allocate anyway.
    EXPECT_NE (dynamic_cast<OstrelSpindownStudio*> (host->retiredEngine.get()), nullptr);
    host->requestEngine (SpindownEngineHost::classic);
    EXPECT_EQ (host->retiredEngine, nullptr);
}

TEST (EngineHost, SwitchCrossfadeIsContinuousOnAudio)
{
    auto host = makeHost (256);
    const auto input = makeSignal (2, 60000, 44100.0f);
    const auto output = renderBlocks (input, { 256 }, [&] (auto& buf) { host->process (buf); }, [&] (int start) {
        if (start == 256) host->setEngaged (true);
        if (start == 40192) host->requestEngine (SpindownEngineHost::dirty);
    });
    EXPECT_LE (maxAbsStep (output[0], 40000, 41000), 1.5f * maxAbsStep (output[0], 30000, 40000) + 0.02f);
    EXPECT_EQ (host->currentType, 3);
}
