#include "tests/support/ComponentStateStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

ComponentStateStream::ComponentStateStream (const void* data, size_t size, std::optional<int64> claimedSize,
                                            int64 fillerBytes)
    : bytes (data, size), claim (claimedSize), filler (std::max<int64> (0, fillerBytes))
{
}

tresult PLUGIN_API ComponentStateStream::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IBStream*> (this);
        return kResultOk;
    }

    if (claim.has_value() && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
    {
        addRef();
        *obj = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

// Lives on the caller's stack: the count only has to stay positive.
uint32 PLUGIN_API ComponentStateStream::addRef()  { return (uint32) ++references; }
uint32 PLUGIN_API ComponentStateStream::release() { return (uint32) --references; }

tresult PLUGIN_API ComponentStateStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto size = (int64) bytes.getSize();
    const auto available = std::max<int64> (0, size + filler - position);
    const auto count = (int32) std::min<int64> (std::max (0, numBytes), available);
    const auto fromData = (int32) std::clamp<int64> (size - position, 0, count);

    if (fromData > 0)
        std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) fromData);

    if (count > fromData)
        std::memset (static_cast<char*> (buffer) + fromData, 'x', (size_t) (count - fromData));

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;

    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || buffer == nullptr)
        return kInvalidArgument;

    const auto end = (size_t) position + (size_t) numBytes;

    if (end > bytes.getSize())
        bytes.setSize (end, true);

    std::memcpy (static_cast<char*> (bytes.getData()) + position, buffer, (size_t) numBytes);
    position = (int64) end;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::seek (int64 pos, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.getSize();
    const auto target = base + pos;

    if (target < 0)
        return kInvalidArgument;

    position = target;

    if (result != nullptr)
        *result = position;

    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::getStreamSize (int64& size)
{
    size = claim.value_or ((int64) bytes.getSize());
    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;

    bytes.setSize ((size_t) size, true);
    return kResultOk;
}
