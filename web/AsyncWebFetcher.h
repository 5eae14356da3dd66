#pragma once

// One HTTP request on a thread of its own ("Background Web Fetcher Thread"): sends the
// parameters as GET or POST and hands the reply text (empty on any failure) to a callback
// on the message thread. A worker serves exactly one request and is never restarted.
//
// The owner (message thread) constructs it, calls startThread once, and later cancels it
// and hands it to the WorkerKeeper, or deletes it: the destructor cancels the exchange and
// waits for the thread to end. The thread is never killed: a killed thread can leave a lock
// held or the heap broken, while a cancelled exchange ends whatever it waits for.
// cancel: any thread. The callback: message thread.

#include "web/WebRequest.h"

#include <juce_core/juce_core.h>

#include <functional>

class AsyncWebFetcher : public juce::Thread
{
public:
    using Parameters = WebRequest::Parameters;
    using ReplyCallback = std::function<void (const juce::String&)>;

    AsyncWebFetcher (const juce::URL& url, const Parameters& parameters, ReplyCallback onReply,
                     const juce::String& method);
    ~AsyncWebFetcher() override;

    // Asks the thread to exit and cancels the exchange under way; does not wait.
    void cancel();

    void run() override;

private:
    WebRequest request;
    juce::URL url;
    Parameters parameters;
    ReplyCallback onReply;
    juce::String method;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncWebFetcher)
};
