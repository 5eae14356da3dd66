#include "web/WebPPrefixGroupCounter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
    // VP8L's limits and alphabets.
    constexpr int maxSide = 16384;
    constexpr int maxCodeLength = 15;
    constexpr int maxCacheBits = 11;
    constexpr int literalCodes = 256, lengthCodes = 24, distanceCodes = 40;

    // Bits in VP8L's order (least significant first). Reading past the end yields zeros and
    // marks the reader, as libwebp's reader does.
    class BitReader
    {
    public:
        BitReader (const std::uint8_t* bytes, std::size_t length) : data (bytes), size (length) {}

        std::uint32_t read (int count)  // count <= 24
        {
            if (count == 0 || pastTheEnd)
                return 0;

            if (position + (std::uint64_t) count > (std::uint64_t) size * 8)
            {
                pastTheEnd = true;
                return 0;
            }

            const auto first = (std::size_t) (position >> 3);
            std::uint64_t window = 0;
            for (std::size_t i = 0; i < 4 && first + i < size; ++i)
                window |= (std::uint64_t) data[first + i] << (8 * i);

            const auto shift = (int) (position & 7);
            position += (std::uint64_t) count;
            return (std::uint32_t) ((window >> shift) & ((1u << count) - 1));
        }

        std::uint64_t bitsRead() const { return position; }

        bool pastTheEnd = false;

    private:
        const std::uint8_t* data;
        std::size_t size;
        std::uint64_t position = 0;
    };

    // Asks whether to give up once every checkInterval steps of a long loop.
    class AbandonPoll
    {
    public:
        explicit AbandonPoll (const std::function<bool()>& check) : shouldAbandon (check) {}

        bool step() { return ++steps % checkInterval == 0 && shouldAbandon != nullptr && shouldAbandon(); }

    private:
        static constexpr std::uint32_t checkInterval = 1 << 16;
        const std::function<bool()>& shouldAbandon;
        std::uint32_t steps = 0;
    };

    // A canonical prefix code, decoded bit by bit.
    class PrefixCode
    {
    public:
        // From per-symbol code lengths, with libwebp's rules: no symbol at all is invalid;
        // exactly one symbol is read with no bits; otherwise the lengths must make a
        // complete code.
        bool build (const std::vector<std::uint8_t>& lengths)
        {
            counts.fill (0);
            sorted.clear();
            single = -1;

            int used = 0;
            for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
            {
                if (lengths[symbol] == 0)
                    continue;
                ++counts[lengths[symbol]];
                ++used;
                single = (int) symbol;
            }

            if (used == 0)
                return false;
            if (used == 1)
                return true;

            single = -1;
            int open = 1;
            for (int length = 1; length <= maxCodeLength; ++length)
            {
                open = 2 * open - counts[(std::size_t) length];
                if (open < 0)
                    return false;
            }
            if (open != 0)
                return false;

            for (int length = 1; length <= maxCodeLength; ++length)
                for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
                    if (lengths[symbol] == length)
                        sorted.push_back ((std::uint16_t) symbol);
            return true;
        }

        int read (BitReader& bits) const
        {
            if (single >= 0)
                return single;

            int code = 0, first = 0, index = 0;
            for (int length = 1; length <= maxCodeLength; ++length)
            {
                code |= (int) bits.read (1);
                const int count = counts[(std::size_t) length];
                if (code - first < count)
                    return sorted[(std::size_t) (index + code - first)];
                index += count;
                first = (first + count) << 1;
                code <<= 1;
            }
            return 0;  // only past the end of the data (a complete code always ends)
        }

    private:
        std::array<int, maxCodeLength + 1> counts {};
        std::vector<std::uint16_t> sorted;
        int single = -1;
    };

    bool readPrefixCode (BitReader& bits, int alphabetSize, PrefixCode& code)
    {
        std::vector<std::uint8_t> lengths ((std::size_t) alphabetSize, 0);

        if (bits.read (1) != 0)
        {
            // One or two symbols given directly; libwebp ignores one beyond the alphabet.
            const int symbols = (int) bits.read (1) + 1;
            const int first = (int) bits.read (bits.read (1) == 0 ? 1 : 8);
            if (first < alphabetSize)
                lengths[(std::size_t) first] = 1;
            if (symbols == 2)
            {
                const int second = (int) bits.read (8);
                if (second < alphabetSize)
                    lengths[(std::size_t) second] = 1;
            }
        }
        else
        {
            // The code lengths, themselves coded with a prefix code.
            static constexpr int order[] = { 17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
            std::vector<std::uint8_t> lengthCodeLengths (std::size(order), 0);
            const int given = (int) bits.read (4) + 4;
            for (int i = 0; i < given; ++i)
                lengthCodeLengths[(std::size_t) order[i]] = (std::uint8_t) bits.read (3);

            PrefixCode lengthCode;
            if (! lengthCode.build (lengthCodeLengths))
                return false;

            int lengthsToRead = alphabetSize;
            if (bits.read (1) != 0)
            {
                const int countBits = 2 + 2 * (int) bits.read (3);
                lengthsToRead = 2 + (int) bits.read (countBits);
                if (lengthsToRead > alphabetSize)
                    return false;
            }

            int previous = 8;
            for (int symbol = 0; symbol < alphabetSize && lengthsToRead-- > 0 && ! bits.pastTheEnd;)
            {
                const int value = lengthCode.read (bits);
                if (value < 16)
                {
                    lengths[(std::size_t) symbol++] = (std::uint8_t) value;
                    if (value != 0)
                        previous = value;
                    continue;
                }

                // 16 repeats the previous length 3 to 6 times, 17 and 18 give runs of zeros.
                static constexpr int extraBits[] = { 2, 3, 7 }, shortest[] = { 3, 3, 11 };
                const int repeat = (int) bits.read (extraBits[value - 16]) + shortest[value - 16];
                if (symbol + repeat > alphabetSize)
                    return false;
                std::fill_n (lengths.begin() + symbol, repeat, (std::uint8_t) (value == 16 ? previous : 0));
                symbol += repeat;
            }
        }

        return ! bits.pastTheEnd && code.build (lengths);
    }

    std::uint32_t readCopyValue (int symbol, BitReader& bits)
    {
        if (symbol < 4)
            return (std::uint32_t) symbol + 1;
        const int extra = (symbol - 2) >> 1;
        return ((2u + (std::uint32_t) (symbol & 1)) << extra) + bits.read (extra) + 1;
    }

    int subSample (int size, int bits)
    {
        return (size + (1 << bits) - 1) >> bits;
    }

    // Reads an entropy-coded image that has one group of codes (a transform's data or the
    // entropy image), keeping the largest group number (red << 8 | green) of its literals.
    //
    // The work is bounded by the bits read, not by the pixels: a step that reads no bits at
    // all (every code it uses has one symbol) repeats itself unchanged up to the end of the
    // image, so it is settled at once instead of being taken again for each pixel.
    bool readSubImage (BitReader& bits, AbandonPoll& poll, int width, int height, int& largestLiteralGroup)
    {
        int cacheBits = 0;
        if (bits.read (1) != 0)
        {
            cacheBits = (int) bits.read (4);
            if (cacheBits < 1 || cacheBits > maxCacheBits)
                return false;
        }

        PrefixCode green, red, blue, alpha, distance;
        if (! readPrefixCode (bits, literalCodes + lengthCodes + (cacheBits > 0 ? 1 << cacheBits : 0), green)
            || ! readPrefixCode (bits, literalCodes, red) || ! readPrefixCode (bits, literalCodes, blue)
            || ! readPrefixCode (bits, literalCodes, alpha) || ! readPrefixCode (bits, distanceCodes, distance))
            return false;

        const auto pixels = (std::uint64_t) width * (std::uint64_t) height;
        for (std::uint64_t at = 0; at < pixels && ! bits.pastTheEnd;)
        {
            if (poll.step())
                return false;

            const auto bitsBefore = bits.bitsRead();
            const int symbol = green.read (bits);
            std::uint64_t advance = 1;

            if (symbol < literalCodes)
            {
                const int r = red.read (bits);
                blue.read (bits);
                alpha.read (bits);
                largestLiteralGroup = std::max (largestLiteralGroup, (r << 8) | symbol);
            }
            else if (symbol < literalCodes + lengthCodes)
            {
                // A copy of earlier pixels: only how many, and the bits its distance takes.
                advance = readCopyValue (symbol - literalCodes, bits);
                readCopyValue (distance.read (bits), bits);
                if (advance > pixels - at)
                    return false;
            }
            // else a colour-cache hit: one pixel

            at += advance;

            if (bits.bitsRead() == bitsBefore)
            {
                // The same step again for every pixel left; libwebp refuses a copy that
                // runs past the end.
                if ((pixels - at) % advance != 0)
                    return false;
                at = pixels;
            }
        }

        return ! bits.pastTheEnd;
    }

    // Reads an image stream (a lossless image after its header, or a lossless alpha plane)
    // as far as its prefix-code groups: the number of groups libwebp reads next, at most.
    int readGroups (BitReader& bits, AbandonPoll& poll, int width, int height)
    {
        if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
            return -1;

        int ignored = 0;
        int codedWidth = width;
        unsigned transformsSeen = 0;

        while (bits.read (1) != 0 && ! bits.pastTheEnd)
        {
            const auto type = bits.read (2);
            if ((transformsSeen & (1u << type)) != 0)
                return -1;
            transformsSeen |= 1u << type;

            if (type == 0 || type == 1)  // predictor, cross-colour: a sub-image per tile
            {
                const int tileBits = (int) bits.read (3) + 2;
                if (! readSubImage (bits, poll, subSample (codedWidth, tileBits), subSample (height, tileBits), ignored))
                    return -1;
            }
            else if (type == 3)  // colour indexing: a palette, pixels bundled when it is small
            {
                const int colours = (int) bits.read (8) + 1;
                const int bundleBits = colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3;
                if (! readSubImage (bits, poll, colours, 1, ignored))
                    return -1;
                codedWidth = subSample (codedWidth, bundleBits);
            }
        }

        if (bits.read (1) != 0)
        {
            const int cacheBits = (int) bits.read (4);
            if (cacheBits < 1 || cacheBits > maxCacheBits)
                return -1;
        }

        if (bits.read (1) == 0)
            return bits.pastTheEnd ? -1 : 1;

        const int tileBits = (int) bits.read (3) + 2;
        int largestGroup = 0;
        if (! readSubImage (bits, poll, subSample (codedWidth, tileBits), subSample (height, tileBits), largestGroup))
            return -1;
        return largestGroup + 1;
    }

    std::uint32_t littleEndian (const std::uint8_t* p, int bytes)
    {
        std::uint32_t value = 0;
        for (int i = bytes; --i >= 0;)
            value = (value << 8) | p[i];
        return value;
    }
}

int WebPPrefixGroupCounter::readMostGroups (const void* data, std::size_t size, const std::function<bool()>& shouldAbandon)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (data == nullptr || size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WEBP", 4) != 0)
        return 0;

    AbandonPoll poll (shouldAbandon);
    const auto chunkAt = [bytes, size] (std::size_t pos)
    {
        struct Chunk { const std::uint8_t* tag; const std::uint8_t* payload; std::size_t length, available; };
        const auto length = (std::size_t) littleEndian (bytes + pos + 4, 4);
        return Chunk { bytes + pos, bytes + pos + 8, length, std::min (length, size - pos - 8) };
    };
    const auto is = [] (const std::uint8_t* tag, const char* name) { return std::memcmp (tag, name, 4) == 0; };

    const auto readLossless = [&poll] (const std::uint8_t* payload, std::size_t available)
    {
        BitReader bits (payload, available);
        const bool signature = bits.read (8) == 0x2f;
        const int width = (int) bits.read (14) + 1;
        const int height = (int) bits.read (14) + 1;
        bits.read (1);  // alpha used
        const bool version0 = bits.read (3) == 0;
        return signature && version0 && ! bits.pastTheEnd ? readGroups (bits, poll, width, height) : -1;
    };

    if (size - 12 < 8)
        return 0;

    // libwebp decodes one image: a lossless one (VP8L) right after the RIFF header, or the
    // image chunk after the canvas (VP8X) and the chunks between, with the alpha plane of the
    // last alpha chunk (ALPH) among these when the image is lossy (VP8); any other alpha
    // chunk is skipped unread.
    const auto first = chunkAt (12);
    if (is (first.tag, "VP8L"))
        return readLossless (first.payload, first.available);
    if (! is (first.tag, "VP8X") || first.length != 10 || first.available < 10)
        return 0;

    const int canvasWidth = 1 + (int) littleEndian (first.payload + 4, 3);
    const int canvasHeight = 1 + (int) littleEndian (first.payload + 7, 3);
    const std::uint8_t* alphaPlane = nullptr;
    std::size_t alphaBytes = 0;

    for (std::size_t pos = 12 + 8 + 10; size - pos >= 8;)
    {
        if (poll.step())
            return -1;

        const auto chunk = chunkAt (pos);

        if (is (chunk.tag, "VP8L"))
            return readLossless (chunk.payload, chunk.available);

        if (is (chunk.tag, "VP8 "))
        {
            if (alphaPlane == nullptr || alphaBytes < 1 || (alphaPlane[0] & 3) != 1)  // none, or not lossless
                return 0;
            BitReader bits (alphaPlane + 1, alphaBytes - 1);
            return readGroups (bits, poll, canvasWidth, canvasHeight);
        }

        if (chunk.available < chunk.length)
            break;  // cut short before the image: libwebp decodes nothing

        if (is (chunk.tag, "ALPH"))
        {
            alphaPlane = chunk.payload;
            alphaBytes = chunk.length;
        }

        pos += 8 + chunk.length + (chunk.length & 1);
        if (pos > size)
            break;
    }

    return 0;
}
