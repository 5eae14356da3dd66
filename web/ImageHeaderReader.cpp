#include "web/ImageHeaderReader.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    int bigEndian16 (const juce::uint8* p)    { return (p[0] << 8) | p[1]; }
    int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }

    juce::int64 bigEndian32 (const juce::uint8* p)
    {
        return ((juce::int64) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }

    juce::Rectangle<int> sizeOf (juce::int64 width, juce::int64 height)
    {
        // Anything beyond int is absurd anyway; clamp so the caller's comparison refuses it.
        const auto clamp = [] (juce::int64 v) { return (int) std::min<juce::int64> (v, std::numeric_limits<int>::max()); };
        return { 0, 0, clamp (width), clamp (height) };
    }
}

ImageHeaderReader::Format ImageHeaderReader::readFormat (const void* data, std::size_t size)
{
    if (data == nullptr)
        return Format::unknown;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size >= 8 && std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::png;
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return Format::jpeg;
    if (size >= 6 && (std::memcmp (bytes, "GIF87a", 6) == 0 || std::memcmp (bytes, "GIF89a", 6) == 0))
        return Format::gif;
    if (size >= 12 && std::memcmp (bytes, "RIFF", 4) == 0 && std::memcmp (bytes + 8, "WEBP", 4) == 0)
        return Format::webp;

    return Format::unknown;
}

juce::Rectangle<int> ImageHeaderReader::readDeclaredSize (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    switch (readFormat (data, size))
    {
        case Format::png:     return readPng (bytes, size);
        case Format::jpeg:    return readJpeg (bytes, size);
        case Format::gif:     return readGif (bytes, size);
        case Format::webp:    return readWebP (bytes, size);
        case Format::unknown: break;
    }

    return {};
}

juce::Rectangle<int> ImageHeaderReader::readPng (const juce::uint8* bytes, std::size_t size)
{
    // The first chunk must be IHDR: length 13, then width and height as 32-bit big endian.
    if (size < 24 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};

    return sizeOf (bigEndian32 (bytes + 16), bigEndian32 (bytes + 20));
}

juce::Rectangle<int> ImageHeaderReader::readJpeg (const juce::uint8* bytes, std::size_t size)
{
    // Walks the marker segments up to the first start-of-frame, which libjpeg uses too.
    std::size_t pos = 2;

    while (pos + 4 <= size)
    {
        if (bytes[pos] != 0xff)
            return {};

        const auto marker = bytes[pos + 1];
        if (marker == 0xff)  // fill byte
        {
            ++pos;
            continue;
        }

        // Markers without a length field.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            pos += 2;
            continue;
        }

        if (marker == 0xd9 || marker == 0xda)  // end of image, start of scan: no frame before
            return {};

        const auto length = (std::size_t) bigEndian16 (bytes + pos + 2);
        if (length < 2)
            return {};

        const bool isStartOfFrame = marker >= 0xc0 && marker <= 0xcf
                                    && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isStartOfFrame)
        {
            if (pos + 9 > size)
                return {};
            return sizeOf (bigEndian16 (bytes + pos + 7), bigEndian16 (bytes + pos + 5));
        }

        pos += 2 + length;
    }

    return {};
}

juce::Rectangle<int> ImageHeaderReader::readGif (const juce::uint8* bytes, std::size_t size)
{
    // Follows JUCE's GIF reader: after the logical screen (and its palette), skip
    // extensions and stray bytes up to the first image descriptor, whose size it allocates.
    if (size < 13)
        return {};

    const int screenWidth = littleEndian16 (bytes + 6);
    const int screenHeight = littleEndian16 (bytes + 8);
    const auto flags = bytes[10];
    std::size_t pos = 13;

    if ((flags & 0x80) != 0)
        pos += 3u * (2u << (flags & 7));

    while (pos < size)
    {
        const auto introducer = bytes[pos++];

        if (introducer == ';')
            return {};

        if (introducer == '!')
        {
            if (pos >= size)
                return {};
            ++pos;  // extension label

            // Data sub-blocks up to the zero-length terminator.
            for (;;)
            {
                if (pos >= size)
                    return {};
                const auto blockLength = bytes[pos++];
                if (blockLength == 0)
                    break;
                pos += blockLength;
            }
            continue;
        }

        if (introducer != ',')
            continue;

        if (pos + 9 > size)
            return {};

        const int frameWidth = littleEndian16 (bytes + pos + 4);
        const int frameHeight = littleEndian16 (bytes + pos + 6);
        return sizeOf (std::max (frameWidth, screenWidth), std::max (frameHeight, screenHeight));
    }

    return {};
}

juce::Rectangle<int> ImageHeaderReader::readWebP (const juce::uint8* bytes, std::size_t size)
{
    int width = 0, height = 0;
    if (WebPGetInfo (bytes, size, &width, &height) == 0)
        return {};

    return sizeOf (width, height);
}
