#include "web/PngDecoder.h"

#include "platform/InterruptibleMemoryFile.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    juce::uint32 bigEndian32 (const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
    }

    // The bytes of the filtered image data, which is what the image data must inflate to:
    // each row of each interlace pass is one filter byte and its packed pixels. Zero when
    // the header is not one libpng accepts anyway.
    juce::uint64 rawImageBytes (juce::uint32 width, juce::uint32 height, int bitDepth, int colourType, int interlace)
    {
        int channels = 0;
        switch (colourType)
        {
            case 0: channels = 1; break;  // grey
            case 2: channels = 3; break;  // RGB
            case 3: channels = 1; break;  // palette
            case 4: channels = 2; break;  // grey and alpha
            case 6: channels = 4; break;  // RGBA
            default: return 0;
        }

        if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
            return 0;

        const auto bitsPerPixel = (juce::uint64) (channels * bitDepth);
        const auto passBytes = [bitsPerPixel] (juce::uint64 w, juce::uint64 h)
        {
            return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
        };

        if (interlace == 0)
            return passBytes (width, height);

        // Adam7: each pass's first column and row, and its steps.
        const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                   { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        juce::uint64 total = 0;
        for (const auto& p : passes)
        {
            const auto w = width > (juce::uint32) p[0] ? (width - (juce::uint32) p[0] + (juce::uint32) p[2] - 1) / (juce::uint32) p[2] : 0;
            const auto h = height > (juce::uint32) p[1] ? (height - (juce::uint32) p[1] + (juce::uint32) p[3] - 1) / (juce::uint32) p[3] : 0;
            total += passBytes (w, h);
        }
        return total;
    }

    // Inflates the image data (the IDAT chunks, in order) as libpng will, into a scratch
    // buffer, until the stream ends, fails or runs out; false as soon as it has produced
    // more than the raw image size (or when asked to stop). libpng reads the same bytes
    // with the same inflater, so it never produces more than this did. Anything else wrong
    // with the file is left to libpng to find.
    bool imageDataFitsTheImage (const juce::uint8* bytes, std::size_t size, const std::function<bool()>& shouldAbandon)
    {
        constexpr std::size_t signatureBytes = 8, ihdrEnd = 8 + 8 + 13;
        if (size < ihdrEnd || std::memcmp (bytes + 12, "IHDR", 4) != 0)
            return false;  // libpng would refuse it too

        const auto budget = rawImageBytes (bigEndian32 (bytes + 16), bigEndian32 (bytes + 20),
                                           bytes[24], bytes[25], bytes[28]);
        if (budget == 0)
            return false;

        z_stream z {};
        if (inflateInit (&z) != Z_OK)
            return false;

        constexpr std::size_t scratchBytes = 64 * 1024;
        std::vector<Bytef> scratch (scratchBytes);
        juce::uint64 inflated = 0;
        bool readingImageData = false;
        bool fits = true;
        std::size_t pos = signatureBytes;

        while (pos + 8 <= size)
        {
            const auto length = (std::size_t) bigEndian32 (bytes + pos);
            const bool isImageData = std::memcmp (bytes + pos + 4, "IDAT", 4) == 0;

            // libpng takes the image data from consecutive IDAT chunks only.
            if (! isImageData && readingImageData)
                break;

            pos += 8;
            const auto available = std::min (length, size - pos);

            if (isImageData)
            {
                readingImageData = true;
                z.next_in = const_cast<Bytef*> (bytes + pos);
                z.avail_in = (uInt) available;

                int status = Z_OK;
                while (fits && z.avail_in > 0 && status == Z_OK)
                {
                    z.next_out = scratch.data();
                    z.avail_out = (uInt) scratch.size();
                    status = inflate (&z, Z_NO_FLUSH);
                    inflated += scratch.size() - z.avail_out;
                    fits = inflated <= budget && ! (shouldAbandon != nullptr && shouldAbandon());
                }

                if (! fits || status != Z_OK)  // beyond the budget, the stream's end, or an error libpng meets too
                    break;
            }

            if (available < length)
                break;
            pos += length + 4;  // data and CRC
        }

        inflateEnd (&z);
        return fits;
    }
}

juce::Image PngDecoder::decode (const void* data, std::size_t size, int maxSide, const std::function<bool()>& shouldAbandon)
{
    const auto abandoned = [&shouldAbandon] { return shouldAbandon != nullptr && shouldAbandon(); };

    if (data == nullptr)
        return {};

    // libpng reads through this stream, so it gives up at its next read once asked to.
    InterruptibleMemoryFile file (data, size, shouldAbandon);

    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    const auto began = file.get() != nullptr ? png_image_begin_read_from_stdio (&png, file.get())
                                             : png_image_begin_read_from_memory (&png, data, size);
    if (began == 0)
        return {};

    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide
        || ! imageDataFitsTheImage (static_cast<const juce::uint8*> (data), size, shouldAbandon)
        || abandoned())
    {
        png_image_free (&png);
        return {};
    }

    // JUCE's ARGB pixels lie in memory as B, G, R, A on little-endian machines.
   #if JUCE_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA;
   #else
    png.format = PNG_FORMAT_ARGB;
   #endif

    juce::Image image (juce::Image::ARGB, (int) png.width, (int) png.height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (pixels.pixelStride != 4
        || png_image_finish_read (&png, nullptr, pixels.data, (png_int_32) pixels.lineStride, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    for (int y = 0; y < image.getHeight(); ++y)
    {
        if (abandoned())
            return {};

        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < image.getWidth(); ++x)
            line[x].premultiply();
    }

    return image;
}
