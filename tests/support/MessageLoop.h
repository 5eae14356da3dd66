#pragma once

// Runs the JUCE message loop on the test's (message) thread until a condition holds or a
// timeout passes, so tests wait for timers and posted work without sleeping blindly.

#include <juce_events/juce_events.h>

#include <functional>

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
