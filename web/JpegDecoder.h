#pragma once

// Decodes JPEG data through libjpeg with an error handler that leaves the decoder by a
// long jump, as libjpeg requires. JUCE 7's JPEG reader returns from libjpeg's fatal-error
// handler, after which libjpeg carries on in a broken state: data from the network never
// goes through it. Stateless; any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

class JpegDecoder
{
public:
    // An RGB image, or a null image when the data does not decode or declares a side
    // longer than maxSide.
    static juce::Image decode (const void* data, std::size_t size, int maxSide);
};
