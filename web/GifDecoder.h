#pragma once

// Decodes the first frame of GIF data with a bounds-checked LZW decoder of our own. JUCE
// 7's GIF reader trusts the codes it reads and writes past its tables on damaged data:
// data from the network never goes through it.
//
// The LZW work is bounded by the frame: every code but a clear code adds at least one
// pixel, so a frame needs no more codes than twice its pixels (a clear code before every
// pixel, and an end code); data that keeps sending codes beyond that is refused. Stateless;
// any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>

class GifDecoder
{
public:
    // The first frame as an ARGB image (premultiplied; the transparent colour of a graphic
    // control extension becomes transparent), or a null image when the data does not
    // decode or the frame declares a side longer than maxSide. Like JUCE's reader, the
    // image has the frame's own size. Pixels that the data leaves out stay transparent.
    // Also a null image when the frame's data holds more codes than it could need, or
    // shouldAbandon (may be empty; called often while decoding) answers true.
    static juce::Image decode (const void* data, std::size_t size, int maxSide,
                               const std::function<bool()>& shouldAbandon = {});
};
