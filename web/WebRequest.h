#pragma once

// One blocking HTTP exchange at a time, meant to run on a worker juce::Thread: sends a
// GET or POST with name/value parameters and returns the reply body as text (the empty
// text on any failure). The stream of the exchange under way is kept behind a lock so
// another thread can cancel a connect or read that hangs.
//
// perform, openStream and readBody: the worker thread (a juce::Thread). cancelStream: any
// thread. Destruction: the owner's thread, after the worker thread has ended.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class WebRequest
{
public:
    using Parameters = std::vector<std::pair<juce::String, juce::String>>;

    // Bodies are read through one heap buffer of this size into a growing memory stream.
    static constexpr int chunkBytes = 8192;
    static constexpr int initialBodyBytes = 256;

    // The longest text reply accepted: the advertisement is a handful of short fields, so
    // anything larger is not an answer of the service and is treated as no reply.
    static constexpr juce::int64 maxReplyBytes = 64 * 1024;

    WebRequest() = default;
    ~WebRequest();

    // The reply body of one exchange, or the empty text when: the calling thread is not a
    // running juce::Thread or is asked to exit, the address is not http or https, connecting
    // fails, the status is not 200, the stream reports an error, or the body is longer than
    // maxReplyBytes. POST is used exactly when method equals the stored POST method text
    // (case matters); the parameters go into the body for POST and the query for GET, in
    // the order given, empty values included.
    juce::String perform (const juce::URL& url, const Parameters& parameters, const juce::String& method);

    // Makes a new stream for the address (replacing and deleting the previous one) under
    // the lock. Null, and no stream made, when the calling juce::Thread is asked to exit or
    // the address is not http or https. The stream stays owned by this object.
    juce::WebInputStream* openStream (const juce::URL& address, bool usePost);

    // Cancels the current stream, if any, under the lock; does not wait.
    void cancelStream();

    // Appends the stream's body to destination in chunks of chunkBytes. False when the
    // stream reports an error, the calling thread should stop, or the body would exceed
    // maxBytes.
    static bool readBody (juce::WebInputStream& stream, juce::int64 maxBytes, juce::MemoryOutputStream& destination);

    // False unless the calling thread is a juce::Thread that is running and not asked to exit.
    static bool callingThreadMayContinue();

    // True when method is exactly the stored POST method text.
    static bool isPostMethod (const juce::String& method);

    static juce::URL withParameters (const juce::URL& url, const Parameters& parameters);

private:
    static bool callingThreadIsAskedToExit();

    juce::CriticalSection lock;
    std::unique_ptr<juce::WebInputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (WebRequest)
};
