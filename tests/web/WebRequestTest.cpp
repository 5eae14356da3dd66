#include "web/WebRequest.h"

#include "LoopbackServer.h"
#include "WebWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    class WebRequestTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (server.isRunning()); }

        LoopbackServer server;
    };

    struct MethodCase
    {
        const char* methodText;
        const char* sentAs;
    };

    class WebRequestMethodTest : public WebRequestTest,
                                 public ::testing::WithParamInterface<MethodCase> {};
}

TEST_P (WebRequestMethodTest, OnlyTheExactPostTextSendsAPostWithTheParametersAsBody)
{
    server.setTextRoute ("/echo", "ok");
    const WebRequest::Parameters parameters { { "first", "1" }, { "second", "two" } };

    EXPECT_EQ (performOnWorkerThread (juce::URL (server.address ("/echo")), parameters, GetParam().methodText), "ok");

    const auto requests = server.getRequests ("/echo");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, GetParam().sentAs);

    if (requests[0].method == "POST")
    {
        EXPECT_EQ (requests[0].body, "first=1&second=two");
        EXPECT_TRUE (requests[0].query.isEmpty());
        EXPECT_EQ (requests[0].contentType, "application/x-www-form-urlencoded");
    }
    else
    {
        EXPECT_EQ (requests[0].query, "first=1&second=two");
        EXPECT_TRUE (requests[0].body.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P (MethodTexts, WebRequestMethodTest,
                          ::testing::Values (MethodCase { "POST", "POST" }, MethodCase { "post", "GET" },
                                             MethodCase { "Post", "GET" }, MethodCase { "", "GET" },
                                             MethodCase { "GET", "GET" }, MethodCase { "PUT", "GET" }));

TEST_F (WebRequestTest, ParametersKeepTheirOrderAndEmptyValues)
{
    server.setTextRoute ("/echo", "ok");
    const WebRequest::Parameters parameters { { "zeta", "last?" }, { "alpha", "" }, { "mid", "a b&c=d" } };

    performOnWorkerThread (juce::URL (server.address ("/echo")), parameters, "GET");
    performOnWorkerThread (juce::URL (server.address ("/echo")), parameters, "POST");

    const auto requests = server.getRequests ("/echo");
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].query, "zeta=last%3F&alpha&mid=a%20b%26c%3Dd");
    EXPECT_EQ (requests[1].body, "zeta=last%3F&alpha&mid=a%20b%26c%3Dd");
}

TEST_F (WebRequestTest, OnlyStatus200GivesTheBody)
{
    const struct { int status; const char* expected; } cases[] = {
        { 200, "the body" }, { 204, "" }, { 404, "" }, { 500, "" }
    };

    for (const auto& c : cases)
    {
        server.setTextRoute ("/status", c.status == 204 ? "" : "the body", c.status);
        EXPECT_EQ (performOnWorkerThread (juce::URL (server.address ("/status")), {}, "GET"), c.expected)
            << "status " << c.status;
    }
}

TEST_F (WebRequestTest, AReplyOverTheCapIsNoReply)
{
    const auto cap = (int) WebRequest::maxReplyBytes;
    const struct { int length; bool declared; bool accepted; } cases[] = {
        { cap, true, true }, { cap, false, true }, { cap + 1, true, false }, { cap + 1, false, false },
        { 4 * cap, false, false }
    };

    for (const auto& c : cases)
    {
        LoopbackServer::Route route;
        route.body = "x";
        route.repeatCount = c.length;
        route.omitLength = ! c.declared;
        server.setRoute ("/big", route);

        const auto reply = performOnWorkerThread (juce::URL (server.address ("/big")), {}, "GET");
        EXPECT_EQ (reply.length(), c.accepted ? c.length : 0)
            << c.length << " bytes, length " << (c.declared ? "declared" : "not declared");
    }
}

TEST_F (WebRequestTest, ABodyIsReadAsUtf8)
{
    server.setTextRoute ("/text", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"));
    EXPECT_EQ (performOnWorkerThread (juce::URL (server.address ("/text")), {}, "GET"),
               juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"));
}

TEST_F (WebRequestTest, OffAJuceThreadTheReplyIsEmptyEvenWhenTheServerAnswers)
{
    server.setTextRoute ("/echo", "ok");
    juce::String reply = "unset";

    std::thread plain ([&] {
        WebRequest request;
        reply = request.perform (juce::URL (server.address ("/echo")), {}, "GET");
    });
    plain.join();

    EXPECT_TRUE (reply.isEmpty());
    EXPECT_EQ (server.getRequests ("/echo").size(), 1u);
}

TEST_F (WebRequestTest, AddressesThatAreNotHttpOrHttpsAreNeverOpened)
{
    const auto secret = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("web-request-secret", ".txt");
    secret.replaceWithText ("secret");

    for (const auto& address : { juce::URL (secret), juce::URL ("ftp://127.0.0.1:" + juce::String (server.getPort()) + "/x"),
                                 juce::URL ("gopher://127.0.0.1:" + juce::String (server.getPort()) + "/x") })
        EXPECT_TRUE (performOnWorkerThread (address, {}, "GET").isEmpty()) << address.toString (false);

    EXPECT_TRUE (server.getRequests().empty());
    secret.deleteFile();
}
