// The promotional panel through the real host path: the built VST3 bundle is loaded by
// JUCE's VST3 host, its editor opens in a window on a virtual X desktop, the web service is
// a server on the loopback interface that the test starts, and the panel is closed with a
// real pointer click. Seen from outside, as a user sees it: the screen's pixels and the
// requests the server receives.

#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tests/web/LoopbackServer.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "processor/SettingsManager.h"
#include "resources/StoredTexts.h"

namespace
{
    const juce::Colour magenta { 0xffff00ff };

    // Where things lie in the editor at scale 1.0: the card is centred (origin 110, 1.5),
    // the advertisement's image is centred on (371, 257), the wide close button covers
    // (265, 390) to (476, 416).
    const juce::Point<int> imageCentre { 371, 257 };
    const juce::Point<int> closeButtonCentre { 370, 403 };
    const juce::Point<int> closeButtonFill { 272, 395 };
    const juce::Point<int> outsideTheCard[] = { { 20, 60 }, { 60, 300 }, { 700, 120 }, { 690, 380 }, { 30, 430 } };

    juce::MemoryBlock pngOfColour (juce::Colour colour, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    juce::Colour pixelOf (const HostedEditorWindow& window, juce::Point<int> at)
    {
        const auto pixels = window.captureEditor();
        return pixels.isValid() ? pixels.getPixelAt (at.x, at.y).withAlpha ((juce::uint8) 0xff) : juce::Colour();
    }
}

TEST (AdPanelOnScreen, ThePanelShowsOverTheSplashAndARealClickOnCloseRegistersTheView)
{
    ScopedTestHome home;
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());

    auto* reply = new juce::DynamicObject();
    reply->setProperty ("ad_public_id", "ad-on-screen");
    reply->setProperty ("ad_copy", "Slow it all down");
    reply->setProperty ("ad_copy_highlighted", "down");
    reply->setProperty ("image_url", server.address ("/image.png"));
    server.setTextRoute ("/ad", juce::JSON::toString (juce::var (reply)));
    server.setTextRoute ("/view", "{}");
    LoopbackServer::Route image;
    image.bytes = pngOfColour (magenta, 120, 80);
    server.setRoute ("/image.png", image);

    ASSERT_TRUE (SettingsManager().set (StoredTexts::get (StoredTexts::Id::webServiceAddressKey), server.address()));
    auto plugin = HostTestSupport::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::String error;
    auto window = HostedEditorWindow::open (plugin->instance(), { 60, 40 }, error);
    ASSERT_NE (window, nullptr) << error;

    // The panel comes up once its image has arrived: the image at the card's centre, the
    // black close button, and around the card the splash instead of the main screen.
    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([&] { return pixelOf (*window, imageCentre) == magenta; }))
        << "the panel's image never appeared";
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return pixelOf (*window, closeButtonFill) == juce::Colour (0xff000000); }))
        << "the close button never showed";

    const auto withPanel = window->captureEditor();
    const auto requests = server.getRequests ("/ad");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_TRUE (requests[0].query.startsWith ("product_id=ostrel-spindown&instance_id="));
    EXPECT_TRUE (server.getRequests ("/view").empty());

    // A real pointer click on "Close".
    ASSERT_TRUE (window->click (closeButtonCentre));

    // The view registration arrives, and the main screen replaces the panel and the splash.
    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([&] { return server.getRequests ("/view").size() == 1; }))
        << "no view registration after the click";
    const auto view = server.getRequests ("/view")[0];
    EXPECT_EQ (view.method, "POST");
    EXPECT_TRUE (view.body.startsWith ("ad_public_id=ad-on-screen&instance_id="));

    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return pixelOf (*window, imageCentre) != magenta; }))
        << "the panel stayed";

    int changed = 0;
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&]
    {
        const auto withoutPanel = window->captureEditor();
        changed = 0;
        for (const auto& point : outsideTheCard)
            changed += withoutPanel.isValid() && withPanel.getPixelAt (point.x, point.y) != withoutPanel.getPixelAt (point.x, point.y) ? 1 : 0;
        return changed >= 3;
    })) << "the splash behind the panel should give way to the main screen; " << changed << " points changed";

    window.reset();
    plugin.reset();
}
