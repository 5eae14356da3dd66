#include "TestImages.h"

#include <webp/encode.h>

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
    // Uncompressed LZW: a clear code after every two pixels keeps the code width at 3 bits.
    constexpr int minCodeSize = 2, clearCode = 4, endCode = 5, codeWidth = 3;

    juce::MemoryOutputStream out;
    out.write ("GIF89a", 6);
    writeLittle16 (out, image.getWidth());
    writeLittle16 (out, image.getHeight());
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
    writeLittle16 (out, image.getWidth());
    writeLittle16 (out, image.getHeight());
    out.writeByte (0);
    out.writeByte ((char) minCodeSize);

    BitWriter codes;
    int written = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (written % 2 == 0)
                codes.write (clearCode, codeWidth);

            int index = 0;
            for (int i = 0; i < 4; ++i)
                if (image.getPixelAt (x, y) == gifPalette[i])
                    index = i;
            codes.write (index, codeWidth);
            ++written;
        }
    codes.write (endCode, codeWidth);
    codes.flush();

    const auto& data = codes.bytes;
    for (size_t pos = 0; pos < data.getDataSize(); pos += 255)
    {
        const auto n = std::min<size_t> (255, data.getDataSize() - pos);
        out.writeByte ((char) n);
        out.write (static_cast<const char*> (data.getData()) + pos, n);
    }
    out.writeByte (0);
    out.writeByte (';');
    return out.getMemoryBlock();
}

juce::MemoryBlock TestImages::encodeWebP (const juce::Image& image)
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

    uint8_t* encoded = nullptr;
    const auto size = WebPEncodeLosslessRGBA (rgba.get(), w, h, w * 4, &encoded);
    juce::MemoryBlock block (encoded, size);
    WebPFree (encoded);
    return block;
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
