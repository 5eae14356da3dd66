// Proves that the sanitized tree really catches faults, with the options ctest gives every
// test: a heap overflow, undefined behaviour and a leak of ours each end the process with
// the sanitizer's report. If the flags, the runtime or the options went missing (or UBSan
// went back to reporting and carrying on), these fail, so a broken setup cannot let the
// suite pass silently.

#include <gtest/gtest.h>

#include <sanitizer/lsan_interface.h>

#include <climits>
#include <cstdlib>

namespace
{
    int* volatile sink = nullptr;
    volatile int index = 16;
    volatile int large = INT_MAX;

    void overflowTheHeap()
    {
        sink = new int[16];
        sink[index] = 1;
    }

    void overflowASignedInt()
    {
        sink = new int[1];
        sink[0] = large + 1;
    }

    // LeakSanitizer scans stacks and registers conservatively: a block whose address is
    // still in a dead stack slot counts as reachable. Losing many blocks in a frame that has
    // returned makes sure most of them are found whatever the compiler kept around.
    __attribute__ ((noinline)) void loseBlocks()
    {
        for (int i = 0; i < 64; ++i)
        {
            sink = new int[16];
            sink[0] = i;
        }
        sink = nullptr;
    }

    void leak()
    {
        loseBlocks();
        __lsan_do_leak_check();
    }
}

// One thread only (no JUCE here), so gtest's default death-test style is safe.
TEST (SanitizerCheck, HeapOverflowEndsTheTest)
{
    EXPECT_DEATH (overflowTheHeap(), "heap-buffer-overflow");
}

TEST (SanitizerCheck, UndefinedBehaviourEndsTheTest)
{
    EXPECT_DEATH (overflowASignedInt(), "signed integer overflow");
}

TEST (SanitizerCheck, LeakOfOursIsReported)
{
    EXPECT_DEATH (leak(), "detected memory leaks");
}
