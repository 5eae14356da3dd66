#pragma once

// Zeroed memory for the engines' history rings, several megabytes per channel. Where
// the system offers it, the block is backed by huge pages: preparing an engine then
// faults in a few dozen pages instead of thousands, which is most of the cost of
// preparing. Owned by one engine; allocated and freed outside the audio callback's
// steady state (prepare).

#include <cstddef>

class RingMemory
{
public:
    RingMemory() = default;
    ~RingMemory();

    // Frees any previous block and returns a block of `count` floats (not cleared), or
    // nullptr when the system refuses.
    float* allocate (std::size_t count);
    void release() noexcept;

    float* get() const noexcept { return data; }
    std::size_t size() const noexcept { return count; }

private:
    float* data = nullptr;
    std::size_t count = 0;

    RingMemory (const RingMemory&) = delete;
    RingMemory& operator= (const RingMemory&) = delete;
};
