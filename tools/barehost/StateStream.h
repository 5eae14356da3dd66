#pragma once

// A state as a host keeps it (the bytes a plug-in wrote through getState), and the stream
// (Steinberg::IBStream) through which the host hands it to the plug-in or lets the plug-in
// write it: reads, writes, seeks and tells over one block of memory, as a DAW's preset file
// in memory.
//
// Host main thread only. Owned by the host: references are counted, never used to delete it.

#include <pluginterfaces/base/ibstream.h>

#include <vector>

class StateStream : public Steinberg::IBStream
{
public:
    StateStream() = default;
    explicit StateStream (std::vector<char> bytes) : data (std::move (bytes)) {}

    const std::vector<char>& getData() const noexcept { return data; }
    // Back to the start, as a host hands the same bytes to the next call.
    void rewind() noexcept { position = 0; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override { return refCount > 1 ? --refCount : refCount; }

private:
    std::vector<char> data;
    Steinberg::int64 position = 0;
    Steinberg::uint32 refCount = 1;
};
