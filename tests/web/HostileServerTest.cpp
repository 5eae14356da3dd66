// The web code against a hostile service on the loopback interface: compression bombs,
// redirects, lookups that stall, connects that never complete, replies that drip or never
// end, and addresses under ".invalid". Each case is bounded in time; none may cost the
// process memory beyond the caps, follow the service elsewhere, or make the owner wait.

#include "web/AdManager.h"
#include "web/AsyncImageFetcher.h"
#include "web/AsyncWebFetcher.h"
#include "web/CurlTransfer.h"
#include "web/WorkerKeeper.h"

#include "resources/StoredTexts.h"

#include "LoopbackServer.h"
#include "NameLookups.h"
#include "ObservedManager.h"
#include "WebWorkerTestSupport.h"
#include "support/MessageLoop.h"
#include "support/PeakMemory.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <iostream>
#include <string>

namespace
{
    // Closing the editor destroys the manager on the message thread.
    constexpr double closeBoundMs = 100.0;
    // What a decompression bomb may cost the process at most, above its size before.
    constexpr juce::int64 peakGrowthBound = 100 * 1024 * 1024;
    constexpr juce::int64 bombDecodedBytes = juce::int64 (1) << 30;

    double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }

    // True while a connect from this machine to 127.0.0.1:port waits for its answer
    // (state SYN_SENT in /proc/net/tcp).
    bool connectIsPending (int port)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/net/tcp").loadFileAsString());
        const auto remote = "0100007F:" + juce::String::toHexString (port).toUpperCase().paddedLeft ('0', 4);

        for (const auto& line : lines)
        {
            juce::StringArray fields;
            fields.addTokens (line, " ", {});
            fields.removeEmptyStrings();
            if (fields.size() > 3 && fields[2] == remote && fields[3] == "02")
                return true;
        }
        return false;
    }

    class HostileServerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (server.isRunning());
            NameLookups::clear();
            SettingsManager().getInstanceIdentifier();
            configureService (server.address ("/service/"));
        }

        void TearDown() override
        {
            NameLookups::releaseStalled();
            // Every worker handed over ends by itself, soon after its cancel.
            EXPECT_TRUE (WorkerKeeper::waitUntilIdle (10000));
        }

        static void configureService (const juce::String& address)
        {
            SettingsManager().set (StoredTexts::get (StoredTexts::Id::webServiceAddressKey), address);
        }

        juce::String advertisement (const juce::String& imageUrl) const
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("ad_public_id", "ad-9");
            object->setProperty ("ad_copy", "Spin it down");
            object->setProperty ("image_url", imageUrl);
            return juce::JSON::toString (juce::var (object));
        }

        void redirect (const juce::String& path, const juce::String& target, int status = 302)
        {
            LoopbackServer::Route route;
            route.status = status;
            route.headers.set ("Location", target);
            server.setRoute (path, route);
        }

        ScopedTestHome home;
        LoopbackServer server;
    };
}

//==============================================================================
// Compression: curl inflates a transfer coding by itself, so a few kilobytes on the wire
// can become gigabytes before any cap that counts what is read afterwards.

TEST_F (HostileServerTest, AReplyThatInflatesOrNeverEndsFailsWithinTheCap)
{
    // An endless plain body too: the caps count what arrives, whatever its coding.
    const struct { const char* what; const char* encoding; bool image; } cases[] = {
        { "text, transfer-encoded", "transfer", false },
        { "image, transfer-encoded", "transfer", true },
        { "text, content-encoded", "content", false },
        { "image, content-encoded", "content", true },
        { "text, endless and plain", "", false },
        { "image, endless and plain", "", true },
    };

    for (const auto& c : cases)
    {
        LoopbackServer::Route route;
        route.bombEncoding = c.encoding;
        route.bombDecodedBytes = bombDecodedBytes;
        route.endless = route.bombEncoding.isEmpty();
        server.setRoute ("/bomb", route);
        const juce::URL url (server.address ("/bomb"));

        const PeakMemory peak;
        ASSERT_TRUE (peak.isAvailable());
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (c.image)
            EXPECT_FALSE (downloadThroughWorker (url).isValid()) << c.what;
        else
            EXPECT_TRUE (performOnWorkerThread (url, {}, "GET").isEmpty()) << c.what;

        const auto growth = (juce::int64) (peak.riseInMegabytes() * 1024.0 * 1024.0);
        std::cout << "[ figure ] " << c.what << ": peak growth " << growth / 1024 << " KiB in "
                  << juce::roundToInt (millisecondsSince (start)) << " ms" << std::endl;
        EXPECT_LT (growth, peakGrowthBound) << c.what;
    }
}

TEST_F (HostileServerTest, ACancelDuringACompressionBombReturnsAtOnce)
{
    LoopbackServer::Route route;
    route.bombEncoding = "transfer";
    route.bombDecodedBytes = bombDecodedBytes;
    server.setRoute ("/bomb", route);
    const juce::URL url (server.address ("/bomb"));

    for (const bool image : { false, true })
    {
        std::unique_ptr<juce::Thread> worker;
        std::function<void()> cancel;

        if (image)
        {
            auto fetcher = std::make_unique<AsyncImageFetcher> (url, nullptr);
            cancel = [f = fetcher.get()] { f->cancel(); };
            worker = std::move (fetcher);
        }
        else
        {
            auto fetcher = std::make_unique<AsyncWebFetcher> (url, WebRequest::Parameters {}, nullptr, "GET");
            cancel = [f = fetcher.get()] { f->cancel(); };
            worker = std::move (fetcher);
        }

        worker->startThread();

        // Cancelled once the whole bomb is on its way, so the cancel meets whatever the
        // worker does with it.
        const auto sent = [&]
        {
            const auto requests = server.getRequests ("/bomb");
            return std::count_if (requests.begin(), requests.end(), [] (const auto& r) { return r.method == "SENT"; });
        };
        const auto sentBefore = sent();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return sent() > sentBefore; }, 10000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        cancel();
        const auto cancelMs = millisecondsSince (start);
        EXPECT_TRUE (worker->waitForThreadToExit (5000));
        const auto endMs = millisecondsSince (start);

        std::cout << "[ figure ] cancel during a bomb (" << (image ? "image" : "text") << "): cancel "
                  << cancelMs << " ms, worker ended after " << endMs << " ms" << std::endl;
        EXPECT_LT (cancelMs, closeBoundMs) << (image ? "image" : "text");
    }
}

//==============================================================================
// Closing the editor destroys the manager on the message thread: whatever its workers
// wait for (a lookup, a connect, a reply), that returns at once.

namespace
{
    enum class Stage { advertisement, image, view };
    enum class Stall { lookup, connect, drip, endless, silence };

    const char* describe (Stage stage)
    {
        switch (stage)
        {
            case Stage::advertisement: return "advertisement request";
            case Stage::image: return "image download";
            case Stage::view: return "view registration";
        }
        return "";
    }

    const char* describe (Stall stall)
    {
        switch (stall)
        {
            case Stall::lookup: return "slow lookup";
            case Stall::connect: return "stalled connect";
            case Stall::drip: return "slow drip";
            case Stall::endless: return "endless body";
            case Stall::silence: return "no answer";
        }
        return "";
    }
}

TEST_F (HostileServerTest, DestroyingTheManagerNeverWaitsForTheNetwork)
{
    const auto port = juce::String (server.getPort());
    const auto stalledPort = juce::String (server.getStalledPort());

    LoopbackServer::Route drip, endless, silence;
    drip.dripIntervalMs = 100;
    endless.endless = true;
    silence.hang = true;
    for (const auto* base : { "/service", "/elsewhere" })
    {
        server.setRoute (juce::String (base) + "/drip/ad", drip);
        server.setRoute (juce::String (base) + "/endless/ad", endless);
        server.setRoute (juce::String (base) + "/silence/ad", silence);
        server.setRoute (juce::String (base) + "/drip/view", drip);
        server.setRoute (juce::String (base) + "/endless/view", endless);
        server.setRoute (juce::String (base) + "/silence/view", silence);
    }

    // The address that stalls in the given way, and when its stall is under way.
    const auto stallingAddress = [&] (Stall stall) -> juce::String
    {
        switch (stall)
        {
            case Stall::lookup: return "http://" + juce::String (NameLookups::slowHost) + ":" + port + "/elsewhere/";
            case Stall::connect: return "http://127.0.0.1:" + stalledPort + "/elsewhere/";
            case Stall::drip: return server.address ("/service/drip/");
            case Stall::endless: return server.address ("/service/endless/");
            case Stall::silence: return server.address ("/service/silence/");
        }
        return {};
    };

    const auto stallIsUnderWay = [&] (Stall stall, size_t requestsBefore)
    {
        switch (stall)
        {
            case Stall::lookup: return runMessageLoopUntil ([] { return NameLookups::stalledNow() > 0; }, 10000);
            case Stall::connect: return runMessageLoopUntil ([&] { return connectIsPending (server.getStalledPort()); }, 10000);
            case Stall::drip:
            case Stall::endless:
            case Stall::silence: return server.waitForRequests ((int) requestsBefore + 1, 10000);
        }
        return false;
    };

    for (const auto stage : { Stage::advertisement, Stage::image, Stage::view })
    {
        for (const auto stall : { Stall::lookup, Stall::connect, Stall::drip, Stall::endless, Stall::silence })
        {
            const auto what = juce::String (describe (stall)) + " in the " + describe (stage);
            NameLookups::clear();
            configureService (server.address ("/service/"));
            const auto address = stallingAddress (stall);

            ObservedManager observed;

            if (stage == Stage::advertisement)
            {
                configureService (address);
            }
            else if (stage == Stage::image)
            {
                server.setTextRoute ("/service/ad", advertisement (address + "ad"));
            }
            else
            {
                server.setTextRoute ("/service/ad", advertisement ({}));
                observed.manager->fetchAdvertisement();
                ASSERT_TRUE (observed.waitForOutcome()) << what;
                ASSERT_EQ (observed.ready, 1) << what;
                configureService (address);
            }

            const auto requestsBefore = server.getRequests().size();

            if (stage == Stage::view)
                observed.manager->registerAdView();
            else
                observed.manager->fetchAdvertisement();

            ASSERT_TRUE (stallIsUnderWay (stall, requestsBefore + (stage == Stage::image ? 1 : 0))) << what;

            const auto start = juce::Time::getMillisecondCounterHiRes();
            observed.manager.reset();
            const auto closeMs = millisecondsSince (start);

            std::cout << "[ figure ] " << what << ": destroying the manager took " << closeMs << " ms" << std::endl;
            EXPECT_LT (closeMs, closeBoundMs) << what;

            NameLookups::releaseStalled();
            EXPECT_TRUE (WorkerKeeper::waitUntilIdle (10000)) << what;
        }
    }
}

//==============================================================================
// Redirects: the service is asked at fixed addresses, so a 3xx is a failed request, never
// a way to another host, port or kind of server.

TEST_F (HostileServerTest, NoRequestFollowsARedirect)
{
    LoopbackServer elsewhere;
    ASSERT_TRUE (elsewhere.isRunning());
    elsewhere.setTextRoute ("/moved", advertisement ({}));

    const juce::String targets[] = { elsewhere.address ("/moved"),
                                     "ftp://127.0.0.1:" + juce::String (server.getFtpPort()) + "/ad.png" };

    for (const auto& target : targets)
    {
        for (const int status : { 301, 302, 303, 307, 308 })
        {
            redirect ("/service/ad", target, status);
            ObservedManager observed;
            observed.manager->fetchAdvertisement();
            ASSERT_TRUE (observed.waitForOutcome()) << target << " " << status;
            EXPECT_EQ (observed.noAdvertisement, 1) << "advertisement request, " << status << " to " << target;
        }

        // The image: the advertisement shows without it, as after a failed download.
        redirect ("/img/moved", target);
        server.setTextRoute ("/service/ad", advertisement (server.address ("/img/moved")));
        {
            ObservedManager observed;
            observed.manager->fetchAdvertisement();
            ASSERT_TRUE (observed.waitForOutcome()) << target;
            EXPECT_EQ (observed.ready, 1) << "image download, redirected to " << target;
            EXPECT_FALSE (observed.manager->adImage.isValid());
        }

        // The view registration (POST).
        redirect ("/service/view", target);
        server.setTextRoute ("/service/ad", advertisement ({}));
        {
            ObservedManager observed;
            observed.manager->fetchAdvertisement();
            ASSERT_TRUE (observed.waitForOutcome()) << target;
            const auto viewsBefore = server.getRequests ("/service/view").size();
            observed.manager->registerAdView();
            ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getRequests ("/service/view").size() > viewsBefore; }, 10000));
            auto& view = observed.manager->viewFetch;
            EXPECT_TRUE (runMessageLoopUntil ([&] { return view == nullptr || ! view->isThreadRunning(); }, 10000));
        }
    }

    EXPECT_TRUE (elsewhere.getRequests().empty());
    EXPECT_TRUE (server.getRequests ("ftp").empty());
}

//==============================================================================
// ".invalid" never resolves: an address under it is never asked, whoever names it and however
// it is spelled. curl decodes percent-escapes in a host name and, under a UTF-8 locale (as in
// most hosts), maps an international name to the ASCII one it looks up: fullwidth letters,
// the ideographic full stop and invisible characters all spell "invalid" to the resolver.

namespace
{
    // The process's locale for one block: curl converts international host names through it.
    struct ScopedLocale
    {
        explicit ScopedLocale (const char* name)
            : previous (std::setlocale (LC_ALL, nullptr))
        {
            applied = std::setlocale (LC_ALL, name) != nullptr;
        }

        ~ScopedLocale() { std::setlocale (LC_ALL, previous.c_str()); }

        std::string previous;
        bool applied = false;
    };

    // Host names that curl looks up as a name under ".invalid".
    const char* const hostsUnderInvalid[] = {
        "images.quorin-dsp.invalid", "CDN.EXAMPLE.INVALID.", "user@x.invalid:8080", "invalid",
        "img.example.inv%61lid", "img.example%2einvalid", "%69nvalid", "x.INVA%4cID", "x.invalid%2e",
        "x.\xef\xbd\x89\xef\xbd\x8e\xef\xbd\x96\xef\xbd\x81\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x84",  // fullwidth letters
        "x\xe3\x80\x82invalid",                                     // ideographic full stop
        "x.inv%EF%BD%81lid",                                         // an escaped fullwidth letter
        "x.in%C2%ADvalid",                                           // an escaped soft hyphen
        "x.inval%E2%80%8Bid",                                        // an escaped zero-width space
    };
}

TEST_F (HostileServerTest, AnAddressUnderInvalidIsNeverLookedUp)
{
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        ScopedLocale scopedLocale (locale);
        ASSERT_TRUE (scopedLocale.applied) << locale;

        for (const auto* host : hostsUnderInvalid)
        {
            const auto address = "http://" + juce::String::fromUTF8 (host) + "/a.png";
            const auto what = address + " (" + locale + ")";
            NameLookups::clear();

            server.setTextRoute ("/service/ad", advertisement (address));
            ObservedManager observed;
            observed.manager->fetchAdvertisement();
            ASSERT_TRUE (observed.waitForOutcome()) << what;

            // Ready without an image, as after a failed download.
            EXPECT_EQ (observed.ready, 1) << what;
            EXPECT_FALSE (observed.manager->adImage.isValid()) << what;

            EXPECT_TRUE (performOnWorkerThread (juce::URL (address), {}, "GET").isEmpty()) << what;
            EXPECT_TRUE (performOnWorkerThread (juce::URL (address), {}, "POST").isEmpty()) << what;

            // The transfer itself, whoever calls it.
            CurlTransfer transfer;
            juce::MemoryOutputStream body;
            EXPECT_FALSE (transfer.perform (address, nullptr, 1024, body, [] { return false; })) << what;

            EXPECT_TRUE (NameLookups::namesAsked().isEmpty()) << what << " asked for " << NameLookups::namesAsked().joinIntoString (", ");
        }
    }

    // Only the advertisement requests reached the service.
    EXPECT_EQ (server.getRequests().size(), server.getRequests ("/service/ad").size());
}

TEST_F (HostileServerTest, AServiceAddressUnderInvalidIsNeverLookedUp)
{
    ScopedLocale scopedLocale ("C.UTF-8");
    ASSERT_TRUE (scopedLocale.applied);

    // An advertisement from the real service first, so there is a view to register.
    server.setTextRoute ("/service/ad", advertisement ({}));
    ObservedManager observed;
    observed.manager->fetchAdvertisement();
    ASSERT_TRUE (observed.waitForOutcome());
    ASSERT_EQ (observed.ready, 1);

    for (const auto* host : hostsUnderInvalid)
    {
        if (juce::String (host).containsChar (':'))
            continue;  // a port of its own

        const auto service = "http://" + juce::String::fromUTF8 (host) + ":" + juce::String (server.getPort()) + "/service/";
        NameLookups::clear();
        configureService (service);

        EXPECT_FALSE (AdManager::isUsableServiceAddress (observed.manager->getEndpoints().advertisement)) << service;

        ObservedManager other;
        other.manager->fetchAdvertisement();
        EXPECT_EQ (other.noAdvertisement, 1) << service;
        EXPECT_EQ (other.manager->adFetch, nullptr) << service;
        if (other.manager->adFetch != nullptr)
            other.waitForOutcome();

        observed.manager->registerAdView();
        EXPECT_EQ (observed.manager->viewFetch, nullptr) << service;
        if (observed.manager->viewFetch != nullptr)
            observed.manager->viewFetch->waitForThreadToExit (10000);

        EXPECT_TRUE (NameLookups::namesAsked().isEmpty()) << service << " asked for " << NameLookups::namesAsked().joinIntoString (", ");
    }
}

TEST_F (HostileServerTest, TheNameLookedUpIsTheOneJudged)
{
    ScopedLocale scopedLocale ("C.UTF-8");
    ASSERT_TRUE (scopedLocale.applied);
    const auto port = juce::String (server.getPort());
    server.setTextRoute ("/service/ad", advertisement ({}));

    // An escaped host is asked by its decoded name, an international one by its ASCII name.
    const struct { const char* address; const char* lookedUp; } cases[] = {
        { "http://b%C3%BCcher.ostrel.test:{port}/a", "xn--bcher-kva.ostrel.test" },
        { "http://B\xc3\xbc" "cher.OSTREL.test:{port}/a", "xn--bcher-kva.ostrel.test" },
        { "http://sl%6fw-lookup.ostrel.test:{port}/service/ad", NameLookups::slowHost },
    };

    for (const auto& c : cases)
    {
        NameLookups::clear();
        NameLookups::releaseStalled();
        const auto address = juce::String::fromUTF8 (c.address).replace ("{port}", port);
        performOnWorkerThread (juce::URL (address), {}, "GET");
        EXPECT_EQ (NameLookups::namesAsked(), juce::StringArray (c.lookedUp)) << address;
    }

    // The slow host answers 127.0.0.1: the request reached the service.
    EXPECT_EQ (server.getRequests ("/service/ad").size(), 1u);
}
