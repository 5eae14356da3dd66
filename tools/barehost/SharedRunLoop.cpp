#include "tools/barehost/SharedRunLoop.h"

#include <algorithm>

using namespace Steinberg;

SharedRunLoop::~SharedRunLoop() = default;

tresult PLUGIN_API SharedRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;

    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;

    handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                    [handler] (const Registration& r) { return r.handler == handler; }),
                    handlers.end());
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    const auto interval = std::chrono::milliseconds (milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    const auto before = timers.size();
    timers.erase (std::remove_if (timers.begin(), timers.end(),
                                  [handler] (const TimerRegistration& t) { return t.handler == handler; }),
                  timers.end());
    return timers.size() != before ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API SharedRunLoop::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
    {
        addRef();
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultTrue;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API SharedRunLoop::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API SharedRunLoop::release()
{
    return refCount > 1 ? --refCount : refCount;
}

void SharedRunLoop::setHostConnection (int fd, std::function<void()> readEvents)
{
    hostFd = fd;
    readHostEvents = fd >= 0 ? std::move (readEvents) : nullptr;
}

void SharedRunLoop::runFor (int milliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (milliseconds);

    while (Clock::now() < deadline)
        runOnce (deadline);
}

bool SharedRunLoop::runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    constexpr auto checkInterval = std::chrono::milliseconds (50);

    while (! condition())
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;

        runOnce (std::min (deadline, now + checkInterval));
    }
    return true;
}

bool SharedRunLoop::runHostUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    constexpr auto checkInterval = std::chrono::milliseconds (10);

    while (! condition())
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;

        if (readHostEvents != nullptr)
            readHostEvents();

        pollfd host { hostFd, POLLIN, 0 };
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (std::min (deadline - now, Clock::duration (checkInterval)));
        ::poll (&host, hostFd >= 0 ? 1 : 0, (int) wait.count() + 1);
    }
    return true;
}

bool SharedRunLoop::isRegistered (const Registration& r) const
{
    return std::any_of (handlers.begin(), handlers.end(),
                        [&r] (const Registration& h) { return h.handler == r.handler && h.fd == r.fd; });
}

bool SharedRunLoop::isRegistered (const Linux::ITimerHandler* handler) const
{
    return std::any_of (timers.begin(), timers.end(),
                        [handler] (const TimerRegistration& t) { return t.handler == handler; });
}

void SharedRunLoop::runOnce (Clock::time_point deadline)
{
    if (readHostEvents != nullptr)
        readHostEvents();

    auto wakeAt = deadline;
    for (const auto& t : timers)
        wakeAt = std::min (wakeAt, t.due);

    pollSet.clear();
    if (hostFd >= 0)
        pollSet.push_back ({ hostFd, POLLIN, 0 });
    for (const auto& h : handlers)
        if (std::none_of (pollSet.begin(), pollSet.end(), [&h] (const pollfd& p) { return p.fd == h.fd; }))
            pollSet.push_back ({ h.fd, POLLIN, 0 });

    const auto now = Clock::now();
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wakeAt - now).count();
    const int timeoutMs = (int) std::max<long long> (0, wait + (wakeAt > now ? 1 : 0));

    if (::poll (pollSet.data(), (nfds_t) pollSet.size(), timeoutMs) > 0)
    {
        // The handlers may register and unregister (JUCE re-registers all its descriptors
        // when one changes): call each registration seen now only while it still exists.
        ready.clear();
        for (const auto& p : pollSet)
        {
            if (p.revents != 0 && p.fd == hostFd && readHostEvents != nullptr)
                readHostEvents();
            if (p.revents != 0)
                for (const auto& h : handlers)
                    if (h.fd == p.fd)
                        ready.push_back (h);
        }

        for (const auto& r : ready)
        {
            if (! isRegistered (r))
                continue;

            ++numDispatches;
            r.handler->onFDIsSet (r.fd);
        }
    }

    if (timers.empty())
        return;

    const auto afterPoll = Clock::now();
    dueTimers.clear();
    for (auto& t : timers)
    {
        if (t.due <= afterPoll)
        {
            dueTimers.push_back (t.handler);
            t.due = afterPoll + t.interval;
        }
    }

    for (auto* handler : dueTimers)
    {
        if (! isRegistered (handler))
            continue;

        ++numDispatches;
        handler->onTimer();
    }
}
