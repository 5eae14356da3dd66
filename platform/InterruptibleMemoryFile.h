#pragma once

// A block of memory opened as a C stream (FILE*) that asks a callable before every read
// and fails the read once it answers true. For C libraries that read from a FILE and have
// no other way to be stopped part way (libpng's simplified reader): their next read fails,
// and they give up through their own error path. Each read hands over at most readStep
// bytes, so the question comes often.
//
// Linux (fopencookie), the BSDs and macOS (funopen); elsewhere get() is null and the caller
// reads the memory its own way. One thread at a time (the one that reads).

#include <cstddef>
#include <cstdio>
#include <functional>

class InterruptibleMemoryFile
{
public:
    static constexpr std::size_t readStep = 4096;

    // The memory and shouldStop must outlive this object; shouldStop may be empty (never
    // stop).
    InterruptibleMemoryFile (const void* data, std::size_t size, const std::function<bool()>& shouldStop);
    ~InterruptibleMemoryFile();

    // Open for reading, or null where this platform cannot make such a stream.
    std::FILE* get() const noexcept { return file; }

    InterruptibleMemoryFile (const InterruptibleMemoryFile&) = delete;
    InterruptibleMemoryFile& operator= (const InterruptibleMemoryFile&) = delete;

private:
    static long read (void* self, char* buffer, std::size_t wanted);

    const unsigned char* data;
    std::size_t size;
    std::size_t position = 0;
    const std::function<bool()>& shouldStop;
    std::FILE* file = nullptr;
};
