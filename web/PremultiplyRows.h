#pragma once

// For the decoders whose library gives straight (unpremultiplied) ARGB: premultiplies the
// pixels in place, as JUCE wants them, row by row, and stops as soon as the caller gives up.
//
// Any thread; the pixels are the caller's.

#include <juce_graphics/juce_graphics.h>

// False when abandoned() answered true before the last row.
template <typename Abandoned>
bool premultiplyRows (const juce::Image::BitmapData& pixels, Abandoned&& abandoned)
{
    for (int y = 0; y < pixels.height; ++y)
    {
        if (abandoned())
            return false;

        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < pixels.width; ++x)
            line[x].premultiply();
    }

    return true;
}
