#pragma once

// The web workers driven from a test, each bounded in time: WebRequest::perform on a
// juce::Thread of its own (the only kind of thread it answers on), and an image download
// through an AsyncImageFetcher, whose result arrives on the message thread (the test's).

#include "web/AsyncImageFetcher.h"
#include "web/WebRequest.h"

#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

inline juce::String performOnWorkerThread (const juce::URL& url, const WebRequest::Parameters& parameters,
                                           const juce::String& method)
{
    struct Worker : juce::Thread
    {
        Worker (const juce::URL& u, const WebRequest::Parameters& p, const juce::String& m)
            : juce::Thread ("Web request test worker"), url (u), parameters (p), method (m) {}

        void run() override { reply = request.perform (url, parameters, method); }

        WebRequest request;
        juce::URL url;
        WebRequest::Parameters parameters;
        juce::String method;
        juce::String reply;
    };

    Worker worker (url, parameters, method);
    worker.startThread();
    worker.waitForThreadToExit (20000);
    return worker.reply;
}

// The image the worker delivers (null when the download or the decoding failed); a worker
// that delivers nothing within a minute fails the test.
inline juce::Image downloadThroughWorker (const juce::URL& url)
{
    juce::Image result;
    bool delivered = false;
    AsyncImageFetcher fetcher (url, [&] (const juce::Image& image) { result = image; delivered = true; });
    fetcher.startThread();
    runMessageLoopUntil ([&] { return delivered; }, 60000);
    EXPECT_TRUE (delivered);
    return result;
}
