#pragma once

// Counts the heap calls (allocations and frees) that one thread makes while counting is on,
// in every library of this process: the test program replaces glibc's allocator entry points
// with ones that count and pass on, so the plug-in library's calls come here too. Under
// AddressSanitizer, which owns the allocator, the sanitizer's allocation hooks count instead.
//
// Threads: start, stop and the counts belong to the calling thread; other threads' heap
// calls are never counted.

class HeapCallCounter
{
public:
    // False when this build cannot count (neither glibc nor the sanitizer hooks).
    static bool isAvailable() noexcept;

    static void start() noexcept;
    static void stop() noexcept;

    // Since the last start on this thread.
    static int getAllocations() noexcept;
    static int getFrees() noexcept;
};
