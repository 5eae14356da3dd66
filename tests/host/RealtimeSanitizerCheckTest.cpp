// Proves that the sanitizer behind the real-time tests is really linked and watching: each
// of these does something forbidden on the audio thread and must die with its report. If
// the runtime went missing, these fail, so a broken setup cannot pass the real-time test
// silently.

#include "tests/host/RealtimeContext.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
    void* volatile sink = nullptr;

    void allocateWithMalloc()
    {
        RealtimeContext realtime;
        sink = std::malloc (64);
    }

    void allocateWithNew()
    {
        RealtimeContext realtime;
        sink = new int[16];
    }

    void takeALock()
    {
        static juce::CriticalSection lock;
        RealtimeContext realtime;
        const juce::ScopedLock sl (lock);
    }
}

class RealtimeSanitizerCheck : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

TEST_F (RealtimeSanitizerCheck, MallocInARealtimeSectionAborts)
{
    EXPECT_DEATH (allocateWithMalloc(), "Real-time violation");
}

TEST_F (RealtimeSanitizerCheck, OperatorNewInARealtimeSectionAborts)
{
    EXPECT_DEATH (allocateWithNew(), "Real-time violation");
}

TEST_F (RealtimeSanitizerCheck, LockInARealtimeSectionAborts)
{
    EXPECT_DEATH (takeALock(), "Real-time violation");
}

TEST_F (RealtimeSanitizerCheck, OutsideARealtimeSectionAllocationIsFine)
{
    { RealtimeContext realtime; }
    sink = std::malloc (64);
    std::free (sink);
    SUCCEED();
}
