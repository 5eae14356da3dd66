#pragma once

// Decodes PNG data through libpng's simplified reading interface, which catches libpng's
// errors itself. JUCE 7's PNG reader, built against the system libpng, returns from
// libpng's error callback and so jumps into a dead stack frame on damaged data: data from
// the network never goes through it. Stateless; any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

class PngDecoder
{
public:
    // An ARGB image (premultiplied), or a null image when the data does not decode or
    // declares a side longer than maxSide.
    static juce::Image decode (const void* data, std::size_t size, int maxSide);
};
