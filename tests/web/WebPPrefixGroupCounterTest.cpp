#include "web/WebPImageFormat.h"
#include "web/WebPPrefixGroupCounter.h"

#include "TestImages.h"
#include "support/SamePixels.h"

#include <gtest/gtest.h>

#include <vector>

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

// libwebp decodes one lossless bitstream: a lossless image, or the alpha plane of the last
// alpha chunk before a lossy image. Any other alpha chunk is skipped unread, and so must not
// count.
TEST (WebPPrefixGroupCounter, CountsOnlyTheBitstreamLibwebpDecodes)
{
    const auto tooMany = TestImages::webpNamingPrefixGroups (256, 256, WebPImageFormat::maxPrefixCodeGroups + 1);
    const auto three = TestImages::webpNamingPrefixGroups (256, 256, 3);
    const auto lossless = TestImages::encodeWebP (juce::Image (juce::Image::RGB, 256, 256, true));

    const struct { const char* what; juce::MemoryBlock file; int groups; bool decodes; } cases[] = {
        { "a lossy image after a plane naming too many groups and one naming three",
          TestImages::webpWithAlphaPlanes (256, 256, { tooMany, three }), 3, true },
        { "a lossy image after a plane naming three groups and one naming too many",
          TestImages::webpWithAlphaPlanes (256, 256, { three, tooMany }), WebPImageFormat::maxPrefixCodeGroups + 1, false },
        { "a lossless image after a plane naming too many groups",
          TestImages::webpWithAlphaPlanes (256, 256, { tooMany }, true), countGroups (lossless), true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (countGroups (c.file), c.groups) << c.what;
        EXPECT_EQ (decode (c.file).isValid(), c.decodes) << c.what;
    }
}

TEST (WebPPrefixGroupCounter, GivesUpWhenAskedAndAsksNoMore)
{
    const auto file = TestImages::webpNamingPrefixGroups (2048, 2048, WebPImageFormat::maxPrefixCodeGroups);

    int checks = 0;
    EXPECT_EQ (WebPPrefixGroupCounter::readMostGroups (file.getData(), file.getSize(), [&] { ++checks; return false; }),
               WebPImageFormat::maxPrefixCodeGroups);
    ASSERT_GT (checks, 1);

    for (const int giveUpAt : { 1, checks })
    {
        int asked = 0;
        EXPECT_EQ (WebPPrefixGroupCounter::readMostGroups (file.getData(), file.getSize(), [&] { return ++asked >= giveUpAt; }), -1);
        EXPECT_EQ (asked, giveUpAt);
    }
}

// Codes of one symbol take no bits, so a sub-image of them could keep the count busy for
// every pixel without reading anything: its work must follow the bits read instead. Each
// check comes after many steps; counting these takes fewer steps than that.
TEST (WebPPrefixGroupCounter, PixelsThatTakeNoBitsAreCountedInOneStep)
{
    const auto side = 16384;  // the largest lossless image: two sub-images of 4096 x 4096
    const auto spareAlphaPlanes = std::vector<juce::MemoryBlock> (1000, TestImages::webpOfOneSymbolCodes (512, 512));

    const struct { const char* what; juce::MemoryBlock file; } cases[] = {
        { "a lossless image of 16384 x 16384", TestImages::webpOfOneSymbolCodes (side, side) },
        { "a lossy image after 1,000 alpha planes", TestImages::webpWithAlphaPlanes (512, 512, spareAlphaPlanes) },
    };

    for (const auto& c : cases)
    {
        int checks = 0;
        EXPECT_EQ (WebPPrefixGroupCounter::readMostGroups (c.file.getData(), c.file.getSize(), [&] { ++checks; return false; }), 1)
            << c.what;
        EXPECT_EQ (checks, 0) << c.what;
    }
}
