#pragma once

// Images for the web tests, encoded at test time: PNG and JPEG with JUCE's encoders, GIF
// with a minimal writer of our own (JUCE cannot write GIF), WebP with libwebp's lossless
// encoder. Also hand-made headers that declare absurd sizes.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace TestImages
{
    // A w x h picture with a few opaque colours (exact in every lossless format).
    juce::Image makePicture (int width, int height);

    juce::MemoryBlock encodePng (const juce::Image& image);
    // A PNG written by libpng in the given colour type (PNG_COLOR_TYPE_...), bit depth and
    // interlacing: grey types take the green channel; a palette holds the picture's colours
    // (alpha in a tRNS chunk); without alpha, fully transparent pixels are black and black is
    // the transparent colour (tRNS). Samples keep their top bitDepth bits (16-bit: v * 257).
    juce::MemoryBlock encodePngAs (const juce::Image& picture, int colourType, int bitDepth, bool interlaced);
    juce::MemoryBlock encodeJpeg (const juce::Image& image);
    // Four colours at most: black, white, red, blue (other pixels become black).
    juce::MemoryBlock encodeGif (const juce::Image& image);
    juce::MemoryBlock encodeWebP (const juce::Image& image);
    // Lossless WebP at one of libwebp's presets, 0 (fastest) to 9 (smallest); the higher
    // ones use more of the format (transforms, codes per tile).
    juce::MemoryBlock encodeWebPLossless (const juce::Image& image, int preset);
    // Lossy WebP; translucent pictures get a lossless alpha plane (an ALPH chunk).
    juce::MemoryBlock encodeWebPLossy (const juce::Image& image);

    // Files whose headers declare width x height but carry no real pixel data.
    juce::MemoryBlock pngHeaderDeclaring (juce::uint32 width, juce::uint32 height);
    juce::MemoryBlock gifHeaderDeclaring (int screenWidth, int screenHeight, int frameWidth, int frameHeight);
    juce::MemoryBlock jpegHeaderDeclaring (int width, int height);
    // Lossless WebP allows up to 16384 x 16384.
    juce::MemoryBlock webpHeaderDeclaring (int width, int height);

    // Decoding bombs: small files that make a decoder work (or allocate) far beyond what
    // their size or their declared image suggests.

    // A progressive JPEG of the picture (libjpeg's standard progression script).
    juce::MemoryBlock encodeProgressiveJpeg (const juce::Image& image);
    // The progressive file with extraScans empty AC scans of the first component inserted
    // before its end: each one makes libjpeg visit every block of that component.
    juce::MemoryBlock jpegWithEmptyScans (const juce::MemoryBlock& progressiveJpeg, int extraScans);
    // A width x height 8-bit RGBA PNG whose image data is inflatedBytes of zeros (rows of
    // transparent black, and whatever is left over after the last row), deflated at zlib's
    // best ratio of about 1:1030.
    juce::MemoryBlock pngInflatingTo (int width, int height, juce::int64 inflatedBytes);
    // A width x height PNG (8-bit RGBA, transparent black) with chunks compressed text chunks
    // before its image data (zTXt, or iTXt when international), each inflating to textBytes
    // (rounded up to whole mebibytes) of letters.
    juce::MemoryBlock pngWithCompressedText (int width, int height, int chunks, juce::int64 textBytes,
                                             bool international);
    // A width x height GIF whose first frame's image data is nothing but LZW clear codes,
    // dataBytes of them.
    juce::MemoryBlock gifOfClearCodes (int width, int height, int dataBytes);
    // A width x height lossless WebP (transparent black) whose entropy image names prefix-
    // code groups 0 to groups - 1, one per 4 x 4 tile in turn (needs as many tiles), each
    // group five one-symbol codes.
    juce::MemoryBlock webpNamingPrefixGroups (int width, int height, int groups);
    // A width x height lossless WebP (transparent black) with a predictor and a cross-colour
    // transform on tiles of 4 x 4, every prefix code of one symbol: no pixel, of the image or
    // of the transforms' sub-images, takes a bit.
    juce::MemoryBlock webpOfOneSymbolCodes (int width, int height);
    // A width x height WebP (opaque black, lossy unless losslessImage) with an alpha (ALPH)
    // chunk per plane, in order: each plane is a lossless WebP of the same size whose image
    // stream becomes the alpha plane.
    juce::MemoryBlock webpWithAlphaPlanes (int width, int height, const std::vector<juce::MemoryBlock>& planes,
                                           bool losslessImage = false);
}
