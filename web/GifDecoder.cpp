#include "web/GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
    constexpr int maxCodes = 4096;  // GIF's LZW codes have at most 12 bits

    class Reader
    {
    public:
        Reader (const juce::uint8* d, std::size_t n) : data (d), size (n) {}

        bool has (std::size_t n) const { return size - pos >= n; }
        bool atEnd() const { return pos >= size; }
        juce::uint8 byte() { return pos < size ? data[pos++] : 0; }
        int little16() { const int low = byte(); return low | (byte() << 8); }
        void skip (std::size_t n) { pos = n < size - pos ? pos + n : size; }

        // Appends the data sub-blocks that follow (up to the zero-length block) to out, or
        // skips them when out is null; false when the data ends first.
        bool readSubBlocks (std::vector<juce::uint8>* out)
        {
            for (;;)
            {
                if (atEnd())
                    return false;
                const auto length = byte();
                if (length == 0)
                    return true;
                if (! has (length))
                    return false;
                if (out != nullptr)
                    out->insert (out->end(), data + pos, data + pos + length);
                pos += length;
            }
        }

        const juce::uint8* data;
        std::size_t size;
        std::size_t pos = 0;
    };

    using Palette = std::vector<juce::PixelARGB>;

    Palette readPalette (Reader& in, int flags)
    {
        Palette palette;
        if ((flags & 0x80) == 0)
            return palette;

        const int entries = 2 << (flags & 7);
        if (! in.has ((std::size_t) entries * 3))
            return palette;

        for (int i = 0; i < entries; ++i)
        {
            const auto r = in.byte(), g = in.byte(), b = in.byte();
            palette.emplace_back (0xff, r, g, b);
        }
        return palette;
    }

    enum class Lzw { decoded, tooManyCodes, abandoned };

    // Decodes LZW codes into colour indices; stops at the end code, on a code that cannot
    // occur, or when out is full. Every table access is bounded, and so is the number of
    // codes read: a clear code before every pixel is the most a frame can use.
    Lzw decodeLzw (const std::vector<juce::uint8>& codes, int minCodeSize, std::vector<juce::uint8>& out,
                   std::size_t wanted, const std::function<bool()>& shouldAbandon)
    {
        constexpr std::size_t codesBetweenChecks = 64 * 1024;
        const auto maxCodesRead = 2 * wanted + 2;
        std::size_t codesRead = 0;

        std::array<juce::uint16, maxCodes> prefix {};
        std::array<juce::uint8, maxCodes> suffix {};
        std::array<juce::uint8, maxCodes> first {};
        std::array<juce::uint8, maxCodes> stack {};

        const int clearCode = 1 << minCodeSize;
        const int endCode = clearCode + 1;
        int width = minCodeSize + 1;
        int next = clearCode + 2;
        int previous = -1;

        for (int i = 0; i < clearCode; ++i)
        {
            suffix[(size_t) i] = (juce::uint8) i;
            first[(size_t) i] = (juce::uint8) i;
        }

        std::uint32_t bits = 0;
        int bitCount = 0;
        std::size_t bytePos = 0;

        while (out.size() < wanted)
        {
            while (bitCount < width && bytePos < codes.size())
            {
                bits |= (std::uint32_t) codes[bytePos++] << bitCount;
                bitCount += 8;
            }
            if (bitCount < width)
                return Lzw::decoded;

            if (++codesRead > maxCodesRead)
                return Lzw::tooManyCodes;
            if (codesRead % codesBetweenChecks == 0 && shouldAbandon != nullptr && shouldAbandon())
                return Lzw::abandoned;

            const int code = (int) (bits & ((1u << width) - 1));
            bits >>= width;
            bitCount -= width;

            if (code == clearCode)
            {
                width = minCodeSize + 1;
                next = clearCode + 2;
                previous = -1;
                continue;
            }
            if (code == endCode)
                return Lzw::decoded;

            if (previous < 0)
            {
                if (code >= clearCode)
                    return Lzw::decoded;
                out.push_back ((juce::uint8) code);
                previous = code;
                continue;
            }

            if (code > next || (code == next && next >= maxCodes))
                return Lzw::decoded;

            // Unwind the code's string onto the stack (at most maxCodes entries).
            int depth = 0;
            int walk = code;
            if (code == next)
            {
                stack[(size_t) depth++] = first[(size_t) previous];
                walk = previous;
            }
            while (walk >= clearCode && depth < maxCodes - 1)
            {
                stack[(size_t) depth++] = suffix[(size_t) walk];
                walk = prefix[(size_t) walk];
            }
            if (walk >= clearCode)
                return Lzw::decoded;
            stack[(size_t) depth++] = (juce::uint8) walk;

            const auto firstOfCode = (juce::uint8) walk;
            while (depth > 0 && out.size() < wanted)
                out.push_back (stack[(size_t) --depth]);

            if (next < maxCodes)
            {
                prefix[(size_t) next] = (juce::uint16) previous;
                suffix[(size_t) next] = firstOfCode;
                first[(size_t) next] = first[(size_t) previous];
                ++next;
                if (next == (1 << width) && width < 12)
                    ++width;
            }
            previous = code;
        }

        return Lzw::decoded;
    }

    // The row of the n-th decoded line of an interlaced frame.
    int interlacedRow (int n, int height)
    {
        const int passes[4][2] = { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } };
        for (const auto& pass : passes)
        {
            const int rows = (height - pass[0] + pass[1] - 1) / pass[1];
            if (n < rows)
                return pass[0] + n * pass[1];
            n -= std::max (0, rows);
        }
        return -1;
    }
}

juce::Image GifDecoder::decode (const void* data, std::size_t size, int maxSide, const std::function<bool()>& shouldAbandon)
{
    if (data == nullptr || size < 13)
        return {};

    Reader in (static_cast<const juce::uint8*> (data), size);
    if (std::memcmp (data, "GIF87a", 6) != 0 && std::memcmp (data, "GIF89a", 6) != 0)
        return {};

    in.skip (10);
    const auto screenFlags = in.byte();
    in.skip (2);
    const auto globalPalette = readPalette (in, screenFlags);
    int transparentIndex = -1;

    while (! in.atEnd())
    {
        const auto introducer = in.byte();

        if (introducer == ';')
            return {};

        if (introducer == '!')
        {
            const auto label = in.byte();
            std::vector<juce::uint8> extension;
            if (! in.readSubBlocks (&extension))
                return {};
            if (label == 0xf9 && extension.size() >= 4)
                transparentIndex = (extension[0] & 1) != 0 ? extension[3] : -1;
            continue;
        }

        if (introducer != ',')
            continue;

        if (! in.has (9))
            return {};
        in.skip (4);
        const int width = in.little16();
        const int height = in.little16();
        const auto frameFlags = in.byte();

        if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
            return {};

        const auto localPalette = readPalette (in, frameFlags);
        const auto& palette = localPalette.empty() ? globalPalette : localPalette;
        const int minCodeSize = in.byte();
        if (minCodeSize < 1 || minCodeSize > 11)
            return {};

        std::vector<juce::uint8> codes;
        in.readSubBlocks (&codes);  // a frame cut short keeps what it has

        const auto pixelCount = (std::size_t) width * (std::size_t) height;
        std::vector<juce::uint8> indices;
        indices.reserve (pixelCount);
        if (decodeLzw (codes, minCodeSize, indices, pixelCount, shouldAbandon) != Lzw::decoded || indices.empty())
            return {};

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const bool interlaced = (frameFlags & 0x40) != 0;

        for (std::size_t i = 0; i < indices.size(); ++i)
        {
            if (i % (std::size_t) width == 0 && shouldAbandon != nullptr && shouldAbandon())
                return {};

            const int line = (int) (i / (std::size_t) width);
            const int x = (int) (i % (std::size_t) width);
            const int y = interlaced ? interlacedRow (line, height) : line;
            const int index = indices[i];

            if (y < 0 || y >= height || index == transparentIndex || index >= (int) palette.size())
                continue;

            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = palette[(size_t) index];
        }

        return image;
    }

    return {};
}
