#pragma once

// A periodic tick on the message thread that costs one wake-up per period and nothing
// else. On Linux it is a timerfd whose descriptor JUCE's event loop watches beside its
// others (in a plug-in, the host's run loop watches it), so a tick is one return from the
// loop's poll: no timer thread waking, posting a message and waiting for its delivery, as
// each tick of a juce::Timer does. Elsewhere it is a juce::Timer.
//
// Message thread only; the callback runs on the message thread.

#include <functional>
#include <memory>

class IntervalTicker
{
public:
    explicit IntervalTicker (std::function<void()> onTick);
    ~IntervalTicker();

    // (Re)starts ticking every intervalMs, the first tick one interval from now.
    void start (int intervalMs);
    void stop();

    bool isRunning() const noexcept { return intervalMs > 0; }
    int getInterval() const noexcept { return intervalMs; }

private:
    class Clock;

    std::function<void()> onTick;
    std::unique_ptr<Clock> clock;
    int intervalMs = 0;

    IntervalTicker (const IntervalTicker&) = delete;
    IntervalTicker& operator= (const IntervalTicker&) = delete;
};
