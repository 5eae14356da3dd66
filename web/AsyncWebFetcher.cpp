#include "web/AsyncWebFetcher.h"

#include <juce_events/juce_events.h>

AsyncWebFetcher::AsyncWebFetcher (const juce::URL& address, const Parameters& requestParameters,
                                  ReplyCallback replyCallback, const juce::String& methodText)
    : juce::Thread ("Background Web Fetcher Thread"),
      url (address),
      parameters (requestParameters),
      onReply (std::move (replyCallback)),
      method (methodText)
{
}

AsyncWebFetcher::~AsyncWebFetcher()
{
    cancel();
    // Without a time limit, and never juce::Thread::stopThread: that kills a thread which
    // does not end in time. The cancelled exchange ends at once, whatever it waited for;
    // an owner that must not wait at all hands the worker to the WorkerKeeper instead.
    waitForThreadToExit (-1);
}

void AsyncWebFetcher::cancel()
{
    signalThreadShouldExit();
    request.cancel();
}

void AsyncWebFetcher::run()
{
    const auto reply = request.perform (url, parameters, method);

    if (threadShouldExit() || onReply == nullptr)
        return;

    // The job holds copies, never the worker, which may be gone when it runs.
    juce::MessageManager::callAsync ([callback = onReply, reply] { callback (reply); });
}
