#pragma once

// Runs the JUCE message loop on the test's (message) thread until a condition holds or a
// timeout passes, so tests wait for timers and posted work without sleeping blindly; and
// until everything posted so far has run, before a test checks that something did not
// happen.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
    // JUCE's own loop step on Linux and Windows (the modal loop helpers are off in this build).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Posts a message and runs the loop until it has been delivered: the queue is first in,
// first out, so every message posted before it (a modal component's callbacks, an async
// update) has run by then. Timers post when they are due, so this does not wait for them.
inline bool runMessagesPostedSoFar (int timeoutMs = 10000)
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return runMessageLoopUntil ([delivered] { return *delivered; }, timeoutMs);
}
