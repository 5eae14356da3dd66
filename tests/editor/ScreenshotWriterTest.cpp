// The screenshot writer: its PNG encoding (the same picture JUCE's own writer gives, stopped
// on request or by a failing stream) and its worker (files in place, results in order on the
// message thread, a bounded number of pictures in hand).

#include "editor/ScreenshotWriter.h"

#include "support/MessageLoop.h"
#include "support/SamePixels.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Colours that differ in every channel across the picture, half of them see-through.
    juce::Image makePicture (juce::Image::PixelFormat format, int width, int height)
    {
        juce::Image picture (format, width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5), (juce::uint8) (x + y),
                                                        (juce::uint8) (x < width / 2 ? 255 : 40 + (y % 200))));
        return picture;
    }

    juce::Image decode (const juce::MemoryOutputStream& png)
    {
        return juce::PNGImageFormat::loadFrom (png.getData(), png.getDataSize());
    }

    class FailingStream : public juce::OutputStream
    {
    public:
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return 0; }
        bool write (const void*, size_t) override { return false; }
    };
}

TEST (ScreenshotWriter, PngDecodesToWhatJucesOwnWriterGives)
{
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto picture = makePicture (format, 97, 61);
        juce::MemoryOutputStream ours, juces;
        ASSERT_TRUE (ScreenshotWriter::writePng (picture, ours, [] { return true; }));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, juces));

        const auto decoded = decode (ours);
        ASSERT_TRUE (decoded.isValid()) << (int) format;
        EXPECT_EQ (decoded.hasAlphaChannel(), format == juce::Image::ARGB);
        EXPECT_TRUE (samePixels (decoded, decode (juces))) << (int) format;
    }
}

TEST (ScreenshotWriter, EncodingStopsWhenAskedOrWhenTheStreamFails)
{
    const auto picture = makePicture (juce::Image::ARGB, 64, 64);

    int rows = 0;
    juce::MemoryOutputStream abandoned;
    EXPECT_FALSE (ScreenshotWriter::writePng (picture, abandoned, [&rows] { return ++rows <= 10; }));
    EXPECT_EQ (rows, 11) << "asked once before every row, and no further once told to stop";

    FailingStream failing;
    EXPECT_FALSE (ScreenshotWriter::writePng (picture, failing, [] { return true; }));

    juce::MemoryOutputStream nothing;
    EXPECT_FALSE (ScreenshotWriter::writePng ({}, nothing, [] { return true; }));
}

TEST (ScreenshotWriter, WritesFilesOnItsThreadAndReportsInOrderOnTheMessageThread)
{
    ScopedTestHome home;
    const auto folder = home.getFolder();
    std::vector<bool> results;
    bool allOnMessageThread = true;
    const auto record = [&] (bool written)
    {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        results.push_back (written);
    };

    // Big enough that encoding one takes far longer than handing all four over.
    const auto big = [] (juce::Image::PixelFormat format)
    {
        juce::Image picture (format, 2000, 2000, true);
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::blue.withAlpha (0.3f),
                                                 2000.0f, 2000.0f, true));
        g.fillAll();
        return picture;
    };
    const juce::Image pictures[] = { big (juce::Image::ARGB), big (juce::Image::RGB), makePicture (juce::Image::ARGB, 8, 8),
                                     makePicture (juce::Image::ARGB, 8, 8) };

    {
        ScreenshotWriter writer;
        // Two pictures in hand: a third one is refused until one of them is done.
        writer.write (pictures[0], folder.getChildFile ("first.png"), record);
        writer.write (pictures[1], folder.getChildFile ("second.png"), record);
        writer.write (pictures[2], folder.getChildFile ("third.png"), record);
        writer.write (pictures[3], {}, record);
        EXPECT_TRUE (results.empty()) << "never inside the call";

        ASSERT_TRUE (runMessageLoopUntil ([&] { return results.size() == 4; }, 60000));
    }

    EXPECT_EQ (results, std::vector<bool> ({ true, true, false, false }));
    EXPECT_TRUE (allOnMessageThread);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (folder.getChildFile ("first.png")).getWidth(), 2000);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (folder.getChildFile ("second.png")).getHeight(), 2000);
    EXPECT_FALSE (folder.getChildFile ("third.png").exists());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no partial file is left";
}
