#include "editor/AdComponent.h"

#include "editor/EditorTestSupport.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"
#include "editor/SplashComponent.h"
#include "editor/SvgButton.h"
#include "platform/BrowserLauncher.h"
#include "resources/StoredTexts.h"

#include "web/WorkerKeeper.h"

#include "web/LoopbackServer.h"
#include "web/NameLookups.h"
#include "web/TestImages.h"

#include <functional>
#include <iostream>

namespace
{
    // A panel the size of the editor, made ready with the given fields as if its manager
    // had received them.
    struct ReadyPanel
    {
        ReadyPanel (const juce::String& copy, const juce::String& highlight,
                    const juce::String& linkUrl = {}, const juce::String& linkText = {})
        {
            panel.setBounds (0, 0, 742, 446);
            panel.onAdReady = [this] { ++readyCalls; };
            panel.onClose = [this] { ++closeCalls; };
            auto& m = *panel.adManager;
            m.adPublicId = "ad-1";
            m.adCopy = copy;
            m.adCopyHighlighted = highlight;
            m.linkUrl = linkUrl;
            m.linkButtonText = linkText;
            m.onAdReady();
        }

        AdComponent panel;
        int readyCalls = 0;
        int closeCalls = 0;
    };

    // Records launches instead of starting a browser, for one test.
    struct RecordedLaunches
    {
        RecordedLaunches()
        {
            BrowserLauncher::setLaunchFunctionForTesting ([this] (const juce::StringArray& commandLine)
            {
                launches.add (commandLine.joinIntoString ("\n"));
                lastCommandLine = commandLine;
                return true;
            });
        }

        ~RecordedLaunches() { BrowserLauncher::setLaunchFunctionForTesting (nullptr); }

        juce::StringArray launches;
        juce::StringArray lastCommandLine;
    };

    // triggerClick posts the click; it is handled on a later turn of the message loop.
    void clickAndSettle (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoopUntil ([] { return false; }, 200);
    }
}

TEST (AdComponent, OneOrTwoButtonsByLinkAndCaption)
{
    // A link that will never be opened (not http or https, or not one token) gets no button.
    const struct { juce::String link; const char* text; bool twoButtons; } cases[] = {
        { "https://example.invalid/offer", "Learn more", true },
        { "https://example.invalid/offer", "", false },
        { "", "Learn more", false },
        { "", "", false },
        { "ftp://example.invalid/offer", "Learn more", false },
        { "javascript:alert(1)", "Learn more", false },
        { "/usr/bin/xterm", "Learn more", false },
        { "https://example.invalid/offer ", "Learn more", false },
        { "https://example.invalid/offer" + juce::String::charToString (0x85), "Learn more", false },
        { "https://example.invalid/offer" + juce::String::charToString (0x2028), "Learn more", false },
    };

    for (const auto& c : cases)
    {
        ReadyPanel ready ("Copy", "", c.link, c.text);
        auto& p = ready.panel;
        EXPECT_EQ (ready.readyCalls, 1);
        EXPECT_TRUE (p.isShowingAdvertisement());
        EXPECT_EQ (p.closeButton->isVisible(), ! c.twoButtons) << c.link << " / " << c.text;
        EXPECT_EQ (p.smallCloseButton->isVisible(), c.twoButtons);
        EXPECT_EQ (p.linkButton->isVisible(), c.twoButtons);

        if (c.twoButtons)
        {
            EXPECT_EQ (p.smallCloseButton->getBounds(), juce::Rectangle<int> (236, 390, 127, 26));
            EXPECT_EQ (p.linkButton->getBounds(), juce::Rectangle<int> (378, 390, 127, 26));
            EXPECT_EQ (p.linkButton->getText(), c.text);
        }
        else
        {
            EXPECT_EQ (p.closeButton->getBounds(), juce::Rectangle<int> (265, 390, 211, 26));
        }
    }
}

TEST (AdComponent, ButtonsAreNamedAndCaptioned)
{
    ReadyPanel ready ("Copy", "", "https://example.invalid/", "Go");
    const struct { SvgButton* button; const char* name; const char* id; const char* caption; } cases[] = {
        { ready.panel.closeButton.get(), "Close Button", "adCloseButton", "Close" },
        { ready.panel.smallCloseButton.get(), "Close Button Small", "adCloseButtonSmall", "Close" },
        { ready.panel.linkButton.get(), "Ad Link Button", "adLinkButton", "Go" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getName(), c.name);
        EXPECT_EQ (c.button->getComponentID(), c.id);
        EXPECT_EQ (c.button->getText(), c.caption);
    }
}

TEST (AdComponent, TheTextLineSplitsAroundTheFirstHighlightAndIsCentred)
{
    const struct { const char* copy; const char* highlight; const char* before; const char* bold; const char* after; } cases[] = {
        { "Try the new Spindown today", "Spindown", "Try the new ", "Spindown", " today" },
        { "Spindown today", "Spindown", "", "Spindown", " today" },
        { "Try Spindown", "Spindown", "Try ", "Spindown", "" },
        { "Plain copy only", "", "", "", "Plain copy only" },
        { "one and one", "one", "", "one", " and one" },
        { "Highlight elsewhere", "missing", "", "", "Highlight elsewhere" },
        { "", "", "", "", "" },
        { "A copy far wider than the card, which stays on one line and runs past both edges of it", "",
          "", "", "A copy far wider than the card, which stays on one line and runs past both edges of it" },
    };

    for (const auto& c : cases)
    {
        ReadyPanel ready (c.copy, c.highlight);
        const auto runs = ready.panel.layoutText();

        EXPECT_EQ (runs[0].text, c.before) << c.copy;
        EXPECT_EQ (runs[1].text, c.bold) << c.copy;
        EXPECT_EQ (runs[2].text, c.after) << c.copy;
        EXPECT_FALSE (runs[0].bold);
        EXPECT_TRUE (runs[1].bold);
        EXPECT_FALSE (runs[2].bold);

        // One line at y = trunc(1.5 + 128.5), runs side by side, centred on x = 110 + 261.
        for (const auto& run : runs)
            EXPECT_EQ (run.area.getY(), 130) << c.copy;
        EXPECT_LE (std::abs (runs[1].area.getX() - runs[0].area.getRight()), 1) << c.copy;
        EXPECT_LE (std::abs (runs[2].area.getX() - runs[1].area.getRight()), 1) << c.copy;

        const auto width = runs[0].area.getWidth() + runs[1].area.getWidth() + runs[2].area.getWidth();
        if (width > 0)
        {
            EXPECT_NEAR (runs[0].area.getX() + width * 0.5, 371.0, 1.0) << c.copy;
        }
    }
}

TEST (AdComponent, ResizingReCentresTheButtonsOnlyWhileShown)
{
    AdComponent waiting;
    waiting.setBounds (0, 0, 742, 446);
    waiting.setSize (1000, 600);
    EXPECT_FALSE (waiting.closeButton->isVisible());
    EXPECT_EQ (waiting.closeButton->getBounds().getPosition(), juce::Point<int> (0, 0));

    ReadyPanel ready ("Copy", "");
    ready.panel.setSize (1000, 600);
    // ox = 239, oy = 78.5: x = trunc(239 + 261 - 105.5), y = trunc(78.5 + 443 - 26 - 28.5).
    EXPECT_EQ (ready.panel.closeButton->getBounds(), juce::Rectangle<int> (394, 467, 211, 26));
}

TEST (AdComponent, PaintsNothingWhileWaitingAndTheImageUnscaledAndCentred)
{
    AdComponent waiting;
    waiting.setBounds (0, 0, 742, 446);
    const auto empty = waiting.createComponentSnapshot (waiting.getLocalBounds());
    for (int y = 0; y < empty.getHeight(); y += 17)
        for (int x = 0; x < empty.getWidth(); x += 13)
            ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    for (const auto& size : { juce::Point<int> (60, 40), juce::Point<int> (900, 700) })
    {
        ReadyPanel ready ("", "");
        juce::Image image (juce::Image::RGB, size.x, size.y, false);
        image.clear (image.getBounds(), juce::Colour (0xffff00ff));
        ready.panel.adManager->adImage = image;

        const auto snapshot = ready.panel.createComponentSnapshot (ready.panel.getLocalBounds());
        // Centre (110 + 261, 1.5 + 255.5); the image's edges lie at half its size from it.
        EXPECT_EQ (snapshot.getPixelAt (371, 257).getARGB(), 0xffff00ffu);
        const int left = (int) (371.0f - (float) size.x * 0.5f);
        if (left > 0)
        {
            EXPECT_EQ (snapshot.getPixelAt (left, 257).getARGB(), 0xffff00ffu);
            EXPECT_NE (snapshot.getPixelAt (left - 1, 257).getARGB(), 0xffff00ffu);
        }
    }
}

TEST (AdComponent, TheLinkOpensOnlyWebAddressesAsOneLiteralArgument)
{
    const struct { const char* link; bool launched; } cases[] = {
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "xterm", false },
        { "ftp://example.invalid/", false },
        { " https://example.invalid/", false },
        { "https://example.invalid/a b", false },
        { "https://example.invalid/ok", true },
        { "http://example.invalid/$(touch${IFS}/tmp/ostrel-pwned)`id`'\";ls|cat&", true },
        { "https://example.invalid/a\xc2\x85" "b", false },
        { "https://example.invalid/a\xc2\x9b" "b", false },
        { "https://example.invalid/a\xc2\xa0" "b", false },
        { "https://example.invalid/a\xe2\x80\xa8" "b", false },
    };

    for (const auto& c : cases)
    {
        const auto link = juce::String::fromUTF8 (c.link);
        RecordedLaunches recorded;
        ReadyPanel ready ("Copy", "", link, "Open");
        clickAndSettle (*ready.panel.linkButton);

        ASSERT_EQ (recorded.launches.size(), c.launched ? 1 : 0) << c.link;
        if (c.launched)
        {
            EXPECT_EQ (recorded.lastCommandLine, juce::StringArray (juce::String ("xdg-open"), link)) << c.link;
        }

        // Following the link leaves the panel up and registers no view.
        EXPECT_TRUE (ready.panel.isShowingAdvertisement());
        EXPECT_EQ (ready.closeCalls, 0);
        EXPECT_EQ (ready.panel.adManager->viewFetch, nullptr);
    }

    EXPECT_FALSE (juce::File ("/tmp/ostrel-pwned").exists());
}

TEST (AdComponent, DestroyingThePanelNeverWaitsForTheNetwork)
{
    ScopedTestHome home;
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    SettingsManager().getInstanceIdentifier();
    const auto serviceKey = StoredTexts::get (StoredTexts::Id::webServiceAddressKey);

    LoopbackServer::Route silence;
    silence.hang = true;
    server.setRoute ("/silent/ad", silence);

    const struct { const char* what; juce::String service; std::function<bool()> underWay; } cases[] = {
        { "slow lookup", "http://" + juce::String (NameLookups::slowHost) + ":" + juce::String (server.getPort()),
          [] { return NameLookups::stalledNow() > 0; } },
        { "no answer", server.address ("/silent"), [&] { return server.getRequests ("/silent/ad").size() > 0; } },
    };

    for (const auto& c : cases)
    {
        NameLookups::clear();
        SettingsManager().set (serviceKey, c.service);
        auto panel = std::make_unique<AdComponent>();
        panel->adManager->fetchAdvertisement();
        ASSERT_TRUE (runMessageLoopUntil (c.underWay, 10000)) << c.what;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        panel.reset();
        const auto closeMs = juce::Time::getMillisecondCounterHiRes() - start;
        std::cout << "[ figure ] " << c.what << ": destroying the panel took " << closeMs << " ms" << std::endl;
        EXPECT_LT (closeMs, 100.0) << c.what;

        NameLookups::releaseStalled();
        EXPECT_TRUE (WorkerKeeper::waitUntilIdle (10000)) << c.what;
    }
}

//==============================================================================
// The panel inside the editor, with the web service on the loopback interface.
namespace
{
    class EditorAdvertisementTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            ASSERT_TRUE (server.isRunning());
            endStartupSplash();
            SettingsManager().set (StoredTexts::get (StoredTexts::Id::webServiceAddressKey), server.address());

            LoopbackServer::Route image;
            image.bytes = TestImages::encodePng (TestImages::makePicture (200, 120));
            server.setRoute ("/image.png", image);
            server.setTextRoute ("/view", "{}");
        }

        void serveAdvertisement()
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("ad_public_id", "ad-42");
            object->setProperty ("ad_copy", "Spin it down");
            object->setProperty ("ad_copy_highlighted", "down");
            object->setProperty ("image_url", server.address ("/image.png"));
            server.setTextRoute ("/ad", juce::JSON::toString (juce::var (object)));
        }

        bool waitForOverlay (bool on, int timeoutMs = 15000)
        {
            return runMessageLoopUntil ([&] { return processor->adOverlayActive.load() == on
                                                     && editor->pluginInterface->adOverlayShown == on; }, timeoutMs);
        }

        LoopbackServer server;
    };
}

TEST_F (EditorAdvertisementTest, ThePanelComesUpOverTheSplashAndClosingBringsBackTheMainScreen)
{
    serveAdvertisement();
    auto& root = *openEditor().pluginInterface;
    ASSERT_TRUE (waitForOverlay (true));

    EXPECT_TRUE (root.adComponent->isVisible());
    EXPECT_TRUE (root.splash->isVisible());
    EXPECT_FALSE (root.realtimeScreen->isVisible());
    EXPECT_EQ (root.getIndexOfChildComponent (root.splash.get()) + 1, root.getIndexOfChildComponent (root.adComponent.get()));
    EXPECT_EQ (root.adComponent->adManager->adImage.getWidth(), 200);

    const auto ad = server.getRequests ("/ad");
    ASSERT_EQ (ad.size(), 1u);
    EXPECT_EQ (ad[0].method, "GET");

    clickAndSettle (*root.adComponent->closeButton);
    ASSERT_TRUE (waitForOverlay (false));
    EXPECT_TRUE (root.realtimeScreen->isVisible());
    EXPECT_FALSE (root.adComponent->isVisible());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getRequests ("/view").size() == 1; }, 10000));
    const auto view = server.getRequests ("/view")[0];
    EXPECT_EQ (view.method, "POST");
    EXPECT_TRUE (view.body.startsWith (StoredTexts::get (StoredTexts::Id::advertisementParameterName) + "=ad-42&"));
}

TEST_F (EditorAdvertisementTest, ClosingTheEditorWhileThePanelIsUpClearsTheOverlay)
{
    serveAdvertisement();
    openEditor();
    ASSERT_TRUE (waitForOverlay (true));

    editor.reset();
    EXPECT_FALSE (processor->adOverlayActive.load());

    // The next editor finds no advertisement and shows its main screen.
    server.setTextRoute ("/ad", "", 404);
    auto& root = *openEditor().pluginInterface;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 5000));
}

TEST_F (EditorAdvertisementTest, ARequestWithoutAnAdvertisementClearsAStaleOverlay)
{
    server.setTextRoute ("/ad", "[]");
    processor->adOverlayActive.exchange (true);

    auto& root = *openEditor().pluginInterface;
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    EXPECT_TRUE (waitForOverlay (false));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 5000));
}

TEST_F (EditorAdvertisementTest, ClosingTheEditorCancelsAHangingRequestQuickly)
{
    LoopbackServer::Route hang;
    hang.hang = true;
    server.setRoute ("/ad", hang);

    openEditor();
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);

    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_FALSE (processor->adOverlayActive.load());
}

TEST_F (EditorAdvertisementTest, WithoutAnInstanceIdentifierTheEditorAsksNothing)
{
    SettingsManager().remove ({ StoredTexts::get (StoredTexts::Id::instanceIdentifierKey) });
    serveAdvertisement();
    auto& root = *openEditor().pluginInterface;

    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 5000));
    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_TRUE (server.getRequests().empty());
}
