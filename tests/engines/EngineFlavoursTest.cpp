#include "EngineTestSupport.h"
#include "engines/OstrelSpindownClassic.h"
#include "engines/OstrelSpindownDirty.h"
#include "engines/OstrelSpindownMechanical.h"
#include "engines/OstrelSpindownStudio.h"

#include <gtest/gtest.h>
#include <cstring>

using namespace enginetest;

TEST (EngineFlavours, CarryTheirNamesDescriptionsAndColours)
{
    const struct { int type; const char* name; const char* description; const char* colourName; const char* colour; } cases[] = {
        { 0, "Classic", "Original block-stepped character with vintage grit.", "Amber", "#C9862A" },
        { 1, "Mechanical", "Smoother block-ramped varispeed with machine-like motion.", "Teal", "#3DA7A3" },
        { 2, "Studio", "Sample-accurate curve evaluation with higher-order interpolation.", "Midnight Blue", "#355E9A" },
        { 3, "Dirty", "Curve-following wobble, rougher interpolation, and progressive drive.", "Rust", "#8E4B34" },
    };
    SpindownEngineHost host;
    for (const auto& c : cases)
    {
        const auto engine = host.createEngine (c.type);
        EXPECT_STREQ (engine->getName(), c.name);
        EXPECT_STREQ (engine->getDescription(), c.description);
        EXPECT_STREQ (engine->getColourName(), c.colourName);
        EXPECT_STREQ (engine->getColourHex(), c.colour);
    }
}

TEST (EngineFlavours, CatmullRomThroughAHump)
{
    EXPECT_FLOAT_EQ (catmullRomInterpolate (0.0f, 1.0f, 1.0f, 0.0f, 0.5f), 1.125f);
    EXPECT_EQ (catmullRomInterpolate (3.0f, -2.0f, 5.0f, 7.0f, 0.0f), -2.0f);
    EXPECT_FLOAT_EQ (catmullRomInterpolate (0.0f, 1.0f, 2.0f, 3.0f, 0.25f), 1.25f); // linear data stays linear
}

TEST (EngineFlavours, LagrangeReproducesQuinticsAndHitsTapsExactly)
{
    float w[6];
    lagrangeWeights (0.0f, w[0], w[1], w[2], w[3], w[4], w[5]);
    EXPECT_EQ (w[2], 1.0f);
    for (int i : { 0, 1, 3, 4, 5 })
        EXPECT_EQ (w[i], 0.0f);

    const auto quintic = [] (double x) { return 0.3 + x * (0.2 + x * (-0.1 + x * (0.05 + x * (0.01 - x * 0.002)))); };
    for (float t : { 0.1f, 0.37f, 0.5f, 0.93f })
    {
        lagrangeWeights (t, w[0], w[1], w[2], w[3], w[4], w[5]);
        double sum = 0.0, value = 0.0;
        for (int o = -2; o <= 3; ++o)
        {
            sum += w[o + 2];
            value += w[o + 2] * quintic (o);
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-6);
        EXPECT_NEAR (value, quintic (t), 1.0e-5);
    }
}

TEST (EngineFlavours, EveryReaderReturnsTheRingSampleAtFractionZero)
{
    for (int type : { 0, 1, 2, 3 })
    {
        auto engine = makeEngine (type);
        const auto signal = makeSignal (2, 1000, 44100.0f);
        renderBlocks (signal, { 500 }, [&] (auto& b) { engine->process (b); });
        for (int index : { 0, 1, 2, 500, 997 })
            EXPECT_EQ (engine->readSample (1, index, 0.0f), engine->history.getSample (1, index)) << engine->getName();
    }
}

TEST (EngineFlavours, ClassicMovesTheReadHeadByWholeBlocksAtOneSpeed)
{
    auto engine = makeEngine (SpindownEngineHost::classic);
    engine->setEngaged (true);
    auto& classic = dynamic_cast<OstrelSpindownClassic&> (*engine);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();

    for (int b = 0; b < 200; ++b)
    {
        const auto a = engine->evaluateCurve (engine->runPosition);
        const auto e = engine->evaluateCurve (engine->runPosition + 512);
        const double before = engine->readPosition;
        engine->process (block);
        EXPECT_FLOAT_EQ (classic.blockSpeed, 1.0f / ((a.slowdown + e.slowdown) * 0.5f));
        const double moved = std::fmod (engine->readPosition - before + engine->historyLength, (double) engine->historyLength);
        EXPECT_NEAR (moved, 512.0 * classic.blockSpeed, 1.0e-6);
    }
}

TEST (EngineFlavours, MechanicalRampsSemitonesAcrossTheBlock)
{
    auto engine = makeEngine (SpindownEngineHost::mechanical);
    engine->runPosition = 200000;
    engine->beginBlock (512);
    auto& mechanical = dynamic_cast<OstrelSpindownMechanical&> (*engine);
    EXPECT_EQ (mechanical.blockStartSemitones, engine->evaluateCurve (200000).semitones);
    EXPECT_EQ (mechanical.blockEndSemitones, engine->evaluateCurve (200512).semitones);
    EXPECT_NEAR (engine->speedAt (511, 512), std::exp2 (mechanical.blockEndSemitones / 12.0f), 1.0e-6f);

    // A one-sample block divides by max (1, 0): it plays the start value.
    engine->beginBlock (1);
    EXPECT_NEAR (engine->speedAt (0, 1), std::exp2 (mechanical.blockStartSemitones / 12.0f), 1.0e-6f);

    // Studio and Mechanical agree at a block's first sample and part within it.
    auto studio = makeEngine (SpindownEngineHost::studio);
    studio->runPosition = 200000;
    engine->beginBlock (512);
    EXPECT_NEAR (engine->speedAt (0, 512), studio->speedAt (0, 512), 1.0e-6f);
    EXPECT_NE (engine->speedAt (300, 512), studio->speedAt (300, 512));
}

TEST (EngineFlavours, DirtySaturatesEvenOnAFlatCurve)
{
    auto engine = makeEngine (SpindownEngineHost::dirty, 44100.0f, 1, 512, { 0, 0, 33, 0, 66, 0, 100, 0 });
    juce::AudioBuffer<float> block (1, 4);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, 4);
    engine->postProcess (block, 4);
    EXPECT_NEAR (block.getSample (0, 3), std::tanh (0.5f) / std::tanh (1.0f), 1.0e-6f);
    EXPECT_NEAR (block.getSample (0, 3), 0.607f, 1.0e-3f);

    // No wobble at height 0: the speed is exactly the curve's.
    EXPECT_EQ (engine->speedAt (0, 512), 1.0f);
    EXPECT_EQ (engine->speedAt (1, 512), 1.0f);
}

TEST (EngineFlavours, DirtyDrivesHarderAndWobblesDeeperAsTheCurveDrops)
{
    auto engine = makeEngine (SpindownEngineHost::dirty, 44100.0f, 1, 512, { 0, 100, 33, 100, 66, 100, 100, 100 });
    auto& dirty = dynamic_cast<OstrelSpindownDirty&> (*engine);
    juce::AudioBuffer<float> block (1, 1);
    block.setSample (0, 0, 0.001f);
    engine->postProcess (block, 1);
    EXPECT_NEAR (block.getSample (0, 0) / 0.001f, 1.75f / std::tanh (1.75f), 1.0e-3f);
    EXPECT_NEAR (1.75f / std::tanh (1.75f), 1.859f, 1.0e-3f);

    // Wobble: the phases advance and restart at every engagement.
    for (int i = 0; i < 1000; ++i)
        engine->speedAt (i, 1000);
    EXPECT_GT (dirty.phase1, 0.0f);
    EXPECT_GT (dirty.phase2, 0.0f);
    const float firstSpeed = [&] { engine->setEngaged (true); return engine->speedAt (0, 512); }();
    EXPECT_EQ (dirty.phase1, juce::MathConstants<float>::twoPi * 0.55f / 44100.0f);
    EXPECT_NEAR (firstSpeed, 0.125f, 1.0e-6f); // sin (0) adds nothing at the first sample
    EXPECT_NE (engine->speedAt (2000, 4000), engine->evaluateCurve (2000).speed);
}
