#pragma once

// The run loop a Linux VST3 host offers its plug-in views (Steinberg::Linux::IRunLoop): a
// view registers the file descriptors it wants watched and its timers, and the host calls
// them from its own loop. Like Ardour, this host hands the same loop to every view it opens.
// runFor and runUntil wait in poll() and call the handlers; nothing runs between them. The
// same wait serves the host's own X connection (HostDisplay), as a toolkit's main loop
// serves its own connection beside the plug-in's descriptors.
//
// Host main thread only: registration comes from the plug-in on the thread that calls into
// its views, which is this one.

#include <pluginterfaces/gui/iplugview.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class SharedRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    SharedRunLoop() = default;
    ~SharedRunLoop();

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // The loop belongs to the host and outlives every view: references are counted, never
    // used to delete it.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // Runs the loop for this long.
    void runFor (int milliseconds);
    // Runs the loop until the condition holds (checked at every wake-up and at least every
    // 50 ms); false when the time ran out first.
    bool runUntil (const std::function<bool()>& condition, int timeoutMs);
    // The same, serving only the host's own connection: a host busy with its own windows,
    // whose plug-in finds everything that happened meanwhile when the loop serves it again.
    bool runHostUntil (const std::function<bool()>& condition, int timeoutMs);

    // The host's own connection: its descriptor, and what reads its events (called when it
    // is readable and at every wake-up, for events already read into the client's queue).
    // Not a plug-in's: not counted as a dispatch. A negative descriptor removes it.
    void setHostConnection (int fd, std::function<void()> readEvents);

    int getNumEventHandlers() const noexcept { return (int) handlers.size(); }
    int getNumTimers() const noexcept { return (int) timers.size(); }
    // Every call of a registered handler so far (descriptor events and timers).
    std::uint64_t getNumDispatches() const noexcept { return numDispatches; }

private:
    using Clock = std::chrono::steady_clock;

    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    struct TimerRegistration
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    // Waits until the deadline, a descriptor event or the next timer, and calls what is due.
    void runOnce (Clock::time_point deadline);
    bool isRegistered (const Registration& r) const;
    bool isRegistered (const Steinberg::Linux::ITimerHandler* handler) const;

    std::vector<Registration> handlers;
    std::vector<TimerRegistration> timers;
    // Kept between wake-ups so that the loop itself allocates nothing while it runs.
    std::vector<pollfd> pollSet;
    std::vector<Registration> ready;
    std::vector<Steinberg::Linux::ITimerHandler*> dueTimers;
    std::uint64_t numDispatches = 0;
    int hostFd = -1;
    std::function<void()> readHostEvents;
    Steinberg::uint32 refCount = 1;
};
