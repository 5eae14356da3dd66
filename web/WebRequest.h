#pragma once

// One blocking HTTP exchange at a time, meant to run on a worker juce::Thread: sends a
// GET or POST with name/value parameters and returns the reply body as text (the empty
// text on any failure). The exchange under way (a CurlTransfer) is kept behind a lock so
// another thread can cancel it, whatever it waits for.
//
// perform and fetch: the worker thread (a juce::Thread). cancel: any thread. Destruction:
// the owner's thread, after the worker thread has ended.

#include "web/CurlTransfer.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

class WebRequest
{
public:
    using Parameters = std::vector<std::pair<juce::String, juce::String>>;

    // A text reply grows from this size.
    static constexpr int initialBodyBytes = 256;

    // The longest text reply accepted: the advertisement is a handful of short fields, so
    // anything larger is not an answer of the service and is treated as no reply.
    static constexpr juce::int64 maxReplyBytes = 64 * 1024;

    WebRequest() = default;
    ~WebRequest();

    // The reply body of one exchange, or the empty text when: the calling thread is not a
    // running juce::Thread or is asked to exit, the address is not one that is ever asked
    // (see fetch), the exchange fails, the status is not 200, or the body is longer than
    // maxReplyBytes. POST is used exactly when method equals the stored POST method text
    // (case matters); the parameters go form-encoded into the body for POST and into the
    // query for GET, in the order given, empty values included.
    juce::String perform (const juce::URL& url, const Parameters& parameters, const juce::String& method);

    // One exchange: a GET of address with its parameters in the query, or with usePost a
    // POST of them as the form-encoded body; appends the reply body to body. True when it
    // completed with status 200 and at most maxBytes of body. Nothing is asked at all, and
    // the result is false, when the calling juce::Thread is asked to exit, or the address is
    // not http or https, or its host is under ".invalid" (which never resolves).
    bool fetch (const juce::URL& address, bool usePost, juce::int64 maxBytes, juce::MemoryOutputStream& body);

    // Cancels the exchange under way, if any, under the lock; does not wait.
    void cancel();

    // False unless the calling thread is a juce::Thread that is running and not asked to exit.
    static bool callingThreadMayContinue();

    // True when method is exactly the stored POST method text.
    static bool isPostMethod (const juce::String& method);

    static juce::URL withParameters (const juce::URL& url, const Parameters& parameters);

    // The parameters of address as a form-encoded body, as juce::URL puts them in a query.
    static juce::String formEncode (const juce::URL& address);

    // True for an address the plug-in may ask: http or https, and not under ".invalid" as
    // curl reads the host (see WebAddress::mayBeAsked).
    static bool mayAsk (const juce::URL& address);

private:
    static bool callingThreadIsAskedToExit();

    juce::CriticalSection lock;
    std::unique_ptr<CurlTransfer> transfer;

    JUCE_DECLARE_NON_COPYABLE (WebRequest)
};
