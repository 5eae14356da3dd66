#include "web/AsyncImageFetcher.h"
#include "web/ImageHeaderReader.h"
#include "web/WebPImageFormat.h"

#include "support/PeakMemory.h"
#include "support/SamePixels.h"
#include "TestImages.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    struct Encoder
    {
        const char* name;
        juce::MemoryBlock (*encode) (const juce::Image&);
    };

    const Encoder encoders[] = { { "PNG", TestImages::encodePng }, { "JPEG", TestImages::encodeJpeg },
                                 { "GIF", TestImages::encodeGif }, { "WebP", TestImages::encodeWebP } };

    juce::Rectangle<int> declaredSize (const juce::MemoryBlock& data)
    {
        return ImageHeaderReader::readDeclaredSize (data.getData(), data.getSize());
    }
}

TEST (ImageHeaderReader, ReadsTheSizeOfEveryFormat)
{
    for (const auto& encoder : encoders)
        EXPECT_EQ (declaredSize (encoder.encode (TestImages::makePicture (37, 21))), juce::Rectangle<int> (0, 0, 37, 21))
            << encoder.name;
}

TEST (ImageHeaderReader, HeadersCutShortOrOfNoFormatGiveNoSize)
{
    for (const auto& encoder : encoders)
    {
        const auto file = encoder.encode (TestImages::makePicture (16, 16));
        for (size_t length : { (size_t) 0, (size_t) 3, (size_t) 11 })
            EXPECT_TRUE (declaredSize (juce::MemoryBlock (file.getData(), length)).isEmpty())
                << encoder.name << " cut to " << length;
    }
    EXPECT_TRUE (declaredSize (juce::MemoryBlock ("BM not supported here", 21)).isEmpty());
}

TEST (ImageDecoding, ImagesDeclaringAbsurdSizesAreRefusedBeforeDecoding)
{
    const int limit = AsyncImageFetcher::maxImageSide;
    const struct { const char* what; juce::MemoryBlock file; juce::Rectangle<int> declared; } cases[] = {
        { "PNG wide", TestImages::pngHeaderDeclaring (100000, 1), { 0, 0, 100000, 1 } },
        { "PNG 2^31", TestImages::pngHeaderDeclaring (0x80000000u, 0x80000000u), { 0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() } },
        { "GIF frame", TestImages::gifHeaderDeclaring (10, 10, 65535, 65535), { 0, 0, 65535, 65535 } },
        { "GIF screen", TestImages::gifHeaderDeclaring (limit + 1, 10, 10, 10), { 0, 0, limit + 1, 10 } },
        { "JPEG", TestImages::jpegHeaderDeclaring (65000, 65000), { 0, 0, 65000, 65000 } },
        { "WebP", TestImages::webpHeaderDeclaring (16000, 16000), { 0, 0, 16000, 16000 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (declaredSize (c.file), c.declared) << c.what;
        EXPECT_FALSE (AsyncImageFetcher::decodeImage (c.file).isValid()) << c.what;
    }
}

// 2048 is what the 522 x 443 card needs at a display scale of 1.5, with room.
TEST (ImageDecoding, ASideOf2048DecodesAndOneOf2049IsRefusedInEveryFormat)
{
    const struct { int width, height; bool accepted; } sizes[] = {
        { 2048, 1, true }, { 1, 2048, true }, { 2049, 1, false }, { 1, 2049, false },
    };

    for (const auto& encoder : encoders)
        for (const auto& size : sizes)
        {
            const auto image = AsyncImageFetcher::decodeImage (encoder.encode (TestImages::makePicture (size.width, size.height)));
            EXPECT_EQ (image.isValid(), size.accepted) << encoder.name << " " << size.width << " x " << size.height;
            if (size.accepted)
            {
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, size.width, size.height)) << encoder.name;
            }
        }
}

// What one decode of an image at the side limit adds to the process at its peak.
TEST (ImageDecoding, ADecodeAtTheSideLimitStaysSmall)
{
    constexpr double budgetMegabytes = 48.0;
    const int limit = AsyncImageFetcher::maxImageSide;

    for (const auto& encoder : encoders)
    {
        const auto file = encoder.encode (TestImages::makePicture (limit, limit));
        PeakMemory peak;
        ASSERT_TRUE (peak.isAvailable());

        const auto image = AsyncImageFetcher::decodeImage (file);
        const auto rise = peak.riseInMegabytes();
        ASSERT_EQ (image.getWidth(), limit) << encoder.name;
        EXPECT_LT (rise, budgetMegabytes) << encoder.name;
        std::cout << encoder.name << " at " << limit << " x " << limit << ": peak " << rise << " MB above the baseline\n";
    }
}

namespace
{
    // Small files that make a decoder work (or allocate) far longer than their size
    // suggests, each within the side limit and the download cap. Some hide the work in
    // parts that are never drawn (text, spare alpha planes): those decode.
    struct Bomb
    {
        const char* what;
        juce::MemoryBlock file;
        int decodedSide;  // 0: refused
    };

    const std::vector<Bomb>& decodingBombs()
    {
        static const auto bombs = []
        {
            const int side = AsyncImageFetcher::maxImageSide;
            const auto progressive = TestImages::encodeProgressiveJpeg (juce::Image (juce::Image::RGB, side, side, true));
            // Half the side keeps what libwebp really decodes (one plane, a quarter of the
            // pixels) small; four times as many chunks keep reading every plane as much work.
            const int alphaSide = side / 2;
            const auto spareAlphaPlanes = std::vector<juce::MemoryBlock> (72000, TestImages::webpOfOneSymbolCodes (alphaSide, alphaSide));

            return std::vector<Bomb> {
                { "JPEG with 10,000 empty scans", TestImages::jpegWithEmptyScans (progressive, 10000), 0 },
                { "PNG whose data inflates to 7.5 GiB", TestImages::pngInflatingTo (side, side, (juce::int64) 7680 << 20), 0 },
                { "PNG with 1,000 zTXt chunks inflating to 8 MiB each", TestImages::pngWithCompressedText (8, 8, 1000, 8 << 20, false), 8 },
                { "PNG with 20 iTXt chunks inflating to 7 MiB each", TestImages::pngWithCompressedText (8, 8, 20, 7 << 20, true), 8 },
                { "GIF of 8 MB of clear codes", TestImages::gifOfClearCodes (side, side, 8000000), 0 },
                { "1 x 1 GIF of 8 MB of clear codes", TestImages::gifOfClearCodes (1, 1, 8000000), 0 },
                { "WebP naming 65,536 groups of prefix codes", TestImages::webpNamingPrefixGroups (1024, 1024, 65536), 0 },
                { "WebP with its alpha plane in 72,000 chunks", TestImages::webpWithAlphaPlanes (alphaSide, alphaSide, spareAlphaPlanes), alphaSide },
            };
        }();
        return bombs;
    }

    ::testing::AssertionResult hasTheOutcome (const juce::Image& image, const Bomb& bomb)
    {
        if (bomb.decodedSide == 0)
            return image.isValid() ? ::testing::AssertionFailure() << "decoded, not refused" : ::testing::AssertionSuccess();

        if (image.getBounds() != juce::Rectangle<int> (0, 0, bomb.decodedSide, bomb.decodedSide))
            return ::testing::AssertionFailure() << "decoded to " << image.getBounds().toString();
        return ::testing::AssertionSuccess();
    }

    double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }
}

TEST (ImageDecoding, DecodingBombsEndQuickly)
{
    constexpr double endedWithinMs = 2000.0;

    for (const auto& bomb : decodingBombs())
    {
        ASSERT_LE ((juce::int64) bomb.file.getSize(), AsyncImageFetcher::maxImageBytes) << bomb.what;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto image = AsyncImageFetcher::decodeImage (bomb.file);
        const auto elapsed = millisecondsSince (start);

        EXPECT_TRUE (hasTheOutcome (image, bomb)) << bomb.what;
        EXPECT_LT (elapsed, endedWithinMs) << bomb.what;
        std::cout << bomb.what << " (" << bomb.file.getSize() << " bytes): " << (image.isValid() ? "decoded" : "refused")
                  << " in " << elapsed << " ms\n";
    }
}

// Refusing a bomb, or decoding what it hides the work behind, must not cost what its
// work would.
TEST (ImageDecoding, DecodingBombsStayWithinTheMemoryBudget)
{
    constexpr double budgetMegabytes = 100.0;

    for (const auto& bomb : decodingBombs())
    {
        PeakMemory peak;
        ASSERT_TRUE (peak.isAvailable());
        EXPECT_TRUE (hasTheOutcome (AsyncImageFetcher::decodeImage (bomb.file), bomb)) << bomb.what;
        EXPECT_LT (peak.riseInMegabytes(), budgetMegabytes) << bomb.what;
        std::cout << bomb.what << ": peak " << peak.riseInMegabytes() << " MB above the baseline\n";
    }
}

// The fetcher's thread asks the decode to give up when the editor closes; the worker must
// then end soon, whatever it was decoding (the keeper waits at most five seconds for it
// when the plug-in unloads).
TEST (ImageDecoding, ADecodingBombAskedToGiveUpEndsSoonAfter)
{
    constexpr double askedAfterMs = 100.0, endedWithinMs = 1000.0;

    for (const auto& bomb : decodingBombs())
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool asked = false;
        const auto image = AsyncImageFetcher::decodeImage (bomb.file, [&]
        {
            asked = asked || millisecondsSince (start) >= askedAfterMs;
            return asked;
        });
        const auto elapsed = millisecondsSince (start);

        EXPECT_LT (elapsed, askedAfterMs + endedWithinMs) << bomb.what;
        if (asked)
        {
            EXPECT_FALSE (image.isValid()) << bomb.what;
        }
        std::cout << bomb.what << ": " << (asked ? "gave up" : "ended before being asked") << " after " << elapsed << " ms\n";
    }
}

// The fetcher's thread asks the decode to give up when the manager goes: whenever that
// happens, the decoder stops at that very check and yields a null image.
TEST (ImageDecoding, ADecodeAskedToGiveUpStopsAtOnce)
{
    const int side = AsyncImageFetcher::maxImageSide;

    for (const auto& encoder : encoders)
    {
        const auto file = encoder.encode (TestImages::makePicture (side, side));

        // A full decode, timing the stretches between the decoder's checks.
        int checks = 0;
        double last = juce::Time::getMillisecondCounterHiRes(), longestStretch = 0.0;
        const auto note = [&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longestStretch = std::max (longestStretch, now - last);
            last = now;
        };

        const auto full = AsyncImageFetcher::decodeImage (file, [&] { note(); ++checks; return false; });
        note();
        ASSERT_TRUE (full.isValid()) << encoder.name;
        ASSERT_GT (checks, 2) << encoder.name;
        EXPECT_LT (longestStretch, 1000.0) << encoder.name;
        std::cout << encoder.name << " at " << side << " x " << side << ": " << checks
                  << " checks, longest stretch between them " << longestStretch << " ms\n";

        for (const int giveUpAt : { 1, 2, checks / 2, checks })
        {
            int asked = 0;
            const auto image = AsyncImageFetcher::decodeImage (file, [&] { return ++asked >= giveUpAt; });
            EXPECT_FALSE (image.isValid()) << encoder.name << " giving up at check " << giveUpAt;
            EXPECT_EQ (asked, giveUpAt) << encoder.name << ": asked again after giving up";
        }
    }
}

TEST (ImageDecoding, DamagedFilesNeverCrashTheDecoders)
{
    // Random byte flips and cuts in each format, and in small versions of the bombs and of
    // the WebP variants with more of the format in them; every outcome is an image or a
    // null image.
    juce::Random random (20261213);

    const auto picture = TestImages::makePicture (24, 16);
    juce::Image translucent (juce::Image::ARGB, 24, 16, true);
    for (int x = 0; x < 24; ++x)
        translucent.setPixelAt (x, x % 16, juce::Colour ((juce::uint8) (x * 10), 0, 200, (juce::uint8) (x * 10)));

    std::vector<juce::MemoryBlock> originals;
    for (const auto& encoder : encoders)
        originals.push_back (encoder.encode (picture));

    originals.push_back (TestImages::jpegWithEmptyScans (TestImages::encodeProgressiveJpeg (picture), 5));
    originals.push_back (TestImages::jpegWithEmptyScans (TestImages::encodeProgressiveJpeg (picture), 150));
    originals.push_back (TestImages::pngInflatingTo (24, 16, 4 << 20));
    originals.push_back (TestImages::pngWithCompressedText (24, 16, 3, 1 << 20, false));
    originals.push_back (TestImages::pngWithCompressedText (24, 16, 3, 1 << 20, true));
    originals.push_back (TestImages::gifOfClearCodes (24, 16, 2000));
    originals.push_back (TestImages::webpNamingPrefixGroups (256, 256, 300));
    originals.push_back (TestImages::webpWithAlphaPlanes (24, 16, { TestImages::webpOfOneSymbolCodes (24, 16),
                                                                    TestImages::encodeWebPLossless (translucent, 9) }));
    originals.push_back (TestImages::encodeWebPLossless (picture, 9));
    originals.push_back (TestImages::encodeWebPLossy (translucent));

    for (const auto& original : originals)
    {
        for (int round = 0; round < 150; ++round)
        {
            juce::MemoryBlock damaged (original);
            const auto size = (int) damaged.getSize();
            auto* bytes = static_cast<juce::uint8*> (damaged.getData());

            for (int flips = 1 + random.nextInt (6); --flips >= 0;)
                bytes[random.nextInt (size)] = (juce::uint8) random.nextInt (256);

            if (random.nextBool())
                damaged.setSize ((size_t) (12 + random.nextInt (size - 12)));

            const auto image = AsyncImageFetcher::decodeImage (damaged);
            if (image.isValid())
            {
                EXPECT_LE (image.getWidth(), AsyncImageFetcher::maxImageSide);
                EXPECT_LE (image.getHeight(), AsyncImageFetcher::maxImageSide);
            }
        }
    }
}

namespace
{
    // A picture in stripes of the given colours, of a size that leaves partial bytes at the
    // end of packed rows and partial blocks in every interlace pass.
    juce::Image stripesOf (std::initializer_list<juce::uint32> colours)
    {
        const std::vector<juce::uint32> list (colours);
        juce::Image image (juce::Image::ARGB, 13, 11, true);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (list[(size_t) (x / 3 + y) % list.size()]));
        return image;
    }

    // What a decoder makes of the (straight) colours the picture gives an encoder: JUCE
    // keeps pixels premultiplied, and a translucent one does not come back exactly.
    juce::Image asDecoded (const juce::Image& picture)
    {
        juce::Image image (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, picture.getPixelAt (x, y));
        return image;
    }
}

TEST (PngDecoder, DecodesEveryColourTypeAndBitDepthPlainOrInterlaced)
{
    const auto blackAndWhite = stripesOf ({ 0xff000000, 0xffffffff });
    const auto greys = stripesOf ({ 0xff000000, 0xff555555, 0xffaaaaaa, 0xffffffff });
    const auto translucentGreys = stripesOf ({ 0xff000000, 0x80555555, 0x40aaaaaa, 0x00000000 });
    const auto colours = stripesOf ({ 0xff000000, 0xffffffff, 0xffff0000, 0xff0000ff, 0xff20c040 });
    const auto translucentColours = stripesOf ({ 0xff000000, 0x80ff0000, 0x200000ff, 0x00000000, 0xc020c040 });
    const auto greysAndHoles = stripesOf ({ 0xffffffff, 0xff555555, 0x00000000 });
    const auto coloursAndHoles = stripesOf ({ 0xffffffff, 0xffff0000, 0x00000000, 0xff20c040 });

    const struct { const char* what; int colourType, bitDepth; const juce::Image& picture; } cases[] = {
        { "grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, blackAndWhite },
        { "grey, 2 bits", PNG_COLOR_TYPE_GRAY, 2, greys },
        { "grey, 4 bits", PNG_COLOR_TYPE_GRAY, 4, greys },
        { "grey, 8 bits", PNG_COLOR_TYPE_GRAY, 8, greys },
        { "grey, 16 bits", PNG_COLOR_TYPE_GRAY, 16, greys },
        { "grey, 2 bits, with a transparent grey", PNG_COLOR_TYPE_GRAY, 2, greysAndHoles },
        { "grey, 16 bits, with a transparent grey", PNG_COLOR_TYPE_GRAY, 16, greysAndHoles },
        { "grey and alpha, 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, translucentGreys },
        { "grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, translucentGreys },
        { "RGB, 8 bits", PNG_COLOR_TYPE_RGB, 8, colours },
        { "RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, colours },
        { "RGB, 8 bits, with a transparent colour", PNG_COLOR_TYPE_RGB, 8, coloursAndHoles },
        { "RGB, 16 bits, with a transparent colour", PNG_COLOR_TYPE_RGB, 16, coloursAndHoles },
        { "RGBA, 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, translucentColours },
        { "RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, translucentColours },
        { "palette, 4 bits, with transparency", PNG_COLOR_TYPE_PALETTE, 4, translucentColours },
        { "palette, 8 bits", PNG_COLOR_TYPE_PALETTE, 8, colours },
    };

    for (const auto& c : cases)
        for (const bool interlaced : { false, true })
        {
            const auto file = TestImages::encodePngAs (c.picture, c.colourType, c.bitDepth, interlaced);
            EXPECT_TRUE (samePixels (AsyncImageFetcher::decodeImage (file), asDecoded (c.picture)))
                << c.what << (interlaced ? ", interlaced" : "");
        }
}

TEST (WebPImageFormat, DecodesTranslucentPixelsPremultiplied)
{
    juce::Image picture (juce::Image::ARGB, 3, 1, true);
    picture.setPixelAt (0, 0, juce::Colour (0x80ff0000));  // half-transparent red
    picture.setPixelAt (1, 0, juce::Colour (0x00000000));
    picture.setPixelAt (2, 0, juce::Colour (0xff00ff00));

    const auto file = TestImages::encodeWebP (picture);
    WebPImageFormat format;
    juce::MemoryInputStream input (file, false);
    ASSERT_TRUE (format.canUnderstand (input));

    const auto image = WebPImageFormat::decode (file.getData(), file.getSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto* first = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (0, 0));
    EXPECT_EQ (first->getAlpha(), 0x80);
    EXPECT_NEAR (first->getRed(), 0x80, 2);  // premultiplied (straight it would be 0xff)
    EXPECT_EQ (image.getPixelAt (2, 0).getARGB(), 0xff00ff00u);
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 0);
}

TEST (WebPImageFormat, RejectsOtherData)
{
    const auto png = TestImages::encodePng (TestImages::makePicture (4, 4));
    WebPImageFormat format;
    juce::MemoryInputStream input (png, false);
    EXPECT_FALSE (format.canUnderstand (input));
    EXPECT_FALSE (WebPImageFormat::decode (png.getData(), png.getSize()).isValid());
    EXPECT_FALSE (WebPImageFormat::decode (nullptr, 0).isValid());
}
