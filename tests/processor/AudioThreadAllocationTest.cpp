// Counts heap allocations made by the calling thread while the processor renders, by
// interposing glibc's allocator for this test program (or, under AddressSanitizer, which
// owns the allocator itself, through the sanitizer's allocation hook). The ordinary path
// (prepare, then blocks with parameter, curve, fade and transport changes) must allocate
// nothing.

#include "processor/ProcessorTestSupport.h"

#include <cstddef>

#if defined (__GLIBC__)

namespace
{
    thread_local int allocationsOnThisThread = 0;
    thread_local bool counting = false;

    void noteAllocation() noexcept
    {
        if (counting)
            ++allocationsOnThisThread;
    }
}

#if defined (__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onMalloc (const volatile void*, size_t) { noteAllocation(); }
    void onFree (const volatile void*) {}
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#else

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

extern "C"
{
    void* malloc (size_t size) { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) { noteAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size) { noteAllocation(); return __libc_realloc (p, size); }
    void* memalign (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }
}

#endif

class AudioThreadAllocationTest : public ProcessorFixture
{
protected:
#if defined (__SANITIZE_ADDRESS__)
    void SetUp() override
    {
        ASSERT_NE (hooksInstalled, 0) << "the sanitizer did not take the allocation hook";
        ProcessorFixture::SetUp();
    }
#endif

    int renderCounting (int blocks, int numSamples)
    {
        juce::AudioBuffer<float> in (2, numSamples), out (2, numSamples);
        int allocations = 0;
        for (int b = 0; b < blocks; ++b)
        {
            fillSine (in, position, rate);
            position += numSamples;
            out.makeCopyOf (in, true);

            allocationsOnThisThread = 0;
            counting = true;
            processor->processBlock (out, midi);
            counting = false;
            allocations += allocationsOnThisThread;
        }
        return allocations;
    }
};

TEST_F (AudioThreadAllocationTest, OrdinaryBlocksAllocateNothing)
{
    playHead.playing = true;
    prepare (48000.0, 512);

    EXPECT_EQ (renderCounting (4, 512), 0) << "idle blocks";

    setSpinDown (true);
    EXPECT_EQ (renderCounting (20, 512), 0) << "run start and running";

    auto curve = PluginProcessor::makeDefaultCurve();
    curve.control1Y = 70.0f;
    processor->curveExchange.publish (curve);
    processor->shouldFadeOut.exchange (false);
    processor->spinDownModeParameter->setValueNotifyingHost (1.0f);
    EXPECT_EQ (renderCounting (4, 512), 0) << "curve, fade and mode changes";

    EXPECT_EQ (renderCounting (4, 256), 0) << "smaller blocks";

    playHead.playing = false;
    EXPECT_EQ (renderCounting (4, 512), 0) << "transport stop";
    playHead.playing = true;
    EXPECT_EQ (renderCounting (4, 512), 0) << "transport start";

    setSpinDown (false);
    EXPECT_EQ (renderCounting (10, 512), 0) << "release";
}

// Blocks larger than any before grow the engines' scratch buffers on the audio thread, as
// intended; that the counter sees it shows the zero counts above are real.
TEST_F (AudioThreadAllocationTest, LargerBlockThanEverBeforeIsTheOneThatAllocates)
{
    prepare (48000.0, 512);
    EXPECT_EQ (renderCounting (2, 512), 0);
    EXPECT_GT (renderCounting (1, 9000), 0);
    EXPECT_EQ (renderCounting (2, 9000), 0);
}

#endif
