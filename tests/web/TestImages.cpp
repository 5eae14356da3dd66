#include "TestImages.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace
{
    const juce::Colour gifPalette[] = { juce::Colours::black, juce::Colours::white,
                                        juce::Colour (0xffff0000), juce::Colour (0xff0000ff) };

    // LSB-first bit packer for GIF's LZW codes.
    struct BitWriter
    {
        juce::MemoryOutputStream bytes;
        juce::uint32 accumulator = 0;
        int bits = 0;

        void write (int code, int width)
        {
            accumulator |= (juce::uint32) code << bits;
            bits += width;
            while (bits >= 8)
            {
                bytes.writeByte ((char) (accumulator & 0xff));
                accumulator >>= 8;
                bits -= 8;
            }
        }

        void flush()
        {
            if (bits > 0)
                bytes.writeByte ((char) (accumulator & 0xff));
            accumulator = 0;
            bits = 0;
        }
    };

    void writeLittle16 (juce::MemoryOutputStream& out, int v)
    {
        out.writeByte ((char) (v & 0xff));
        out.writeByte ((char) ((v >> 8) & 0xff));
    }

    void writeBig32 (juce::MemoryOutputStream& out, juce::uint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.writeByte ((char) ((v >> shift) & 0xff));
    }

    // LZW over the four palette colours: minimum code size 2, so 3-bit codes with clear
    // code 4 and end code 5.
    constexpr int gifMinCodeSize = 2, gifClearCode = 4, gifEndCode = 5, gifCodeWidth = 3;

    // A width x height screen with the four-colour global palette, and the descriptor of one
    // frame that covers it, up to where its LZW data begins.
    void writeGifStart (juce::MemoryOutputStream& out, int width, int height)
    {
        out.write ("GIF89a", 6);
        writeLittle16 (out, width);
        writeLittle16 (out, height);
        out.writeByte ((char) 0x81);  // global palette of 4 entries
        out.writeByte (0);
        out.writeByte (0);
        for (const auto& colour : gifPalette)
        {
            out.writeByte ((char) colour.getRed());
            out.writeByte ((char) colour.getGreen());
            out.writeByte ((char) colour.getBlue());
        }

        out.writeByte (',');
        writeLittle16 (out, 0);
        writeLittle16 (out, 0);
        writeLittle16 (out, width);
        writeLittle16 (out, height);
        out.writeByte (0);
        out.writeByte ((char) gifMinCodeSize);
    }

    // The frame's LZW data in sub-blocks of up to 255 bytes, then the end of the file.
    void writeGifEnd (juce::MemoryOutputStream& out, const juce::MemoryOutputStream& data)
    {
        for (size_t pos = 0; pos < data.getDataSize(); pos += 255)
        {
            const auto n = std::min<size_t> (255, data.getDataSize() - pos);
            out.writeByte ((char) n);
            out.write (static_cast<const char*> (data.getData()) + pos, n);
        }
        out.writeByte (0);
        out.writeByte (';');
    }
}

juce::Image TestImages::makePicture (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, gifPalette[(x / 4 + y / 4) % 4]);
    return image;
}

juce::MemoryBlock TestImages::encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::encodePngAs (const juce::Image& picture, int colourType, int bitDepth, bool interlaced)
{
    // Test data only: libpng's default error handler ends the process through abort, which
    // is the right outcome for a broken encoder in a test.
    juce::MemoryOutputStream out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    png_set_write_fn (png, &out,
                      [] (png_structp p, png_bytep data, png_size_t size)
                      { static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (p))->write (data, size); },
                      nullptr);

    const int width = picture.getWidth(), height = picture.getHeight();
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth, colourType,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    // A palette of the picture's colours in the order met, alpha in a tRNS chunk.
    std::vector<juce::Colour> palette;
    const auto indexOf = [&palette] (juce::Colour c)
    {
        const auto found = std::find (palette.begin(), palette.end(), c);
        return (int) (found - palette.begin());
    };
    if (colourType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (indexOf (picture.getPixelAt (x, y)) == (int) palette.size())
                    palette.push_back (picture.getPixelAt (x, y));

        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        for (const auto& c : palette)
        {
            colours.push_back ({ c.getRed(), c.getGreen(), c.getBlue() });
            alphas.push_back (c.getAlpha());
        }
        png_set_PLTE (png, info, colours.data(), (int) colours.size());
        png_set_tRNS (png, info, alphas.data(), (int) alphas.size(), nullptr);
    }
    else if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
    {
        // Fully transparent pixels (black once written) through a transparent colour.
        bool anyTransparent = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                anyTransparent = anyTransparent || picture.getPixelAt (x, y).getAlpha() == 0;

        png_color_16 black {};
        if (anyTransparent)
            png_set_tRNS (png, info, nullptr, 0, &black);
    }
    png_write_info (png, info);

    // Each sample as bitDepth bits, most significant first; a 16-bit sample is v * 257, so
    // its high byte is v.
    const auto writeRow = [&] (int y, std::vector<png_byte>& row)
    {
        std::fill (row.begin(), row.end(), 0);
        size_t bit = 0;
        const auto put = [&] (int v)
        {
            const int sample = bitDepth == 16 ? v * 257 : v >> (8 - bitDepth);
            for (int b = bitDepth; --b >= 0; ++bit)
                if (((sample >> b) & 1) != 0)
                    row[bit / 8] = (png_byte) (row[bit / 8] | (0x80 >> (bit % 8)));
        };

        for (int x = 0; x < width; ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            switch (colourType)
            {
                case PNG_COLOR_TYPE_PALETTE:    put (indexOf (c) << (8 - bitDepth)); break;
                case PNG_COLOR_TYPE_GRAY:       put (c.getGreen()); break;
                case PNG_COLOR_TYPE_GRAY_ALPHA: put (c.getGreen()); put (c.getAlpha()); break;
                case PNG_COLOR_TYPE_RGB:        put (c.getRed()); put (c.getGreen()); put (c.getBlue()); break;
                default:                        put (c.getRed()); put (c.getGreen()); put (c.getBlue()); put (c.getAlpha()); break;
            }
        }
    };

    std::vector<std::vector<png_byte>> rows ((size_t) height, std::vector<png_byte> (png_get_rowbytes (png, info)));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y)
    {
        writeRow (y, rows[(size_t) y]);
        rowPointers.push_back (rows[(size_t) y].data());
    }
    png_write_image (png, rowPointers.data());  // every interlace pass
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::encodeJpeg (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    jpeg.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::encodeGif (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    writeGifStart (out, image.getWidth(), image.getHeight());

    // Uncompressed LZW: a clear code after every two pixels keeps the code width at 3 bits.
    BitWriter codes;
    int written = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (written % 2 == 0)
                codes.write (gifClearCode, gifCodeWidth);

            int index = 0;
            for (int i = 0; i < 4; ++i)
                if (image.getPixelAt (x, y) == gifPalette[i])
                    index = i;
            codes.write (index, gifCodeWidth);
            ++written;
        }
    codes.write (gifEndCode, gifCodeWidth);
    codes.flush();

    writeGifEnd (out, codes.bytes);
    return out.getMemoryBlock();
}

namespace
{
    juce::HeapBlock<uint8_t> toRgba (const juce::Image& image)
    {
        const int w = image.getWidth(), h = image.getHeight();
        juce::HeapBlock<uint8_t> rgba ((size_t) (w * h * 4));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                auto* p = rgba.get() + (y * w + x) * 4;
                p[0] = c.getRed(); p[1] = c.getGreen(); p[2] = c.getBlue(); p[3] = c.getAlpha();
            }
        return rgba;
    }

    juce::MemoryBlock encodeWebPWith (const juce::Image& image, const WebPConfig& config)
    {
        const auto rgba = toRgba (image);
        WebPPicture webp;
        WebPPictureInit (&webp);
        webp.use_argb = config.lossless;
        webp.width = image.getWidth();
        webp.height = image.getHeight();
        WebPPictureImportRGBA (&webp, rgba.get(), image.getWidth() * 4);

        WebPMemoryWriter writer;
        WebPMemoryWriterInit (&writer);
        webp.writer = WebPMemoryWrite;
        webp.custom_ptr = &writer;
        WebPEncode (&config, &webp);

        juce::MemoryBlock block (writer.mem, writer.size);
        WebPMemoryWriterClear (&writer);
        WebPPictureFree (&webp);
        return block;
    }
}

juce::MemoryBlock TestImages::encodeWebP (const juce::Image& image)
{
    // The fastest method: the big test pictures take seconds otherwise.
    return encodeWebPLossless (image, 0);
}

juce::MemoryBlock TestImages::encodeWebPLossless (const juce::Image& image, int preset)
{
    WebPConfig config;
    WebPConfigInit (&config);
    WebPConfigLosslessPreset (&config, preset);
    return encodeWebPWith (image, config);
}

juce::MemoryBlock TestImages::encodeWebPLossy (const juce::Image& image)
{
    WebPConfig config;
    WebPConfigInit (&config);
    config.quality = 90.0f;
    return encodeWebPWith (image, config);
}

juce::MemoryBlock TestImages::pngHeaderDeclaring (juce::uint32 width, juce::uint32 height)
{
    juce::MemoryOutputStream out;
    out.write ("\x89PNG\r\n\x1a\n", 8);
    writeBig32 (out, 13);
    out.write ("IHDR", 4);
    writeBig32 (out, width);
    writeBig32 (out, height);
    out.write ("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    writeBig32 (out, 0);                    // CRC, not checked before the size test
    out.writeRepeatedByte (0, 64);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::gifHeaderDeclaring (int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    juce::MemoryOutputStream out;
    out.write ("GIF89a", 6);
    writeLittle16 (out, screenWidth);
    writeLittle16 (out, screenHeight);
    out.write ("\x00\x00\x00", 3);              // no global palette
    out.write ("!\xf9\x04\x00\x00\x00\x00\x00", 8);  // a graphic control extension first
    out.writeByte (',');
    writeLittle16 (out, 0);
    writeLittle16 (out, 0);
    writeLittle16 (out, frameWidth);
    writeLittle16 (out, frameHeight);
    out.writeByte (0);
    out.writeRepeatedByte (0, 32);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::jpegHeaderDeclaring (int width, int height)
{
    juce::MemoryOutputStream out;
    out.write ("\xff\xd8", 2);
    out.write ("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);  // APP0
    out.write ("\xff\xc0\x00\x11\x08", 5);  // baseline frame, 8-bit
    out.writeByte ((char) (height >> 8)); out.writeByte ((char) (height & 0xff));
    out.writeByte ((char) (width >> 8));  out.writeByte ((char) (width & 0xff));
    out.write ("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    out.writeRepeatedByte (0, 32);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::webpHeaderDeclaring (int width, int height)
{
    // A real lossless file whose VP8L header is rewritten: after the signature byte 0x2f at
    // offset 20 come 14 bits of width - 1 and 14 bits of height - 1 (up to 16384 each).
    auto file = encodeWebP (makePicture (8, 8));
    auto* bytes = static_cast<juce::uint8*> (file.getData());
    jassert (bytes[20] == 0x2f);

    juce::uint32 bits = (juce::uint32) bytes[21] | ((juce::uint32) bytes[22] << 8)
                        | ((juce::uint32) bytes[23] << 16) | ((juce::uint32) bytes[24] << 24);
    bits &= ~((1u << 28) - 1);
    bits |= (juce::uint32) (width - 1) & 0x3fff;
    bits |= ((juce::uint32) (height - 1) & 0x3fff) << 14;

    for (int i = 0; i < 4; ++i)
        bytes[21 + i] = (juce::uint8) ((bits >> (8 * i)) & 0xff);
    return file;
}

//==============================================================================
// Decoding bombs

juce::MemoryBlock TestImages::encodeProgressiveJpeg (const juce::Image& image)
{
    // Test data only: libjpeg's default error handler ends the process, which is the right
    // outcome for a broken encoder in a test.
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&info, &buffer, &size);

    info.image_width = (JDIMENSION) image.getWidth();
    info.image_height = (JDIMENSION) image.getHeight();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, 90, TRUE);
    jpeg_simple_progression (&info);
    jpeg_start_compress (&info, TRUE);

    std::vector<JSAMPLE> row ((size_t) image.getWidth() * 3);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            row[(size_t) x * 3] = c.getRed();
            row[(size_t) x * 3 + 1] = c.getGreen();
            row[(size_t) x * 3 + 2] = c.getBlue();
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&info, rows, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);

    juce::MemoryBlock block (buffer, size);
    std::free (buffer);
    return block;
}

juce::MemoryBlock TestImages::jpegWithEmptyScans (const juce::MemoryBlock& progressiveJpeg, int extraScans)
{
    // Start of scan, length 8, one component (id 1, tables 0/0), spectral band 1..63,
    // approximation 0/0; no entropy-coded data follows, only the next marker.
    static const char emptyScan[] = "\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00";
    const auto bodySize = progressiveJpeg.getSize() - 2;  // without the end-of-image marker

    juce::MemoryOutputStream out;
    out.write (progressiveJpeg.getData(), bodySize);
    for (int i = 0; i < extraScans; ++i)
        out.write (emptyScan, sizeof (emptyScan) - 1);
    out.write ("\xff\xd9", 2);
    return out.getMemoryBlock();
}

namespace
{
    void writePngChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
    {
        writeBig32 (out, (juce::uint32) size);
        out.write (type, 4);
        out.write (data, size);
        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);
        crc = crc32 (crc, static_cast<const Bytef*> (data), (uInt) size);
        writeBig32 (out, (juce::uint32) crc);
    }

    // Raw deflate data for blockBytes copies of fill, ending byte-aligned with the
    // compressor's history reset, so copies of it can follow one another in one stream.
    std::vector<juce::uint8> deflatedBlock (size_t blockBytes, juce::uint8 fill)
    {
        z_stream z {};
        deflateInit2 (&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::vector<juce::uint8> plain (blockBytes, fill), packed (blockBytes / 512 + 1024);
        z.next_in = plain.data();
        z.avail_in = (uInt) plain.size();
        z.next_out = packed.data();
        z.avail_out = (uInt) packed.size();
        deflate (&z, Z_FULL_FLUSH);
        packed.resize (packed.size() - z.avail_out);
        deflateEnd (&z);
        return packed;
    }
}

namespace
{
    // A zlib stream of bytes copies of fill (rounded up to whole mebibytes), at deflate's
    // best ratio of about 1:1030: blocks of one mebibyte each, deflated once and repeated, a
    // final empty fixed-code block, and the stream's Adler-32.
    std::vector<juce::uint8> zlibOfRepeatedByte (juce::int64 bytes, juce::uint8 fill)
    {
        constexpr size_t blockBytes = 1 << 20;
        const auto block = deflatedBlock (blockBytes, fill);
        const auto blocks = (bytes + (juce::int64) blockBytes - 1) / (juce::int64) blockBytes;

        // Adler-32 of n equal bytes c: a = 1 + n c, b = n + c n (n + 1) / 2 (modulo 65521).
        constexpr juce::uint64 modulus = 65521;
        const auto n = (juce::uint64) (blocks * (juce::int64) blockBytes);
        const auto halfProduct = (n % 2 == 0 ? (n / 2) % modulus * ((n + 1) % modulus)
                                             : n % modulus * (((n + 1) / 2) % modulus)) % modulus;
        const auto a = (juce::uint32) ((1 + n % modulus * fill) % modulus);
        const auto b = (juce::uint32) ((n % modulus + fill * halfProduct) % modulus);

        juce::MemoryOutputStream stream;
        stream.write ("\x78\xda", 2);
        for (juce::int64 i = 0; i < blocks; ++i)
            stream.write (block.data(), block.size());
        stream.write ("\x03\x00", 2);
        writeBig32 (stream, (b << 16) | a);

        const auto* data = static_cast<const juce::uint8*> (stream.getData());
        return { data, data + stream.getDataSize() };
    }

    void writePngStart (juce::MemoryOutputStream& out, int width, int height)
    {
        out.write ("\x89PNG\r\n\x1a\n", 8);

        juce::MemoryOutputStream header;
        writeBig32 (header, (juce::uint32) width);
        writeBig32 (header, (juce::uint32) height);
        header.write ("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
        writePngChunk (out, "IHDR", header.getData(), header.getDataSize());
    }

    // The image data in IDAT chunks of a mebibyte at most, and the end of the file.
    void writePngEnd (juce::MemoryOutputStream& out, const std::vector<juce::uint8>& imageData)
    {
        constexpr size_t idatBytes = 1 << 20;
        for (size_t pos = 0; pos < imageData.size(); pos += idatBytes)
            writePngChunk (out, "IDAT", imageData.data() + pos, std::min (idatBytes, imageData.size() - pos));

        writePngChunk (out, "IEND", nullptr, 0);
    }
}

juce::MemoryBlock TestImages::pngInflatingTo (int width, int height, juce::int64 inflatedBytes)
{
    juce::MemoryOutputStream out;
    writePngStart (out, width, height);
    writePngEnd (out, zlibOfRepeatedByte (inflatedBytes, 0));
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::pngWithCompressedText (int width, int height, int chunks, juce::int64 textBytes,
                                                      bool international)
{
    // The text is letters, not zeros: a reader that keeps it holds all of it.
    juce::MemoryOutputStream text;
    text.write ("Comment", 8);  // keyword and its terminator
    if (international)
        text.write ("\x01\x00\x00\x00", 4);  // compressed, deflate, no language, no translated keyword
    else
        text.writeByte (0);                 // deflate
    const auto compressed = zlibOfRepeatedByte (textBytes, 'a');
    text.write (compressed.data(), compressed.size());

    juce::MemoryOutputStream out;
    writePngStart (out, width, height);
    for (int i = 0; i < chunks; ++i)
        writePngChunk (out, international ? "iTXt" : "zTXt", text.getData(), text.getDataSize());

    // Transparent black rows: a filter byte and four zero bytes per pixel.
    const auto rows = (size_t) height * (1 + 4 * (size_t) width);
    std::vector<juce::uint8> raw (rows, 0), packed (compressBound ((uLong) rows));
    auto packedSize = (uLongf) packed.size();
    compress (packed.data(), &packedSize, raw.data(), (uLong) raw.size());
    packed.resize (packedSize);

    writePngEnd (out, packed);
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::gifOfClearCodes (int width, int height, int dataBytes)
{
    juce::MemoryOutputStream out;
    writeGifStart (out, width, height);

    // Eight clear codes fill three bytes.
    BitWriter codes;
    while ((int) codes.bytes.getDataSize() < dataBytes)
        codes.write (gifClearCode, gifCodeWidth);
    codes.flush();

    writeGifEnd (out, codes.bytes);
    return out.getMemoryBlock();
}

namespace
{
    void writeLittle (juce::MemoryOutputStream& out, juce::uint32 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((v >> (8 * i)) & 0xff));
    }

    void writeRiffChunk (juce::MemoryOutputStream& out, const char* tag, const void* data, size_t size)
    {
        out.write (tag, 4);
        writeLittle (out, (juce::uint32) size, 4);
        out.write (data, size);
        if ((size & 1) != 0)
            out.writeByte (0);
    }

    juce::MemoryBlock riffWebP (const juce::MemoryOutputStream& chunks)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        writeLittle (out, (juce::uint32) (4 + chunks.getDataSize()), 4);
        out.write ("WEBP", 4);
        out.write (chunks.getData(), chunks.getDataSize());
        return out.getMemoryBlock();
    }

    // A lossless WebP file of the bitstream (header included) written so far.
    juce::MemoryBlock losslessWebP (BitWriter& bits)
    {
        bits.flush();
        juce::MemoryOutputStream chunks;
        writeRiffChunk (chunks, "VP8L", bits.bytes.getData(), bits.bytes.getDataSize());
        return riffWebP (chunks);
    }

    // The image chunk of a simple (RIFF header and one chunk) WebP file.
    juce::MemoryBlock imageChunkOf (const juce::MemoryBlock& webp)
    {
        return juce::MemoryBlock (static_cast<const char*> (webp.getData()) + 12, webp.getSize() - 12);
    }

    void writeLosslessHeader (BitWriter& bits, int width, int height, bool alpha)
    {
        bits.write (0x2f, 8);
        bits.write (width - 1, 14);
        bits.write (height - 1, 14);
        bits.write (alpha ? 1 : 0, 1);
        bits.write (0, 3);  // version 0
    }

    // A prefix code of one symbol (0), read with no bits at all.
    void writeOneSymbolCode (BitWriter& bits)
    {
        bits.write (1, 1);  // simple code
        bits.write (0, 1);  // one symbol
        bits.write (0, 1);  // of one bit
        bits.write (0, 1);  // symbol 0
    }
}

juce::MemoryBlock TestImages::webpNamingPrefixGroups (int width, int height, int groups)
{
    BitWriter bits;

    // A code giving symbols 0 to 255 eight bits each (through a code-length code whose one
    // symbol is the length 8); a longer alphabet is cut at 256 lengths.
    const auto eightBitCode = [&bits] (bool longerAlphabet)
    {
        static const int lengthOrder[] = { 17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8 };
        bits.write (0, 1);
        bits.write ((int) std::size (lengthOrder) - 4, 4);
        for (const int length : lengthOrder)
            bits.write (length == 8 ? 1 : 0, 3);

        if (longerAlphabet)
        {
            bits.write (1, 1);
            bits.write (3, 3);        // the count takes 2 + 2 * 3 bits
            bits.write (256 - 2, 8);
        }
        else
        {
            bits.write (0, 1);
        }
    };

    // Canonical codes of equal length are the symbols themselves, most significant bit first.
    const auto writeSymbol = [&bits] (int symbol)
    {
        for (int bit = 7; bit >= 0; --bit)
            bits.write ((symbol >> bit) & 1, 1);
    };

    writeLosslessHeader (bits, width, height, false);
    bits.write (0, 1);  // no transform
    bits.write (0, 1);  // no colour cache
    bits.write (1, 1);  // an entropy image...
    bits.write (0, 3);  // ... with tiles of 4 x 4

    bits.write (0, 1);  // the entropy image: no colour cache; green and red carry the group
    eightBitCode (true);
    eightBitCode (false);
    for (int code = 0; code < 3; ++code)
        writeOneSymbolCode (bits);

    const int tiles = ((width + 3) / 4) * ((height + 3) / 4);
    for (int i = 0; i < tiles; ++i)
    {
        const int group = i % groups;
        writeSymbol (group & 0xff);  // green
        writeSymbol (group >> 8);    // red
    }

    for (int group = 0; group < groups; ++group)
        for (int code = 0; code < 5; ++code)
            writeOneSymbolCode (bits);

    return losslessWebP (bits);
}

juce::MemoryBlock TestImages::webpOfOneSymbolCodes (int width, int height)
{
    BitWriter bits;
    const auto oneSymbolCodes = [&bits] (int codes)
    {
        for (int i = 0; i < codes; ++i)
            writeOneSymbolCode (bits);
    };

    writeLosslessHeader (bits, width, height, true);

    for (const int transform : { 0, 1 })  // predictor, cross-colour
    {
        bits.write (1, 1);
        bits.write (transform, 2);
        bits.write (0, 3);     // tiles of 4 x 4
        bits.write (0, 1);     // the tiles' sub-image: no colour cache,
        oneSymbolCodes (5);    // every tile the same
    }
    bits.write (0, 1);   // no more transforms
    bits.write (0, 1);   // no colour cache
    bits.write (0, 1);   // no entropy image
    oneSymbolCodes (5);  // every pixel 0
    return losslessWebP (bits);
}

juce::MemoryBlock TestImages::webpWithAlphaPlanes (int width, int height, const std::vector<juce::MemoryBlock>& planes,
                                                    bool losslessImage)
{
    juce::MemoryOutputStream chunks;

    juce::MemoryOutputStream canvas;
    writeLittle (canvas, 0x10, 4);  // alpha
    writeLittle (canvas, (juce::uint32) width - 1, 3);
    writeLittle (canvas, (juce::uint32) height - 1, 3);
    writeRiffChunk (chunks, "VP8X", canvas.getData(), canvas.getDataSize());

    // An alpha plane is a lossless image stream without the lossless header (signature,
    // size, alpha and version bits: five bytes), after a byte that says it is lossless.
    constexpr size_t streamStart = 12 + 8 + 5;
    for (const auto& plane : planes)
    {
        const auto* bytes = static_cast<const juce::uint8*> (plane.getData());
        jassert (std::memcmp (bytes + 12, "VP8L", 4) == 0);
        const auto length = (size_t) bytes[16] | ((size_t) bytes[17] << 8) | ((size_t) bytes[18] << 16) | ((size_t) bytes[19] << 24);

        juce::MemoryOutputStream alpha;
        alpha.writeByte (1);  // lossless, no filter, no pre-processing
        alpha.write (bytes + streamStart, 12 + 8 + length - streamStart);
        writeRiffChunk (chunks, "ALPH", alpha.getData(), alpha.getDataSize());
    }

    const juce::Image picture (juce::Image::RGB, width, height, true);  // opaque black
    const auto image = imageChunkOf (losslessImage ? encodeWebP (picture) : encodeWebPLossy (picture));
    chunks.write (image.getData(), image.getSize());
    return riffWebP (chunks);
}
