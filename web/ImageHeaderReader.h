#pragma once

// Reads the pixel size that an image file declares, from its header alone, for the
// formats the image fetcher decodes (PNG, JPEG, GIF, WebP), so an absurd size can be
// refused before a decoder allocates for it. Pure function; any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

class ImageHeaderReader
{
public:
    enum class Format { unknown, png, jpeg, gif, webp };

    // The format that the data's signature names.
    static Format readFormat (const void* data, std::size_t size);

    // The declared width and height, or an empty rectangle when the data is of none of
    // these formats or its header is cut short. For GIF it is the size of the first frame,
    // which is what JUCE's decoder allocates (the logical screen size must fit as well).
    static juce::Rectangle<int> readDeclaredSize (const void* data, std::size_t size);

private:
    static juce::Rectangle<int> readPng (const juce::uint8* bytes, std::size_t size);
    static juce::Rectangle<int> readJpeg (const juce::uint8* bytes, std::size_t size);
    static juce::Rectangle<int> readGif (const juce::uint8* bytes, std::size_t size);
    static juce::Rectangle<int> readWebP (const juce::uint8* bytes, std::size_t size);
};
