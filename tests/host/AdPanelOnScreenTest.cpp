// The promotional panel through the real host path: the built VST3 bundle is loaded by
// JUCE's VST3 host, its editor opens in a window on an X server (Xvfb), the web service is
// a server on the loopback interface, and the panel is closed with a real pointer click
// (xdotool). Seen from outside, as a user sees it: the screen's pixels and the requests
// the server receives.

#include "tools/hostsupport/BuildPaths.h"
#include "tools/hostsupport/HostedPlugin.h"

#include "ScreenPixels.h"
#include "support/MessageLoop.h"
#include "support/ScopedTestHome.h"
#include "web/LoopbackServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    constexpr std::int64_t magenta = 0xff00ff;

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

    // The settings file that the plug-in made when it was loaded, in this test's home.
    juce::File findSettingsFile (const juce::File& home)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*.settings", juce::File::findFiles))
            return entry.getFile();
        return {};
    }

    bool setSetting (const juce::File& file, const juce::String& key, const juce::String& value)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile settings (file, options);
        settings.setValue (key, value);
        return settings.save();
    }

    // Runs a program without blocking this thread's message loop, which the plug-in's
    // editor needs to see the input.
    bool runWhilePumping (const juce::StringArray& command, int timeoutMs)
    {
        juce::ChildProcess process;
        if (! process.start (command, 0))
            return false;
        const bool ended = runMessageLoopUntil ([&] { return ! process.isRunning(); }, timeoutMs);
        return ended && process.getExitCode() == 0;
    }

    std::int64_t pixelAt (juce::Point<int> editorOrigin, juce::Point<int> offset)
    {
        const auto p = editorOrigin + offset;
        return readScreenPixel (p.x, p.y);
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
    image.bytes = pngOfColour (juce::Colour ((juce::uint32) (0xff000000 | magenta)), 120, 80);
    server.setRoute ("/image.png", image);

    juce::String error;
    auto plugin = HostedPlugin::load (BuildPaths::defaultPluginBundle(), 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // The plug-in made its settings file (with the instance identifier) when it loaded; the
    // service's address goes into it before the editor opens.
    const auto settingsFile = findSettingsFile (home.getFolder());
    ASSERT_TRUE (settingsFile.existsAsFile());
    ASSERT_TRUE (setSetting (settingsFile, "webServiceAddress", server.address()));

    auto* editor = plugin->instance().createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);

    {
        juce::DocumentWindow window ("Ad panel host", juce::Colours::darkgrey, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setContentNonOwned (editor, true);
        window.setTopLeftPosition (80, 60);
        window.setVisible (true);

        const auto origin = [&] { return editor->getScreenPosition(); };

        // The panel comes up once its image has arrived: the image at the card's centre,
        // the black close button, and around the card the splash instead of the main screen.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return pixelAt (origin(), imageCentre) == magenta; }, 30000))
            << "the panel's image never appeared";
        runMessageLoopUntil ([] { return false; }, 300);
        EXPECT_EQ (pixelAt (origin(), closeButtonFill), 0x000000);

        std::vector<std::int64_t> behindThePanel;
        for (const auto& point : outsideTheCard)
            behindThePanel.push_back (pixelAt (origin(), point));

        const auto requests = server.getRequests ("/ad");
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_TRUE (requests[0].query.startsWith ("product_id=ostrel-spindown&instance_id="));
        EXPECT_TRUE (server.getRequests ("/view").empty());

        // A real pointer click on "Close".
        const auto target = origin() + closeButtonCentre;
        ASSERT_TRUE (runWhilePumping ({ "xdotool", "mousemove", juce::String (target.x), juce::String (target.y),
                                        "click", "1" }, 10000));

        // The view registration arrives, and the main screen replaces the panel and splash.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getRequests ("/view").size() == 1; }, 15000))
            << "no view registration after the click";
        const auto view = server.getRequests ("/view")[0];
        EXPECT_EQ (view.method, "POST");
        EXPECT_TRUE (view.body.startsWith ("ad_public_id=ad-on-screen&instance_id="));

        EXPECT_TRUE (runMessageLoopUntil ([&] { return pixelAt (origin(), imageCentre) != magenta; }, 5000));
        runMessageLoopUntil ([] { return false; }, 300);

        int changed = 0;
        for (size_t i = 0; i < std::size (outsideTheCard); ++i)
            changed += pixelAt (origin(), outsideTheCard[i]) != behindThePanel[i] ? 1 : 0;
        EXPECT_GE (changed, 3) << "the splash behind the panel should give way to the main screen";

        window.clearContentComponent();
    }

    delete editor;
    plugin.reset();
    runMessageLoopUntil ([] { return false; }, 100);
}
