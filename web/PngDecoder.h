#pragma once

// Decodes PNG data through libpng's reading interface, with an error handler that leaves
// the decoder by a long jump, as libpng requires. JUCE 7's PNG reader, built against the
// system libpng, returns from libpng's error callback and so jumps into a dead stack frame
// on damaged data: data from the network never goes through it.
//
// The work is bounded by the bytes given, and asked often whether to give up:
// - Every ancillary chunk but transparency is skipped unread. libpng would otherwise
//   inflate each compressed text chunk (and keep its text) before the image data: a
//   thousand of them, each inflating to 8 MB, kept it busy for 23 s.
// - libpng inflates the image data to its end even after the last row, so a few megabytes
//   of it can inflate to gigabytes. Before libpng reads the rows, the data is inflated once
//   here against the budget of the image's raw size (the rows of every interlace pass
//   with their filter bytes); data that would inflate beyond it is refused.
// - libpng reads through a function that asks whether to give up before every read.
//
// Stateless; any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>

class PngDecoder
{
public:
    // An ARGB image (premultiplied), or a null image when the data does not decode,
    // declares a side longer than maxSide, would inflate beyond the image's raw size, or
    // shouldAbandon (may be empty; called often while decoding) answers true.
    static juce::Image decode (const void* data, std::size_t size, int maxSide,
                               const std::function<bool()>& shouldAbandon = {});
};
