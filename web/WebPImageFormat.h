#pragma once

// Reads WebP images (still images; lossy, lossless, with or without alpha) through
// libwebp, since JUCE 7 decodes only PNG, JPEG and GIF. Decoding only: writing is not
// offered. Stateless; any thread.

#include <juce_graphics/juce_graphics.h>

#include <functional>

class WebPImageFormat : public juce::ImageFileFormat
{
public:
    // libwebp's encoder splits an image into at most 2600 tiles with codes of their own.
    static constexpr int maxPrefixCodeGroups = 2600;

    juce::String getFormatName() override;
    bool canUnderstand (juce::InputStream& input) override;
    bool usesFileExtension (const juce::File& file) override;
    juce::Image decodeImage (juce::InputStream& input) override;
    bool writeImageToStream (const juce::Image& image, juce::OutputStream& destination) override;

    // An ARGB image (premultiplied, as JUCE keeps it), or a null image; also null when a
    // lossless bitstream names more than maxPrefixCodeGroups groups of prefix codes or
    // cannot be read that far, or when shouldAbandon (may be empty; asked between steps
    // of the decode) answers true.
    static juce::Image decode (const void* data, std::size_t size, const std::function<bool()>& shouldAbandon = {});
};
