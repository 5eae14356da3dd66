#pragma once

// The pixels of an image read back from the X server (XGetImage, ZPixmap), as 0xAARRGGBB
// words row by row, whatever the visual's channel masks are. Both the hosted-editor tools and
// the bare VST3 host read the screen through it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace XImagePixels
{
    inline int shiftOf (unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    inline std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        const auto value = (pixel & mask) >> shiftOf (mask);
        const auto maximum = mask >> shiftOf (mask);
        return maximum > 0 ? (std::uint32_t) (value * 255 / maximum) : 0;
    }

    // The top-left width x height pixels of the image.
    inline std::vector<std::uint32_t> toArgb (XImage& image, int width, int height)
    {
        std::vector<std::uint32_t> argb ((size_t) width * (size_t) height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const auto p = XGetPixel (&image, column, row);
                argb[(size_t) row * (size_t) width + (size_t) column]
                    = 0xff000000u | (channel (p, image.red_mask) << 16)
                      | (channel (p, image.green_mask) << 8) | channel (p, image.blue_mask);
            }
        return argb;
    }
}
