#pragma once

// Decodes JPEG data through libjpeg with an error handler that leaves the decoder by a
// long jump, as libjpeg requires. JUCE 7's JPEG reader returns from libjpeg's fatal-error
// handler, after which libjpeg carries on in a broken state: data from the network never
// goes through it.
//
// A progressive JPEG may carry any number of scans, and libjpeg visits every block of the
// image for each of them: a hundred kilobytes of empty scans keep it busy for seconds. The
// scans are counted through libjpeg's progress monitor, which also asks whether to give
// up. Stateless; any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>

class JpegDecoder
{
public:
    // More scans than any encoder's progression uses (libjpeg's own script has 10).
    static constexpr int maxScans = 100;

    // An RGB image, or a null image when the data does not decode, declares a side longer
    // than maxSide, has more than maxScans scans, or shouldAbandon (may be empty; called
    // often while decoding) answers true.
    static juce::Image decode (const void* data, std::size_t size, int maxSide,
                               const std::function<bool()>& shouldAbandon = {});
};
