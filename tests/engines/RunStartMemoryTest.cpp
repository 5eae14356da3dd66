// The block that starts an engine's first run must find its working memory already mapped.
// Memory the system maps only on its first write costs a page fault on the audio thread for
// every page, each longer than a whole block, all in the block in which "Spin Down" turns
// on. Counts this thread's page faults (getrusage) over the first blocks of the first run,
// after the engine has passed a second of audio through, as the plug-in does before a run.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace enginetest;

namespace
{
long pageFaultsSoFar()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Grows this thread's stack now, deeper than any block needs, so that only the engine's own
// memory can fault below.
__attribute__ ((noinline)) void touchStack()
{
    volatile char stack[256 * 1024];
    for (size_t i = 0; i < sizeof (stack); i += 1024)
        stack[i] = 0;
}

// Flavour and block size.
class RunStartMemory : public ::testing::TestWithParam<std::tuple<int, int>> {};
} // namespace

TEST_P (RunStartMemory, FirstRunTouchesNoMemoryForTheFirstTime)
{
#if defined (__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers map their own bookkeeping (shadow memory, type caches) on first use";
#endif
    const auto [flavour, blockSize] = GetParam();
    const float rate = 48000.0f;
    auto engine = makeEngine (flavour, rate, 2, blockSize);

    const auto material = makeSignal (2, blockSize, rate);
    juce::AudioBuffer<float> block (2, blockSize);
    const auto play = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, material[(size_t) ch].data(), blockSize);
        engine->process (block);
    };

    for (int done = 0; done < (int) rate; done += blockSize)
        play();

    touchStack();
    const long before = pageFaultsSoFar();
    engine->setEngaged (true);
    for (int b = 0; b < 4; ++b)
        play();

    EXPECT_EQ (pageFaultsSoFar() - before, 0) << engine->getName() << ", blocks of " << blockSize;
}

INSTANTIATE_TEST_SUITE_P (EveryFlavour, RunStartMemory,
    ::testing::Combine (::testing::Values (SpindownEngineHost::classic, SpindownEngineHost::mechanical,
                                           SpindownEngineHost::studio, SpindownEngineHost::dirty),
                        ::testing::Values (64, 512, 8192)),
    [] (const auto& info) { return "Flavour" + std::to_string (std::get<0> (info.param))
                                   + "Block" + std::to_string (std::get<1> (info.param)); });
