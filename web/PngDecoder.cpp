#include "web/PngDecoder.h"
#include "web/PremultiplyRows.h"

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

    // What libpng reads from: the data in memory, and the question whether to give up,
    // asked before every read. libpng reads a chunk's header, its data (skipped chunks and
    // image data in pieces of a few kilobytes) and its CRC separately, so the question
    // comes often.
    struct Source
    {
        const juce::uint8* data;
        std::size_t size;
        std::size_t position;
        const std::function<bool()>& shouldAbandon;
    };

    [[noreturn]] void leaveOnError (png_structp png, png_const_charp)
    {
        png_longjmp (png, 1);
    }

    void ignoreWarning (png_structp, png_const_charp) {}

    void readFromSource (png_structp png, png_bytep destination, png_size_t wanted)
    {
        auto& source = *static_cast<Source*> (png_get_io_ptr (png));

        if (source.shouldAbandon != nullptr && source.shouldAbandon())
            png_error (png, "abandoned");
        if (wanted > source.size - source.position)
            png_error (png, "cut short");

        std::memcpy (destination, source.data + source.position, wanted);
        source.position += wanted;
    }

    // The functions below are left by a long jump on any error (libpng's, a read that is
    // cut short or asked to give up), so nothing in them, or in what they call, has a
    // destructor to run, and nothing they change is used after the jump.

    // Reads the chunks up to the image data and asks for the pixels as JUCE keeps them: 8-bit
    // ARGB in memory order. Every ancillary chunk but transparency (tRNS) is skipped unread:
    // none changes how the image is drawn here, and the compressed ones (text, colour
    // profiles) would each be inflated, however many a file carries. The number of passes
    // (7 when interlaced), or 0 when the header is refused.
    int readHeader (png_structp png, png_infop info, int maxSide)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return 0;

        png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_user_limits (png, (png_uint_32) maxSide, (png_uint_32) maxSide);
        png_read_info (png, info);

        const auto colourType = png_get_color_type (png, info);
        png_set_strip_16 (png);
        png_set_expand (png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);  // where there is none yet
       #if JUCE_LITTLE_ENDIAN
        png_set_bgr (png);         // B, G, R, A
       #else
        png_set_swap_alpha (png);  // A, R, G, B
       #endif
        const int passes = png_set_interlace_handling (png);
        png_read_update_info (png, info);

        if (png_get_rowbytes (png, info) != (png_size_t) png_get_image_width (png, info) * 4)
            return 0;
        return passes;
    }

    void readAllRows (png_structp png, juce::Image::BitmapData& pixels, int passes)
    {
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < pixels.height; ++y)
                png_read_row (png, pixels.getLinePointer (y), nullptr);
    }

    bool readRows (png_structp png, juce::Image::BitmapData& pixels, int passes)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        readAllRows (png, pixels, passes);
        return true;
    }
}

juce::Image PngDecoder::decode (const void* data, std::size_t size, int maxSide, const std::function<bool()>& shouldAbandon)
{
    const auto abandoned = [&shouldAbandon] { return shouldAbandon != nullptr && shouldAbandon(); };

    if (data == nullptr)
        return {};

    Source source { static_cast<const juce::uint8*> (data), size, 0, shouldAbandon };

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    const auto destroy = [&png, &info] { png_destroy_read_struct (&png, &info, nullptr); };

    if (info == nullptr)
    {
        destroy();
        return {};
    }

    png_set_read_fn (png, &source, readFromSource);

    const int passes = readHeader (png, info, maxSide);
    const auto width = (int) png_get_image_width (png, info);
    const auto height = (int) png_get_image_height (png, info);

    if (passes <= 0 || width <= 0 || height <= 0 || width > maxSide || height > maxSide
        || ! imageDataFitsTheImage (static_cast<const juce::uint8*> (data), size, shouldAbandon)
        || abandoned())
    {
        destroy();
        return {};
    }

    juce::Image image (juce::Image::ARGB, width, height, false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const bool read = pixels.pixelStride == 4 && readRows (png, pixels, passes);
        destroy();

        if (! read)
            return {};

        if (! premultiplyRows (pixels, abandoned))
            return {};
    }

    return image;
}
