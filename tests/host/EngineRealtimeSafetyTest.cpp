// Every engine flavour, on every instruction-set path, under RealtimeSanitizer: once the
// engine host is prepared, rendering blocks of any size up to 8192 samples through a
// whole run, its release, a transport stop and restart, a turn of direction, curve and
// fade changes and a flavour switch allocates nothing, locks nothing and never blocks.
// (Requesting a flavour builds the new engine, which allocates; a host does that outside
// the steady state, so the test does it outside the real-time sections too.)

#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownEngineHost.h"
#include "tests/host/RealtimeContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct EngineCase
{
    int flavour;
    int instructionSet;
};

class EngineRealtimeSafety : public testing::TestWithParam<EngineCase>
{
protected:
    void SetUp() override
    {
        OstrelSpindownBase::limitInstructionSet (GetParam().instructionSet);
        host.requestEngine (GetParam().flavour);
        host.prepare (48000.0f, 2, 512);
        host.setCurve (0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f);
        host.setShouldFadeOut (true);
        host.setDirection (1);

        buffer.setSize (2, OstrelSpindownBase::minimumScratchSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) i + (float) ch));
    }

    void TearDown() override
    {
        OstrelSpindownBase::limitInstructionSet (OstrelSpindownBase::instructionSetAvx512);
    }

    // Renders `samples` samples in blocks that cycle through awkward sizes, all inside
    // real-time sections. `between` runs inside the section before each block.
    template <typename Between>
    void render (int samples, Between&& between)
    {
        static constexpr int sizes[] = { 512, 1, 64, 8192, 333, 4096, 7 };
        int index = 0;
        for (int done = 0; done < samples; ++index)
        {
            const int n = sizes[index % 7];
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            const RealtimeContext realtime;
            between (index);
            host.process (view);
            done += n;
        }
    }

    void render (int samples)
    {
        render (samples, [] (int) {});
    }

    SpindownEngineHost host;
    juce::AudioBuffer<float> buffer;
};

TEST_P (EngineRealtimeSafety, ARunAndEverythingAroundItStaysRealtimeSafe)
{
    render (48000);
    render (240000, [this] (int block) {
        if (block == 0) host.setEngaged (true);
        if (block == 20) host.setDirection (2);
        if (block == 30) host.setCurve (0.0f, 0.0f, 10.0f, 40.0f, 30.0f, 90.0f, 40.0f, 100.0f);
        if (block == 40) host.setShouldFadeOut (false);
        if (block == 50)
        {
            host.idle = true;
            host.currentEngine->stopWithShortFade();
        }
        if (block == 60)
        {
            host.idle = false;
            host.currentEngine->idle = false;
            host.currentEngine->stopFadeRemaining = 0;
            host.currentEngine->reset();
        }
    });
    render (480000); // to the end of the run and held there
    render (20000, [this] (int block) { if (block == 0) host.setEngaged (false); });

    // A flavour switch during a run: building the new engine is outside the sections,
    // the crossfade and everything after it inside.
    render (8192, [this] (int block) { if (block == 0) host.setEngaged (true); });
    host.requestEngine ((GetParam().flavour + 1) % 4);
    render (60000);
    EXPECT_EQ (host.nextEngine, nullptr);
}

std::vector<EngineCase> allCases()
{
    std::vector<EngineCase> cases;
    for (int flavour = 0; flavour < 4; ++flavour)
        for (int instructionSet = OstrelSpindownBase::instructionSetBaseline;
             instructionSet <= OstrelSpindownBase::instructionSetAvx512; ++instructionSet)
            cases.push_back ({ flavour, instructionSet });
    return cases;
}

std::string caseName (const testing::TestParamInfo<EngineCase>& info)
{
    static const char* const flavours[] = { "Classic", "Mechanical", "Studio", "Dirty" };
    static const char* const sets[] = { "Baseline", "Avx2", "Avx512" };
    return std::string (flavours[info.param.flavour]) + sets[info.param.instructionSet];
}

INSTANTIATE_TEST_SUITE_P (AllFlavours, EngineRealtimeSafety, testing::ValuesIn (allCases()), caseName);
} // namespace
