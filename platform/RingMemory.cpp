#include "platform/RingMemory.h"

#include <cstdlib>
#include <new>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

namespace
{
constexpr std::size_t hugePageBytes = 2u << 20;
}

RingMemory::~RingMemory()
{
    release();
}

float* RingMemory::allocate (std::size_t newCount)
{
    release();

    const std::size_t bytes = (newCount * sizeof (float) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    void* block = nullptr;

   #if defined (__linux__)
    if (posix_memalign (&block, hugePageBytes, bytes) != 0)
        return nullptr;
    // Advice only: without transparent huge pages the block simply uses normal pages.
    madvise (block, bytes, MADV_HUGEPAGE);
   #else
    block = ::operator new (bytes, std::align_val_t (64), std::nothrow);
    if (block == nullptr)
        return nullptr;
   #endif

    data = static_cast<float*> (block);
    count = newCount;
    return data;
}

void RingMemory::release() noexcept
{
    if (data == nullptr)
        return;

   #if defined (__linux__)
    std::free (data);
   #else
    ::operator delete (data, std::align_val_t (64));
   #endif
    data = nullptr;
    count = 0;
}
