#include "platform/IntervalTicker.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

// A timerfd in JUCE's event loop. A loop that falls behind reads several expirations at
// once and ticks once for them.
class IntervalTicker::Clock
{
public:
    explicit Clock (IntervalTicker& ownerToTick)
        : owner (ownerToTick), fd (::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (fd >= 0)
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { expire(); });
    }

    ~Clock()
    {
        if (fd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            ::close (fd);
        }
    }

    bool isValid() const noexcept { return fd >= 0; }

    void set (int intervalMs)
    {
        itimerspec period {};
        period.it_interval.tv_sec = intervalMs / 1000;
        period.it_interval.tv_nsec = (long) (intervalMs % 1000) * 1000000L;
        period.it_value = period.it_interval;
        ::timerfd_settime (fd, 0, &period, nullptr);
    }

private:
    void expire()
    {
        std::uint64_t expirations = 0;
        if (::read (fd, &expirations, sizeof (expirations)) == (ssize_t) sizeof (expirations) && owner.isRunning())
            owner.onTick();
    }

    IntervalTicker& owner;
    int fd;
};

#else

class IntervalTicker::Clock : private juce::Timer
{
public:
    explicit Clock (IntervalTicker& ownerToTick) : owner (ownerToTick) {}
    ~Clock() override { stopTimer(); }

    bool isValid() const noexcept { return true; }

    void set (int intervalMs)
    {
        if (intervalMs > 0)
            startTimer (intervalMs);
        else
            stopTimer();
    }

private:
    void timerCallback() override { owner.onTick(); }

    IntervalTicker& owner;
};

#endif

IntervalTicker::IntervalTicker (std::function<void()> callback)
    : onTick (std::move (callback)),
      clock (std::make_unique<Clock> (*this))
{
}

IntervalTicker::~IntervalTicker()
{
    stop();
}

void IntervalTicker::start (int newIntervalMs)
{
    if (newIntervalMs <= 0 || ! clock->isValid())
        return;

    intervalMs = newIntervalMs;
    clock->set (intervalMs);
}

void IntervalTicker::stop()
{
    if (intervalMs == 0)
        return;

    intervalMs = 0;
    clock->set (0);
}
