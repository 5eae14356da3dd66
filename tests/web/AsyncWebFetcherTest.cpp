#include "web/AsyncImageFetcher.h"
#include "web/AsyncWebFetcher.h"

#include "LoopbackServer.h"
#include "TestImages.h"
#include "WebWorkerTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Far more than a cancelled exchange takes to end.
    constexpr double cancelBoundMs = 3000.0;

    class AsyncFetcherTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (server.isRunning()); }

        void hangOn (const juce::String& path)
        {
            LoopbackServer::Route route;
            route.hang = true;
            server.setRoute (path, route);
        }

        LoopbackServer server;
    };
}

TEST_F (AsyncFetcherTest, TheReplyArrivesOnTheMessageThread)
{
    server.setTextRoute ("/reply", "hello");
    juce::String reply;
    bool onMessageThread = false;
    int calls = 0;

    AsyncWebFetcher fetcher (juce::URL (server.address ("/reply")), { { "a", "1" } },
                             [&] (const juce::String& r) {
                                 reply = r;
                                 onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                 ++calls;
                             },
                             "GET");
    fetcher.startThread();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return calls > 0; }, 10000));
    EXPECT_EQ (reply, "hello");
    EXPECT_TRUE (onMessageThread);
}

TEST_F (AsyncFetcherTest, AFailedRequestDeliversTheEmptyText)
{
    server.setTextRoute ("/missing", "not found", 404);
    int calls = 0;
    juce::String reply = "unset";

    AsyncWebFetcher fetcher (juce::URL (server.address ("/missing")), {},
                             [&] (const juce::String& r) { reply = r; ++calls; }, "GET");
    fetcher.startThread();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return calls > 0; }, 10000));
    EXPECT_TRUE (reply.isEmpty());
}

TEST_F (AsyncFetcherTest, WithoutACallbackTheRequestIsStillMade)
{
    server.setTextRoute ("/reply", "hello");
    AsyncWebFetcher fetcher (juce::URL (server.address ("/reply")), {}, nullptr, "GET");
    fetcher.startThread();

    EXPECT_TRUE (server.waitForRequests (1, 10000));
    EXPECT_TRUE (fetcher.waitForThreadToExit (10000));
}

TEST_F (AsyncFetcherTest, DeletingAWorkerThatHangsEndsItQuicklyAndDeliversNothing)
{
    hangOn ("/hang");
    hangOn ("/hang-image");
    int deliveries = 0;

    auto text = std::make_unique<AsyncWebFetcher> (juce::URL (server.address ("/hang")), WebRequest::Parameters {},
                                                   [&] (const juce::String&) { ++deliveries; }, "GET");
    auto image = std::make_unique<AsyncImageFetcher> (juce::URL (server.address ("/hang-image")),
                                                      [&] (const juce::Image&) { ++deliveries; });
    text->startThread();
    image->startThread();
    ASSERT_TRUE (server.waitForRequests (2, 10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    text.reset();
    image.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, cancelBoundMs);

    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_EQ (deliveries, 0);
}

TEST_F (AsyncFetcherTest, ACancelledWorkerEndsByItselfWithoutBeingKilled)
{
    hangOn ("/hang");
    int deliveries = 0;
    AsyncWebFetcher fetcher (juce::URL (server.address ("/hang")), {}, [&] (const juce::String&) { ++deliveries; }, "GET");
    fetcher.startThread();
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    fetcher.cancel();
    // The thread ends on its own: waitForThreadToExit never kills.
    EXPECT_TRUE (fetcher.waitForThreadToExit ((int) cancelBoundMs));

    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_EQ (deliveries, 0);
}

//==============================================================================
namespace
{
    struct FormatCase
    {
        const char* name;
        juce::MemoryBlock (*encode) (const juce::Image&);
        bool lossless;
    };

    class ImageFormatTest : public AsyncFetcherTest,
                            public ::testing::WithParamInterface<FormatCase> {};
}

TEST_P (ImageFormatTest, AnImageIsDownloadedAndDecoded)
{
    const auto picture = TestImages::makePicture (40, 24);
    LoopbackServer::Route route;
    route.bytes = GetParam().encode (picture);
    server.setRoute ("/image", route);

    const auto image = downloadThroughWorker (juce::URL (server.address ("/image")));

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 40);
    EXPECT_EQ (image.getHeight(), 24);

    if (! GetParam().lossless)
        return;

    for (int y = 0; y < 24; y += 5)
        for (int x = 0; x < 40; x += 3)
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), picture.getPixelAt (x, y).getARGB()) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P (Formats, ImageFormatTest,
                          ::testing::Values (FormatCase { "Png", TestImages::encodePng, true },
                                             FormatCase { "Jpeg", TestImages::encodeJpeg, false },
                                             FormatCase { "Gif", TestImages::encodeGif, true },
                                             FormatCase { "WebP", TestImages::encodeWebP, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (AsyncFetcherTest, ImageDownloadsThatFailDeliverANullImage)
{
    const auto png = TestImages::encodePng (TestImages::makePicture (8, 8));

    struct Case { const char* what; juce::MemoryBlock body; int status; };
    const Case cases[] = {
        { "1 byte", juce::MemoryBlock (png.getData(), 1), 200 },
        { "4 bytes", juce::MemoryBlock (png.getData(), 4), 200 },
        { "5 bytes of no format", juce::MemoryBlock ("hello", 5), 200 },
        { "text", juce::MemoryBlock ("<html>no image here</html>", 26), 200 },
        { "a truncated PNG", juce::MemoryBlock (png.getData(), png.getSize() / 2), 200 },
        { "a PNG with status 404", png, 404 },
        { "a PNG with status 500", png, 500 },
        { "a PNG declaring 100000 x 10", TestImages::pngHeaderDeclaring (100000, 10), 200 },
    };

    for (const auto& c : cases)
    {
        LoopbackServer::Route route;
        route.bytes = c.body;
        route.status = c.status;
        server.setRoute ("/image", route);
        EXPECT_FALSE (downloadThroughWorker (juce::URL (server.address ("/image"))).isValid()) << c.what;
    }

    server.setTextRoute ("/empty", "", 204);
    EXPECT_FALSE (downloadThroughWorker (juce::URL (server.address ("/empty"))).isValid());
}

TEST_F (AsyncFetcherTest, AnImageBodyOverTheCapIsRefused)
{
    // A valid PNG padded with zeros (which the decoder ignores after the image's end), so
    // the length alone decides.
    const auto png = TestImages::encodePng (TestImages::makePicture (8, 8));
    const auto cap = (int) AsyncImageFetcher::maxImageBytes;
    const struct { int length; bool declared; bool accepted; } cases[] = {
        { cap, true, true }, { cap + 1, true, false }, { cap + 1, false, false }
    };

    for (const auto& c : cases)
    {
        LoopbackServer::Route route;
        route.bytes = png;
        route.padTo = c.length;
        route.omitLength = ! c.declared;
        server.setRoute ("/padded", route);
        EXPECT_EQ (downloadThroughWorker (juce::URL (server.address ("/padded"))).isValid(), c.accepted)
            << c.length << (c.declared ? " declared" : " undeclared");
    }
}

TEST_F (AsyncFetcherTest, AnImageAddressThatIsNotTheWebIsNeverRead)
{
    const auto local = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("local-image", ".png");
    local.replaceWithData (TestImages::encodePng (TestImages::makePicture (8, 8)).getData(),
                           TestImages::encodePng (TestImages::makePicture (8, 8)).getSize());

    EXPECT_FALSE (downloadThroughWorker (juce::URL (local)).isValid());
    EXPECT_FALSE (downloadThroughWorker (juce::URL()).isValid());
    local.deleteFile();
}
