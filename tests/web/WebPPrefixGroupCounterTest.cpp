#include "web/WebPImageFormat.h"
#include "web/WebPPrefixGroupCounter.h"

#include "TestImages.h"
#include "support/SamePixels.h"

#include <gtest/gtest.h>

namespace
{
    int countGroups (const juce::MemoryBlock& file)
    {
        return WebPPrefixGroupCounter::readMostGroups (file.getData(), file.getSize());
    }

    juce::Image decode (const juce::MemoryBlock& file)
    {
        return WebPImageFormat::decode (file.getData(), file.getSize());
    }

    // Noise in every colour channel, with blocks of translucency if asked (blocks, so a
    // lossy encoder keeps its alpha plane compressed): libwebp's stronger presets answer it
    // with transforms and codes per tile.
    juce::Image makeNoise (int width, int height, bool translucent)
    {
        juce::Random random (7);
        juce::Image image (juce::Image::ARGB, width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Patches of 16 x 16 with different amounts of noise in different channels.
                const int patch = (x / 16) * 7 + (y / 16) * 3;
                const auto noise = [&] (int channel) { return (patch >> channel) % 3 == 0 ? random.nextInt (256) : (patch * 37 * (channel + 1)) & 0xff; };
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) noise (0), (juce::uint8) noise (1), (juce::uint8) noise (2),
                                                      (juce::uint8) (translucent ? 20 + 60 * ((x / 8 + y / 8) % 4) : 255)));
            }
        return image;
    }
}

TEST (WebPPrefixGroupCounter, ReadsWhatLibwebpsEncoderWrites)
{
    const struct { const char* what; juce::Image picture; bool translucent; } pictures[] = {
        { "blocks", TestImages::makePicture (37, 21), false },
        { "noise", makeNoise (256, 192, false), false },
        { "translucent noise", makeNoise (256, 192, true), true },
    };

    for (const auto& picture : pictures)
    {
        for (const int preset : { 0, 5, 9 })
        {
            const auto file = TestImages::encodeWebPLossless (picture.picture, preset);
            const auto groups = countGroups (file);
            EXPECT_GE (groups, 1) << picture.what << ", lossless preset " << preset;
            EXPECT_LE (groups, WebPImageFormat::maxPrefixCodeGroups) << picture.what << ", lossless preset " << preset;
            const auto image = decode (file);
            EXPECT_EQ (image.getBounds(), picture.picture.getBounds()) << picture.what << ", lossless preset " << preset;
            if (! picture.translucent)  // premultiplied translucent pixels do not come back exactly
            {
                EXPECT_TRUE (samePixels (image, picture.picture)) << picture.what << ", lossless preset " << preset;
            }
        }

        // Lossy: no lossless data unless a translucent picture brings an alpha plane.
        const auto lossy = TestImages::encodeWebPLossy (picture.picture);
        EXPECT_EQ (countGroups (lossy) > 0, picture.translucent) << picture.what;
        EXPECT_EQ (decode (lossy).getBounds(), picture.picture.getBounds()) << picture.what << ", lossy";
    }
}

TEST (WebPPrefixGroupCounter, CountsTheGroupsTheEntropyImageNames)
{
    for (const int groups : { 1, 2, 300, 2600, 2601, 4096 })
        EXPECT_EQ (countGroups (TestImages::webpNamingPrefixGroups (256, 256, groups)), groups);

    EXPECT_EQ (countGroups (TestImages::webpNamingPrefixGroups (1024, 1024, 65536)), 65536);
}

// libwebp's own encoder never writes more than 2600 groups.
TEST (WebPImageFormat, AcceptsAsManyPrefixCodeGroupsAsLibwebpWritesAndNoMore)
{
    EXPECT_EQ (decode (TestImages::webpNamingPrefixGroups (256, 256, 2600)).getBounds(), juce::Rectangle<int> (0, 0, 256, 256));
    EXPECT_FALSE (decode (TestImages::webpNamingPrefixGroups (256, 256, 2601)).isValid());
}

TEST (WebPPrefixGroupCounter, LosslessDataCutShortCannotBeCounted)
{
    const auto file = TestImages::webpNamingPrefixGroups (256, 256, 300);
    for (const size_t length : { (size_t) 21, (size_t) 25, (size_t) 40, (size_t) 1000, file.getSize() / 2 })
        EXPECT_EQ (countGroups (juce::MemoryBlock (file.getData(), length)), -1) << "cut to " << length;

    EXPECT_EQ (countGroups (juce::MemoryBlock ("RIFF\0\0\0\0WEBPVP8 ", 16)), 0);
    EXPECT_EQ (countGroups (juce::MemoryBlock ("not a WebP file", 15)), 0);
    EXPECT_EQ (WebPPrefixGroupCounter::readMostGroups (nullptr, 0), 0);
}
