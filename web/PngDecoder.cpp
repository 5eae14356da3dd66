#include "web/PngDecoder.h"

#include <png.h>

juce::Image PngDecoder::decode (const void* data, std::size_t size, int maxSide)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (data == nullptr || png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide)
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
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < image.getWidth(); ++x)
            line[x].premultiply();
    }

    return image;
}
