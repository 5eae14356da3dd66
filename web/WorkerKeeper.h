#pragma once

// Takes over web workers that were cancelled but may not have ended yet, so whoever lets
// them go (the message thread, closing an editor) never waits for a lookup, a connect, a
// reply or a decoder: a thread of the keeper's own deletes each worker, and a worker's
// destructor waits for its (cancelled, so soon ending) thread there.
//
// One per process and loaded library, made on first use. It outlives every editor, but not
// the library: when the library unloads (or the process ends) it waits, at most
// stopTimeoutMs, until every worker it holds has ended and been deleted, so no worker
// thread runs on in code that is gone.
//
// adopt and waitUntilIdle: any thread.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class WorkerKeeper
{
public:
    // A cancelled worker ends within milliseconds; this bounds the wait at unload.
    static constexpr int stopTimeoutMs = 5000;

    // Takes the worker, whose cancel must already have been called, and deletes it on the
    // keeper's thread. Returns at once.
    static void adopt (std::unique_ptr<juce::Thread> worker);

    // True when every worker handed over so far has been deleted, within timeoutMs.
    static bool waitUntilIdle (int timeoutMs);

    ~WorkerKeeper();

private:
    WorkerKeeper();
    static WorkerKeeper& getInstance();
    void deleteWorkers();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<juce::Thread>> workers;
    int beingDeleted = 0;
    bool stopping = false;
    bool stopped = false;
    std::thread deleter;

    JUCE_DECLARE_NON_COPYABLE (WorkerKeeper)
};
