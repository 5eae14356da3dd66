#pragma once

// Runs WebRequest::perform on a juce::Thread of its own (the only kind of thread it
// answers on) and waits for it, bounded.

#include "web/WebRequest.h"

#include <juce_core/juce_core.h>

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
