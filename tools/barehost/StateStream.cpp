#include "tools/barehost/StateStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API StateStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    const auto available = std::max<int64> (0, (int64) data.size() - position);
    const auto count = (int32) std::min<int64> (numBytes, available);
    if (count > 0)
        std::memcpy (buffer, data.data() + position, (size_t) count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult PLUGIN_API StateStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    const auto end = (size_t) position + (size_t) numBytes;
    if (data.size() < end)
        data.resize (end);
    std::memcpy (data.data() + position, buffer, (size_t) numBytes);
    position = (int64) end;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API StateStream::seek (int64 pos, int32 mode, int64* result)
{
    int64 target = pos;
    if (mode == kIBSeekCur)
        target = position + pos;
    else if (mode == kIBSeekEnd)
        target = (int64) data.size() + pos;
    else if (mode != kIBSeekSet)
        return kInvalidArgument;

    if (target < 0)
        return kResultFalse;

    position = target;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API StateStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API StateStream::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, IBStream_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
    {
        addRef();
        *obj = static_cast<IBStream*> (this);
        return kResultTrue;
    }

    *obj = nullptr;
    return kNoInterface;
}
