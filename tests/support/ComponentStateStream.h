#pragma once

// The host's side of a component state, for the fuzzer and the host tests: a VST3 stream over
// bytes in memory that hands them out as a host's stream does, and takes what the plug-in
// writes. It can answer the stream's size truthfully, claim another size (hosts are known to
// give wrong ones), or answer none, so each of the VST3 client's ways of reading a state gets
// the caller's bytes. It can also go on past them with filler bytes, as a broken stream that
// never ends (bounded, so a test stays bounded even when the reader reads on).
//
// Thread: the caller's; it lives on the stack of one call.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <optional>

class ComponentStateStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    // claimedSize: what getStreamSize answers; no value: the stream has no size to give.
    // fillerBytes: how many bytes ('x') reads hand out after the data.
    ComponentStateStream (const void* data, size_t size, std::optional<Steinberg::int64> claimedSize,
                          Steinberg::int64 fillerBytes = 0);

    const juce::MemoryBlock& getData() const noexcept { return bytes; }
    // How far the stream has been read (or written, or sought).
    Steinberg::int64 getPosition() const noexcept { return position; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

private:
    juce::MemoryBlock bytes;
    const std::optional<Steinberg::int64> claim;
    const Steinberg::int64 filler;
    Steinberg::int64 position = 0;
    int references = 1;
};
