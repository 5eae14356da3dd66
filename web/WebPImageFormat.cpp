#include "web/WebPImageFormat.h"
#include "web/PremultiplyRows.h"

#include "web/WebPPrefixGroupCounter.h"

#include <webp/decode.h>

#include <cstring>

juce::String WebPImageFormat::getFormatName()
{
    return "WebP";
}

bool WebPImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[12] = {};
    return input.read (header, 12) == 12
           && std::memcmp (header, "RIFF", 4) == 0
           && std::memcmp (header + 8, "WEBP", 4) == 0;
}

bool WebPImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("webp");
}

juce::Image WebPImageFormat::decodeImage (juce::InputStream& input)
{
    juce::MemoryBlock data;
    input.readIntoMemoryBlock (data);
    return decode (data.getData(), data.getSize());
}

bool WebPImageFormat::writeImageToStream (const juce::Image&, juce::OutputStream&)
{
    return false;
}

juce::Image WebPImageFormat::decode (const void* data, std::size_t size, const std::function<bool()>& shouldAbandon)
{
    const auto abandoned = [&shouldAbandon] { return shouldAbandon != nullptr && shouldAbandon(); };

    int width = 0, height = 0;
    if (data == nullptr || WebPGetInfo (static_cast<const uint8_t*> (data), size, &width, &height) == 0
        || width <= 0 || height <= 0 || abandoned())
        return {};

    const auto groups = WebPPrefixGroupCounter::readMostGroups (data, size, shouldAbandon);
    if (groups < 0 || groups > maxPrefixCodeGroups || abandoned())
        return {};

    juce::Image image (juce::Image::ARGB, width, height, false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        // JUCE's ARGB pixels lie in memory as B, G, R, A on little-endian machines (libwebp's
        // BGRA order); JUCE wants them premultiplied, libwebp gives them straight.
       #if JUCE_LITTLE_ENDIAN
        const auto decodeInto = WebPDecodeBGRAInto;
       #else
        const auto decodeInto = WebPDecodeARGBInto;
       #endif

        if (pixels.pixelStride != 4
            || decodeInto (static_cast<const uint8_t*> (data), size, pixels.data,
                                   (size_t) pixels.lineStride * (size_t) height, pixels.lineStride) == nullptr)
            return {};

        if (! premultiplyRows (pixels, abandoned))
            return {};
    }
    return image;
}
