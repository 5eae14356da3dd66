#include "tests/host/HeapCallCounter.h"

#include <cstddef>

namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;
    thread_local int frees = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }

    void noteFree (const volatile void* p) noexcept
    {
        if (counting && p != nullptr)
            ++frees;
    }
}

#if defined (__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onMalloc (const volatile void*, size_t) { noteAllocation(); }
    void onFree (const volatile void* p) { noteFree (p); }
    const bool available = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
}

#elif defined (__GLIBC__)

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
    void __libc_free (void*);

    void* malloc (size_t size) { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) { noteAllocation(); return __libc_calloc (n, size); }
    void* memalign (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void* valloc (size_t size) { noteAllocation(); return __libc_valloc (size); }
    void* pvalloc (size_t size) { noteAllocation(); return __libc_pvalloc (size); }
    void free (void* p) { noteFree (p); __libc_free (p); }

    // A realloc is an allocation, a free, or both.
    void* realloc (void* p, size_t size)
    {
        if (size > 0 || p == nullptr)
            noteAllocation();
        noteFree (p);
        return __libc_realloc (p, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }
}

namespace
{
    constexpr bool available = true;
}

#else

namespace
{
    constexpr bool available = false;
}

#endif

bool HeapCallCounter::isAvailable() noexcept { return available; }

void HeapCallCounter::start() noexcept
{
    allocations = 0;
    frees = 0;
    counting = true;
}

void HeapCallCounter::stop() noexcept { counting = false; }

int HeapCallCounter::getAllocations() noexcept { return allocations; }

int HeapCallCounter::getFrees() noexcept { return frees; }
