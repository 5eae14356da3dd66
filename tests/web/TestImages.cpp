#include "TestImages.h"

#include <webp/encode.h>

#include <cstdio>
#include <jpeglib.h>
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

    // Raw deflate data for blockBytes zeros, ending byte-aligned with the compressor's
    // history reset, so copies of it can follow one another in one stream.
    std::vector<juce::uint8> deflatedZeros (size_t blockBytes)
    {
        z_stream z {};
        deflateInit2 (&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::vector<juce::uint8> zeros (blockBytes, 0), packed (blockBytes / 512 + 1024);
        z.next_in = zeros.data();
        z.avail_in = (uInt) zeros.size();
        z.next_out = packed.data();
        z.avail_out = (uInt) packed.size();
        deflate (&z, Z_FULL_FLUSH);
        packed.resize (packed.size() - z.avail_out);
        deflateEnd (&z);
        return packed;
    }
}

juce::MemoryBlock TestImages::pngInflatingTo (int width, int height, juce::int64 inflatedBytes)
{
    constexpr size_t blockBytes = 1 << 20;
    const auto block = deflatedZeros (blockBytes);
    const auto blocks = (inflatedBytes + (juce::int64) blockBytes - 1) / (juce::int64) blockBytes;
    const auto total = blocks * (juce::int64) blockBytes;

    // zlib header (best compression), the blocks, a final empty fixed-code block, and the
    // Adler-32 of that many zeros (a stays 1, b counts the bytes).
    juce::MemoryOutputStream stream;
    stream.write ("\x78\xda", 2);
    for (juce::int64 i = 0; i < blocks; ++i)
        stream.write (block.data(), block.size());
    stream.write ("\x03\x00", 2);
    writeBig32 (stream, (juce::uint32) ((total % 65521) << 16) | 1u);

    juce::MemoryOutputStream out;
    out.write ("\x89PNG\r\n\x1a\n", 8);

    juce::MemoryOutputStream header;
    writeBig32 (header, (juce::uint32) width);
    writeBig32 (header, (juce::uint32) height);
    header.write ("\x08\x06\x00\x00\x00", 5);
    writePngChunk (out, "IHDR", header.getData(), header.getDataSize());

    constexpr size_t idatBytes = 1 << 20;
    const auto* data = static_cast<const char*> (stream.getData());
    for (size_t pos = 0; pos < stream.getDataSize(); pos += idatBytes)
        writePngChunk (out, "IDAT", data + pos, std::min (idatBytes, stream.getDataSize() - pos));

    writePngChunk (out, "IEND", nullptr, 0);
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

juce::MemoryBlock TestImages::webpNamingPrefixGroups (int width, int height, int groups)
{
    BitWriter bits;

    // A prefix code of one symbol (0), read with no bits at all.
    const auto oneSymbolCode = [&bits]
    {
        bits.write (1, 1);  // simple code
        bits.write (0, 1);  // one symbol
        bits.write (0, 1);  // of one bit
        bits.write (0, 1);  // symbol 0
    };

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

    bits.write (0x2f, 8);
    bits.write (width - 1, 14);
    bits.write (height - 1, 14);
    bits.write (0, 1);  // no alpha
    bits.write (0, 3);  // version 0
    bits.write (0, 1);  // no transform
    bits.write (0, 1);  // no colour cache
    bits.write (1, 1);  // an entropy image...
    bits.write (0, 3);  // ... with tiles of 4 x 4

    bits.write (0, 1);  // the entropy image: no colour cache; green and red carry the group
    eightBitCode (true);
    eightBitCode (false);
    oneSymbolCode();
    oneSymbolCode();
    oneSymbolCode();

    const int tiles = ((width + 3) / 4) * ((height + 3) / 4);
    for (int i = 0; i < tiles; ++i)
    {
        const int group = i % groups;
        writeSymbol (group & 0xff);  // green
        writeSymbol (group >> 8);    // red
    }

    for (int group = 0; group < groups; ++group)
        for (int code = 0; code < 5; ++code)
            oneSymbolCode();
    bits.flush();

    const auto& data = bits.bytes;
    const auto length = (juce::uint32) data.getDataSize();
    const auto writeLittle32 = [] (juce::MemoryOutputStream& out, juce::uint32 v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.writeByte ((char) ((v >> shift) & 0xff));
    };

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    writeLittle32 (out, 4 + 8 + length + (length & 1));
    out.write ("WEBPVP8L", 8);
    writeLittle32 (out, length);
    out.write (data.getData(), data.getDataSize());
    if ((length & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}
