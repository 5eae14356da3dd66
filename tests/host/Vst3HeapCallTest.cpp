// Heap calls per block through the built VST3 bundle's real entry point, counted on the
// host's audio thread across the whole block: the host setting the block up, the plug-in's
// process call (JUCE's VST3 wrapper and our processor) and the host reading the output. The
// sanitizer test aborts on the first heap call inside process(); this one counts every heap
// call of every block, also where the sanitizer does not look, and must find none, through
// every change a musician makes and at every block size.

#include "tests/host/HeapCallCounter.h"
#include "tests/host/Vst3AudioSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class HeapCallsPerBlock final : public Vst3AudioSession::BlockObserver
    {
    public:
        void blockStarting() noexcept override { HeapCallCounter::start(); }

        void blockFinished() noexcept override
        {
            HeapCallCounter::stop();
            const int calls = HeapCallCounter::getAllocations() + HeapCallCounter::getFrees();

            if (calls > 0)
            {
                ++blocksWithHeapCalls;

                if (calls > worstCalls)
                {
                    worstCalls = calls;
                    worstAllocations = HeapCallCounter::getAllocations();
                    worstFrees = HeapCallCounter::getFrees();
                }
            }

            ++blocks;
        }

        int blocks = 0, blocksWithHeapCalls = 0;
        int worstCalls = 0, worstAllocations = 0, worstFrees = 0;
    };

    void expectNoHeapCalls (const HeapCallsPerBlock& counted)
    {
        EXPECT_GT (counted.blocks, 0);
        EXPECT_EQ (counted.blocksWithHeapCalls, 0)
            << counted.blocksWithHeapCalls << " of " << counted.blocks << " blocks made heap calls; the worst made "
            << counted.worstAllocations << " allocations and " << counted.worstFrees << " frees";
    }
}

class Vst3HeapCalls : public testing::TestWithParam<SessionEvent>
{
protected:
    void SetUp() override { ASSERT_TRUE (HeapCallCounter::isAvailable()) << "this build cannot count heap calls"; }

    HeapCallsPerBlock counted;
};

TEST_P (Vst3HeapCalls, BlocksAroundTheChangeMakeNoHeapCall)
{
    juce::String error;
    auto session = Vst3AudioSession::start (counted, error);
    ASSERT_NE (session, nullptr) << error;

    playAround (*session, GetParam());
    expectNoHeapCalls (counted);
    EXPECT_EQ (session->getFailedCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P (Vst3, Vst3HeapCalls, testing::ValuesIn (musicianEvents()),
                          [] (const testing::TestParamInfo<SessionEvent>& info) { return std::string (info.param.name); });

class Vst3HeapCallsAtBlockSize : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE (HeapCallCounter::isAvailable()) << "this build cannot count heap calls"; }

    HeapCallsPerBlock counted;
};

TEST_P (Vst3HeapCallsAtBlockSize, AWholeSessionMakesNoHeapCall)
{
    juce::String error;
    auto session = Vst3AudioSession::start (counted, error, Vst3AudioSession::defaultRate, GetParam());
    ASSERT_NE (session, nullptr) << error;

    playWholeSession (*session);
    expectNoHeapCalls (counted);
}

INSTANTIATE_TEST_SUITE_P (Vst3, Vst3HeapCallsAtBlockSize, testing::Values (32, 64, 512, 4096));

// Every count above relies on the plug-in library's heap calls reaching this program's
// allocator: building its state allocates, and must be counted.
TEST (Vst3HeapCallCounter, CountsTheHeapCallsOfThePluginLibrary)
{
    ASSERT_TRUE (HeapCallCounter::isAvailable());
    Vst3AudioSession::BlockObserver noObserver;
    juce::String error;
    auto session = Vst3AudioSession::start (noObserver, error);
    ASSERT_NE (session, nullptr) << error;

    std::vector<char> memory (1 << 20);
    Steinberg::IPtr<Steinberg::MemoryStream> stream =
        Steinberg::owned (new Steinberg::MemoryStream (memory.data(), (Steinberg::TSize) memory.size()));

    HeapCallCounter::start();
    const auto result = session->call().component()->getState (stream);
    HeapCallCounter::stop();

    ASSERT_EQ (result, Steinberg::kResultOk);
    EXPECT_GT (HeapCallCounter::getAllocations(), 0);
}
