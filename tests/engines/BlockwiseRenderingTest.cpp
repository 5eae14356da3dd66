#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

// The block-wise paths of every flavour must give what the per-sample hooks give, over a
// whole run with all its fades, for both directions and ragged host block sizes.
struct BlockwiseCase
{
    int type;
    int direction;
    bool fadeOut;
    std::vector<int> blocks;
};

class BlockwiseRendering : public ::testing::TestWithParam<BlockwiseCase> {};

TEST_P (BlockwiseRendering, MatchesThePerSampleReference)
{
    const auto& c = GetParam();
    const float rate = 44100.0f;
    const Curve curve { 0, 0, 20, 35, 60, 70, 50, 90 }; // a 5 s run

    const auto render = [&] (bool reference, int instructionSet) {
        OstrelSpindownBase::limitInstructionSet (instructionSet);
        auto engine = makeEngine (c.type, rate, 2, 512, curve);
        engine->referenceRendering = reference;
        engine->direction = c.direction;
        engine->shouldFadeOut = c.fadeOut;
        const int runLength = engine->runLength;
        const auto input = makeSignal (2, runLength + 30000, rate);
        auto output = renderBlocks (input, c.blocks, [&] (auto& b) { engine->process (b); }, [&] (int start) {
            if (start >= 700 && ! engine->engaged && start < 1500) engine->setEngaged (true);
            if (start >= runLength - 20000 && start < runLength + 10000 && engine->engaged) engine->setEngaged (false);
        });
        return std::make_pair (output, engine->readPosition);
    };

    const auto reference = render (true, OstrelSpindownBase::instructionSetAvx512);

    // Every instruction set this processor has: the narrower paths are what other machines run.
    for (int instructionSet = OstrelSpindownBase::instructionSetBaseline;
         instructionSet <= OstrelSpindownBase::instructionSetAvx512; ++instructionSet)
    {
        const auto fast = render (false, instructionSet);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE (maxAbsDifference (fast.first[(size_t) ch], reference.first[(size_t) ch]), 1.0e-5f)
                << "channel " << ch << ", instruction set " << instructionSet;
        EXPECT_EQ (fast.second, reference.second) << "instruction set " << instructionSet;
    }
    OstrelSpindownBase::limitInstructionSet (OstrelSpindownBase::instructionSetAvx512);
}

void PrintTo (const BlockwiseCase& c, std::ostream* os)
{
    *os << "flavour " << c.type << (c.direction == 0 ? " spindown" : " spinup") << (c.fadeOut ? " with fade-out" : "");
}

INSTANTIATE_TEST_SUITE_P (AllFlavours, BlockwiseRendering, ::testing::Values (
    BlockwiseCase { 0, 0, false, { 512 } },
    BlockwiseCase { 1, 0, true, { 64, 1, 333, 4096 } },
    BlockwiseCase { 2, 0, false, { 512 } },
    BlockwiseCase { 2, 1, false, { 64, 1, 333, 4096 } },
    BlockwiseCase { 2, 0, true, { 7, 8192, 100 } },
    BlockwiseCase { 3, 0, false, { 512 } },
    BlockwiseCase { 3, 1, true, { 64, 1, 333, 4096 } },
    BlockwiseCase { 0, 1, false, { 128, 31 } }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

// A read head that has fallen a whole ring behind sits just behind the write head again,
// its newest taps on samples this block has still to record. The block-wise reads must take
// the ring as the per-sample path finds it there.
TEST (BlockwiseRendering, MatchesTheReferenceAfterTheWriteHeadLapsTheReadHead)
{
    const float rate = 44100.0f;
    const auto before = makeSignal (2, 10240, rate, 331.0f);
    const auto after = makeSignal (2, 1024, rate, 1907.0f);

    for (int type : { 0, 1, 2, 3 })
    {
        const auto render = [&] (bool reference) {
            auto engine = makeEngine (type, rate, 2, 512);
            engine->referenceRendering = reference;
            renderBlocks (before, { 512 }, [&] (auto& b) { engine->process (b); });
            engine->setEngaged (true);
            engine->readPosition = engine->writeIndex + 0.25; // a ring length and a quarter sample behind
            return renderBlocks (after, { 512 }, [&] (auto& b) { engine->process (b); });
        };

        const auto reference = render (true);
        const auto fast = render (false);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE (maxAbsDifference (fast[(size_t) ch], reference[(size_t) ch]), 1.0e-5f)
                << "flavour " << type << ", channel " << ch;
    }
}
