// Preparing an engine clears its ring, which sweeps every cache; the block in which the
// first run then starts would fetch all the code and memory that only a run uses from main
// memory, several times a running block's cost, on the audio thread. So preparing renders
// one silent run block itself, and must leave no trace of it: the engine comes out of
// prepare exactly as prepare describes it, whatever it was doing before.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace enginetest;

namespace
{
constexpr float rate = 48000.0f;

// A flavour that plays the ring back at the live speed and notes every block its read head
// renders: how long, whether a run was on, where in the run, the lowest and highest ring
// index it read, and the loudest sample it read.
class NotingFlavour final : public OstrelSpindownBase
{
public:
    struct Block
    {
        int length;
        bool engaged;
        int runPosition;
        int lowestIndex = std::numeric_limits<int>::max();
        int highestIndex = -1;
    };

    const char* getName() const override { return "Noting"; }
    const char* getDescription() const override { return ""; }
    const char* getColourName() const override { return ""; }
    const char* getColourHex() const override { return ""; }

    void beginBlock (int numSamples) override { blocks.push_back ({ numSamples, engaged, runPosition }); }
    float speedAt (int, int) override { return 1.0f; }

    float readSample (int channel, int index, float) override
    {
        blocks.back().lowestIndex = juce::jmin (blocks.back().lowestIndex, index);
        blocks.back().highestIndex = juce::jmax (blocks.back().highestIndex, index);
        const float value = history.getSample (channel, wrapIndex (index));
        loudestRead = juce::jmax (loudestRead, std::abs (value));
        return value;
    }

    std::vector<Block> blocks;
    float loudestRead = 0.0f;
};

bool ringIsPositiveZero (const OstrelSpindownBase& engine)
{
    for (int ch = 0; ch < engine.history.getNumChannels(); ++ch)
    {
        const float* samples = engine.history.getReadPointer (ch);
        for (int i = 0; i < engine.historyLength; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            if (bits != 0)
                return false;
        }
    }
    return true;
}
} // namespace

TEST (PreparedEngine, HasRenderedOneSilentRunBlockOfTheAnnouncedLength)
{
    NotingFlavour engine;
    engine.prepare (rate, 2, 256);

    ASSERT_EQ (engine.blocks.size(), 1u) << "prepare left the first run's code for the first run block";
    EXPECT_EQ (engine.blocks[0].length, 256);
    EXPECT_TRUE (engine.blocks[0].engaged);
    EXPECT_EQ (engine.blocks[0].runPosition, 0);
    EXPECT_EQ (engine.loudestRead, 0.0f);
    // Where a run mostly starts: the interpolation's taps in one piece of the ring, not
    // wrapped around its end, so the block-wise readers run as they will in the first run.
    EXPECT_GE (engine.blocks[0].lowestIndex, 8);
    EXPECT_LT (engine.blocks[0].highestIndex, engine.historyLength - 8);
    EXPECT_FALSE (engine.engaged);

    // A run that is on when the engine is prepared again goes on in the next block: its code
    // runs block after block anyway, and nothing may be rendered outside the run.
    engine.setEngaged (true);
    engine.prepare (rate, 2, 256);
    EXPECT_EQ (engine.blocks.size(), 1u);
}

// Each flavour, brought into a state, then prepared again for the same format.
struct PrepareCase
{
    const char* name;
    void (*bringInto) (OstrelSpindownBase&, juce::AudioBuffer<float>&);
};

void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }

class PreparedAgain : public ::testing::TestWithParam<std::tuple<int, PrepareCase>> {};

TEST_P (PreparedAgain, ComesOutAsPrepareDescribesIt)
{
    const auto [flavour, state] = GetParam();
    auto engine = makeEngine (flavour, rate, 2, 512);
    engine->shouldFadeOut = true;

    juce::AudioBuffer<float> block (2, 64);
    const auto signal = makeSignal (2, 64, rate);
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, signal[(size_t) ch].data(), 64);
    state.bringInto (*engine, block);

    const bool idle = engine->idle, engaged = engine->engaged;
    const int direction = engine->direction;
    const int stopFadeSamples = engine->stopFadeSamples, stopFadeRemaining = engine->stopFadeRemaining;
    const int entryFadeSamples = engine->entryFadeSamples, entryFadeRemaining = engine->entryFadeRemaining;

    engine->prepare (rate, 2, 512);

    EXPECT_TRUE (ringIsPositiveZero (*engine));
    EXPECT_EQ (engine->writeIndex, 0);
    EXPECT_EQ (engine->readPosition, (double) (engine->historyLength - OstrelSpindownBase::readHeadLagSamples));
    EXPECT_EQ (engine->runPosition, 0);
    EXPECT_EQ (engine->releaseFadeRemaining, 0);
    EXPECT_EQ (engine->fadeOutSamples, roundToSamples (rate * engine->fadeOutSeconds));
    EXPECT_EQ (engine->spinupCrossfadeSamples, roundToSamples (engine->spinupCrossfadeSeconds * rate));

    EXPECT_EQ (engine->idle, idle);
    EXPECT_EQ (engine->engaged, engaged);
    EXPECT_EQ (engine->direction, direction);
    EXPECT_EQ (engine->stopFadeSamples, stopFadeSamples);
    EXPECT_EQ (engine->stopFadeRemaining, stopFadeRemaining);
    EXPECT_EQ (engine->entryFadeSamples, entryFadeSamples);
    EXPECT_EQ (engine->entryFadeRemaining, entryFadeRemaining);

    for (const auto* buffer : { &engine->dryBuffer, &engine->wetBuffer })
    {
        EXPECT_EQ (buffer->getNumChannels(), 2);
        EXPECT_GE (buffer->getNumSamples(), OstrelSpindownBase::minimumScratchSamples);
    }
}

namespace
{
void play (OstrelSpindownBase& engine, juce::AudioBuffer<float>& block, int blocks)
{
    juce::AudioBuffer<float> copy;
    for (int b = 0; b < blocks; ++b)
    {
        copy.makeCopyOf (block);
        engine.process (copy);
    }
}

const PrepareCase prepareCases[] = {
    { "PassingAudioThrough", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) { play (e, b, 40); } },
    { "TransportStopped", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) { play (e, b, 40); e.stopWithShortFade(); } },
    { "Releasing", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) {
          play (e, b, 40); e.setEngaged (true); play (e, b, 40); e.setEngaged (false); play (e, b, 1); } },
    // A run released in its first block, while the live input still fades into it.
    { "ReleasedDuringTheEntryFade", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) {
          play (e, b, 40); e.setEngaged (true); play (e, b, 1); e.setEngaged (false); } },
    { "StoppingDuringARelease", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) {
          play (e, b, 40); e.setEngaged (true); play (e, b, 40); e.setEngaged (false); e.stopWithShortFade(); } },
    { "Spinup", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) { e.direction = 1; play (e, b, 40); } },
    { "Running", [] (OstrelSpindownBase& e, juce::AudioBuffer<float>& b) { play (e, b, 40); e.setEngaged (true); play (e, b, 40); } },
};
} // namespace

INSTANTIATE_TEST_SUITE_P (EveryFlavour, PreparedAgain,
    ::testing::Combine (::testing::Values (SpindownEngineHost::classic, SpindownEngineHost::mechanical,
                                           SpindownEngineHost::studio, SpindownEngineHost::dirty),
                        ::testing::ValuesIn (prepareCases)),
    [] (const auto& info) { return "Flavour" + std::to_string (std::get<0> (info.param)) + std::get<1> (info.param).name; });
