#include "web/AdManager.h"

#include "resources/StoredTexts.h"
#include "web/WebAddress.h"

#include "LoopbackServer.h"
#include "ObservedManager.h"
#include "TestImages.h"
#include "support/MessageLoop.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    const juce::String& storedText (StoredTexts::Id id) { return StoredTexts::get (id); }

    class AdManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (server.isRunning());
            instanceId = SettingsManager().getInstanceIdentifier();
            configureService (server.address ("/service/"));
        }

        static void configureService (const juce::String& address)
        {
            SettingsManager().set (storedText (StoredTexts::Id::webServiceAddressKey), address);
        }

        void serveImage (const juce::String& path, const juce::MemoryBlock& bytes)
        {
            LoopbackServer::Route route;
            route.bytes = bytes;
            server.setRoute (path, route);
        }

        juce::String advertisement (const juce::String& imagePath, const juce::String& linkUrl = {},
                                    const juce::String& linkText = {}) const
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("ad_public_id", "ad-7");
            object->setProperty ("ad_copy", "Try the new Ostrel Spindown today");
            object->setProperty ("ad_copy_highlighted", "Ostrel Spindown");
            object->setProperty ("image_url", imagePath.isEmpty() ? juce::String() : server.address (imagePath));
            object->setProperty ("link_url", linkUrl);
            object->setProperty ("link_button_text", linkText);
            return juce::JSON::toString (juce::var (object));
        }

        ScopedTestHome home;
        LoopbackServer server;
        juce::String instanceId;
    };
}

TEST_F (AdManagerTest, AGoodAdvertisementIsStoredWithItsImageInEveryFormat)
{
    const struct { const char* name; juce::MemoryBlock (*encode) (const juce::Image&); } formats[] = {
        { "png", TestImages::encodePng }, { "jpeg", TestImages::encodeJpeg },
        { "gif", TestImages::encodeGif }, { "webp", TestImages::encodeWebP }
    };

    for (const auto& format : formats)
    {
        const auto imagePath = "/img/" + juce::String (format.name);
        serveImage (imagePath, format.encode (TestImages::makePicture (120, 80)));
        server.setTextRoute ("/service/ad", advertisement (imagePath, "https://example.invalid/offer", "Learn more"));

        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << format.name;

        const auto& m = *observed.manager;
        EXPECT_EQ (observed.ready, 1) << format.name;
        EXPECT_EQ (observed.noAdvertisement, 0);
        EXPECT_EQ (m.adPublicId, "ad-7");
        EXPECT_EQ (m.adCopy, "Try the new Ostrel Spindown today");
        EXPECT_EQ (m.adCopyHighlighted, "Ostrel Spindown");
        EXPECT_EQ (m.linkUrl, "https://example.invalid/offer");
        EXPECT_EQ (m.linkButtonText, "Learn more");
        EXPECT_EQ (m.adImage.getBounds(), juce::Rectangle<int> (0, 0, 120, 80)) << format.name;
    }

    // Each request: GET with the product first, then the installation.
    const auto requests = server.getRequests ("/service/ad");
    ASSERT_EQ (requests.size(), 4u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].query, storedText (StoredTexts::Id::productParameterName) + "="
                                      + storedText (StoredTexts::Id::productIdentifier) + "&"
                                      + storedText (StoredTexts::Id::instanceParameterName) + "=" + instanceId);
}

TEST_F (AdManagerTest, RepliesWithoutAnAdvertisementShowNothing)
{
    juce::String deep;
    for (int i = 0; i < 60000; ++i) deep << "[";
    juce::String nestedAtLimit = "{\"ad_copy\": \"x\", \"more\": ";
    for (int i = 1; i < AdManager::maxJsonNesting; ++i) nestedAtLimit << "[";
    juce::String tooDeep = nestedAtLimit + "[";

    const struct { const char* what; juce::String body; int status; } cases[] = {
        { "empty object", "{}", 200 },
        { "array", "[{\"ad_copy\": \"x\"}]", 200 },
        { "string", "\"ad_copy\"", 200 },
        { "number", "42", 200 },
        { "not JSON", "<html>maintenance</html>", 200 },
        { "empty body", "", 200 },
        { "status 204", "", 204 },
        { "status 404", "{\"ad_copy\": \"x\"}", 404 },
        { "status 500", "{\"ad_copy\": \"x\"}", 500 },
        { "60000 open brackets", deep, 200 },
        { "nested one level too deep", tooDeep, 200 },
    };

    for (const auto& c : cases)
    {
        server.setTextRoute ("/service/ad", c.body, c.status);
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << c.what;
        EXPECT_EQ (observed.ready, 0) << c.what;
        EXPECT_EQ (observed.noAdvertisement, 1) << c.what;
        EXPECT_TRUE (observed.manager->adCopy.isEmpty()) << c.what;
    }

    // Only advertisement requests: no image was ever asked for.
    EXPECT_EQ (server.getRequests().size(), std::size (cases));
}

// Replies that hide their depth from a check that knows only double-quoted strings, each
// filled with open brackets up to the reply cap: read naively they recurse ~100,000 levels
// deep on the message thread and overflow its stack.
TEST_F (AdManagerTest, RepliesThatHideTheirDepthAreNoAdvertisement)
{
    const auto fillToCap = [] (const juce::String& start)
    {
        const auto brackets = (int) WebRequest::maxReplyBytes - (int) start.getNumBytesAsUTF8();
        return start + juce::String::repeatedString ("[", brackets);
    };

    const struct { const char* what; juce::String body; } cases[] = {
        { "single-quoted string holding a double quote", fillToCap ("['\"',") },
        { "the same inside an object", fillToCap ("{\"ad_copy\": \"x\", \"a\": '\"', \"b\": ") },
        { "escaped single quote before the double quote", fillToCap ("['\\'\"',") },
        { "minus sign followed by a double quote", fillToCap ("[-\",") },
        { "minus sign, space, double quote", fillToCap ("[- \",") },
        { "unterminated single-quoted string", fillToCap ("['\"") },
        { "double-quoted string holding a single quote", fillToCap ("[\"'\",") },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (c.body.getNumBytesAsUTF8(), (size_t) WebRequest::maxReplyBytes) << c.what;
        server.setTextRoute ("/service/ad", c.body);
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << c.what;
        EXPECT_EQ (observed.noAdvertisement, 1) << c.what;
        EXPECT_EQ (observed.ready, 0) << c.what;
    }
}

// Numbers that overflow a 64-bit integer (or the exponent's int) inside JUCE's parser:
// undefined behaviour, and a wrapped value at best. The reply is refused as a whole.
TEST_F (AdManagerTest, RepliesWithNumbersBeyondWhatIsReadSafelyAreNoAdvertisement)
{
    const char* numbers[] = {
        "123456789012345678901234567890",
        "-9223372036854775808",
        "9223372036854775808",
        "1e99999999999",
        "1.5e-99999999999",
        "12345678901234567890.5",
        "-12345678901234567890e3",
    };

    for (const auto* number : numbers)
    {
        server.setTextRoute ("/service/ad", "{\"ad_public_id\": \"ad-1\", \"ad_copy\": \"x\", \"extra\": "
                                                + juce::String (number) + "}");
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << number;
        EXPECT_EQ (observed.noAdvertisement, 1) << number;
        EXPECT_EQ (observed.ready, 0) << number;
        EXPECT_TRUE (observed.manager->adCopy.isEmpty()) << number;
    }
}

// Values at the edges of what is read keep the text juce::var gives them.
TEST_F (AdManagerTest, NumbersAtTheEdgeOfWhatIsReadKeepTheirText)
{
    const auto infinity = juce::var (std::numeric_limits<double>::infinity()).toString();
    const struct { const char* json; juce::String text; } cases[] = {
        { "9223372036854775807", "9223372036854775807" },
        { "-9223372036854775807", "-9223372036854775807" },
        { "2147483647", "2147483647" },
        { "2147483648", "2147483648" },
        { "-2147483648", "-2147483648" },
        { "1234567890123456789.25", juce::var (1234567890123456789.25).toString() },
        { "1e999999999", infinity },
        { "-1E+000000000000000000000000000000000000400", juce::var (-std::numeric_limits<double>::infinity()).toString() },
        { "2.5e-999999999", juce::var (0.0).toString() },
        { "-0", "0" },
        { "1.5", "1.5" },
    };

    for (const auto& c : cases)
    {
        server.setTextRoute ("/service/ad", "{\"ad_public_id\": " + juce::String (c.json) + ", \"ad_copy\": \"x\"}");
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << c.json;
        EXPECT_EQ (observed.ready, 1) << c.json;
        EXPECT_EQ (observed.manager->adPublicId, c.text) << c.json;
    }
}

TEST_F (AdManagerTest, AReplyOverTheCapIsNoReply)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("ad_copy", "x");
    object->setProperty ("padding", juce::String::repeatedString ("p", (int) WebRequest::maxReplyBytes));
    server.setTextRoute ("/service/ad", juce::JSON::toString (juce::var (object)));

    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    ASSERT_TRUE (observed.waitForOutcome());
    EXPECT_EQ (observed.noAdvertisement, 1);
    EXPECT_EQ (observed.ready, 0);
}

TEST_F (AdManagerTest, FieldsAreReadAsTextWhateverTheirType)
{
    server.setTextRoute ("/service/ad", "{\"ad_public_id\": 42, \"ad_copy\": 1.5, \"ad_copy_highlighted\": true, "
                                        "\"link_url\": null, \"link_button_text\": \"Go\", \"extra\": [1, 2]}");
    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    ASSERT_TRUE (observed.waitForOutcome());

    const auto& m = *observed.manager;
    EXPECT_EQ (observed.ready, 1);
    EXPECT_EQ (m.adPublicId, "42");
    EXPECT_EQ (m.adCopy, "1.5");
    EXPECT_EQ (m.adCopyHighlighted, "1");  // juce::var's text for true
    EXPECT_TRUE (m.linkUrl.isEmpty());
    EXPECT_EQ (m.linkButtonText, "Go");
    EXPECT_TRUE (m.imageUrl.isEmpty());
    EXPECT_FALSE (m.adImage.isValid());
}

TEST_F (AdManagerTest, AnImageThatFailsStillMakesTheAdvertisementReady)
{
    const struct { const char* what; juce::String imageUrl; bool requested; } cases[] = {
        { "missing image", server.address ("/img/missing"), true },
        { "no image address", "", false },
        { "file address", juce::URL (juce::File ("/etc/hostname")).toString (false), false },
        { "javascript address", "javascript:alert(1)", false },
        { "relative address", "/img/missing", false },
    };

    for (const auto& c : cases)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("ad_public_id", "ad-1");
        object->setProperty ("ad_copy", "Only text");
        object->setProperty ("image_url", c.imageUrl);
        server.setTextRoute ("/service/ad", juce::JSON::toString (juce::var (object)));

        const auto before = server.getRequests ("/img/missing").size();
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (observed.waitForOutcome()) << c.what;
        EXPECT_EQ (observed.ready, 1) << c.what;
        EXPECT_FALSE (observed.manager->adImage.isValid()) << c.what;
        EXPECT_EQ (server.getRequests ("/img/missing").size() - before, c.requested ? 1u : 0u) << c.what;
    }
}

TEST_F (AdManagerTest, WithoutAnInstanceIdentifierNoRequestIsMade)
{
    SettingsManager().remove ({ storedText (StoredTexts::Id::instanceIdentifierKey) });
    server.setTextRoute ("/service/ad", advertisement ({}));

    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    EXPECT_EQ (observed.noAdvertisement, 1);
    EXPECT_EQ (observed.manager->adFetch, nullptr);

    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (AdManagerTest, WithoutAConfiguredServiceNothingIsAsked)
{
    // The stored default lies under ".invalid": no lookup, no request, no panel.
    for (const auto* configured : { "", "not an address", "ftp://127.0.0.1/", "file:///tmp" })
    {
        configureService (configured);
        EXPECT_EQ (AdManager().getEndpoints().advertisement.toString (false),
                   storedText (StoredTexts::Id::advertisementEndpoint)) << configured;

        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        EXPECT_EQ (observed.noAdvertisement, 1) << configured;
        EXPECT_EQ (observed.manager->adFetch, nullptr) << configured;
    }
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (AdManagerTest, TheServiceAddressGetsTheFixedPaths)
{
    for (const auto* configured : { "http://127.0.0.1:9/base", "http://127.0.0.1:9/base/", "http://127.0.0.1:9/base//" })
    {
        configureService (configured);
        const auto endpoints = AdManager().getEndpoints();
        EXPECT_EQ (endpoints.advertisement.toString (false), "http://127.0.0.1:9/base" + storedText (StoredTexts::Id::advertisementPath));
        EXPECT_EQ (endpoints.viewRegistration.toString (false), "http://127.0.0.1:9/base" + storedText (StoredTexts::Id::viewRegistrationPath));
    }

    configureService ({});
    const auto defaults = AdManager().getEndpoints();
    EXPECT_EQ (defaults.advertisement.toString (false), storedText (StoredTexts::Id::advertisementEndpoint));
    EXPECT_EQ (defaults.viewRegistration.toString (false), storedText (StoredTexts::Id::viewRegistrationEndpoint));
}

TEST_F (AdManagerTest, AServiceAddressLongerThanAnyRealOneIsNoAddressAndCostsNoTime)
{
    const auto base = server.address ("/service");
    const auto withSlashesUpTo = [&] (int length) { return base + juce::String::repeatedString ("/", length - base.length()); };

    const struct { const char* what; juce::String configured; bool usable; } cases[] = {
        { "at the cap, trailing slashes", withSlashesUpTo (AdManager::maxServiceAddressLength), true },
        { "one past the cap", withSlashesUpTo (AdManager::maxServiceAddressLength + 1), false },
        { "60,000 trailing slashes", base + juce::String::repeatedString ("/", 60000), false },
        { "long path", base + "/" + juce::String::repeatedString ("a", 100000), false },
    };

    server.setTextRoute ("/service/ad", advertisement ({}));

    for (const auto& c : cases)
    {
        configureService (c.configured);
        const auto requestsBefore = server.getRequests().size();

        // What the message thread spends on the address when the editor opens.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto endpoints = AdManager().getEndpoints();
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        std::cout << "[ figure ] " << c.what << ": reading the address and starting took " << elapsedMs << " ms" << std::endl;
        EXPECT_LT (elapsedMs, 1000.0) << c.what;

        if (c.usable)
        {
            EXPECT_EQ (endpoints.advertisement.toString (false), base + storedText (StoredTexts::Id::advertisementPath)) << c.what;
            ASSERT_TRUE (observed.waitForOutcome()) << c.what;
            EXPECT_EQ (observed.ready, 1) << c.what;
            EXPECT_EQ (server.getRequests().size(), requestsBefore + 1) << c.what;
        }
        else
        {
            // No address: the stored default, which is never asked.
            EXPECT_EQ (endpoints.advertisement.toString (false), storedText (StoredTexts::Id::advertisementEndpoint)) << c.what;
            EXPECT_EQ (observed.noAdvertisement, 1) << c.what;
            EXPECT_EQ (observed.manager->adFetch, nullptr) << c.what;
            EXPECT_EQ (server.getRequests().size(), requestsBefore) << c.what;
        }
    }
}

TEST_F (AdManagerTest, ASecondFetchWhileTheFirstRunsDoesNothing)
{
    LoopbackServer::Route hang;
    hang.hang = true;
    server.setRoute ("/service/ad", hang);

    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    observed.manager->fetchAdvertisement();

    runMessageLoopUntil ([] { return false; }, 500);
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (AdManagerTest, DestroyingTheManagerDuringARequestCancelsItAndDropsTheReply)
{
    const struct { const char* what; bool hangOnAd; } cases[] = { { "hanging request", true }, { "hanging image", false } };

    for (const auto& c : cases)
    {
        LoopbackServer::Route hang;
        hang.hang = true;
        server.setRoute ("/img/hang", hang);
        if (c.hangOnAd)
            server.setRoute ("/service/ad", hang);
        else
            server.setTextRoute ("/service/ad", advertisement ("/img/hang"));

        const auto before = server.getRequests().size();
        ObservedManager observed;
        observed.manager->fetchAdvertisement();
        ASSERT_TRUE (server.waitForRequests ((int) before + (c.hangOnAd ? 1 : 2), 10000)) << c.what;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        observed.manager.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0) << c.what;

        runMessageLoopUntil ([] { return false; }, 300);
        EXPECT_EQ (observed.ready + observed.noAdvertisement, 0) << c.what;
    }
}

TEST_F (AdManagerTest, ARepliedAdvertisementIsDroppedWhenTheManagerIsGone)
{
    server.setTextRoute ("/service/ad", advertisement ({}));
    ObservedManager observed;
    observed.manager->fetchAdvertisement();

    // Wait until the worker has posted its reply, then destroy the manager before the
    // message loop delivers it.
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    ASSERT_TRUE (observed.manager->adFetch->waitForThreadToExit (10000));
    observed.manager.reset();

    runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_EQ (observed.ready + observed.noAdvertisement, 0);
}

TEST_F (AdManagerTest, ClosingRegistersTheViewAsAPost)
{
    server.setTextRoute ("/service/ad", advertisement ({}));
    server.setTextRoute ("/service/view", "{}");

    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    ASSERT_TRUE (observed.waitForOutcome());
    observed.manager->registerAdView();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getRequests ("/service/view").size() == 1; }, 10000));

    const auto view = server.getRequests ("/service/view")[0];
    EXPECT_EQ (view.method, "POST");
    EXPECT_EQ (view.body, storedText (StoredTexts::Id::advertisementParameterName) + "=ad-7&"
                              + storedText (StoredTexts::Id::instanceParameterName) + "=" + instanceId);
    EXPECT_TRUE (view.query.isEmpty());
}

TEST_F (AdManagerTest, NoViewIsRegisteredWithoutAnAdvertisement)
{
    AdManager manager;
    manager.registerAdView();
    EXPECT_EQ (manager.viewFetch, nullptr);
}

TEST (WebAddress, OnlyPlainHttpAndHttpsAddressesCount)
{
    const struct { const char* address; bool web; const char* host; } cases[] = {
        { "https://example.com/a?b=c", true, "example.com" },
        { "HTTP://Example.COM:8080/", true, "example.com" },
        { "http://user:pw@127.0.0.1:99/x", true, "127.0.0.1" },
        { "http://[::1]:80/", true, "[::1]" },
        { "http://example.com/$(touch${IFS}/tmp/x)`id`'\"", true, "example.com" },
        { "https://", false, "" },
        { "http:///path", false, "" },
        { "http://img.example.inv%61lid/a.png", true, "img.example.invalid" },
        { "http://Exam%70le.COM:80/", true, "example.com" },
        // A text that is not an address has no host to ask.
        { "http://exa mple.com/", false, "" },
        { "http://example.com/\nnext", false, "" },
        { "file:///etc/passwd", false, "" },
        { "javascript:alert(1)", false, "" },
        { "/usr/bin/xterm", false, "" },
        { "ftp://example.com/", false, "" },
        { "", false, "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (WebAddress::isHttpOrHttps (c.address), c.web) << c.address;
        EXPECT_EQ (WebAddress::getHost (c.address), c.host) << c.address;
    }

    EXPECT_TRUE (WebAddress::neverResolves ("https://service.quorin-dsp.invalid/x"));
    EXPECT_TRUE (WebAddress::neverResolves ("https://A.INVALID./x"));
    EXPECT_FALSE (WebAddress::neverResolves ("https://invalid.example.com/x"));
    EXPECT_FALSE (WebAddress::neverResolves ("http://127.0.0.1:8000/"));
    EXPECT_TRUE (WebAddress::neverResolves ("http://svc.inv%61lid:8000"));
    EXPECT_TRUE (WebAddress::neverResolves ("http://x.invalid%2e%2e/"));
}
