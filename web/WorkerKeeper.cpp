#include "web/WorkerKeeper.h"

#include <chrono>

WorkerKeeper& WorkerKeeper::getInstance()
{
    // A static of this library: destroyed when the library unloads, or at exit.
    static WorkerKeeper keeper;
    return keeper;
}

WorkerKeeper::WorkerKeeper()
    : deleter ([this] { deleteWorkers(); })
{
}

WorkerKeeper::~WorkerKeeper()
{
    std::unique_lock<std::mutex> lock (mutex);
    stopping = true;
    changed.notify_all();

    const bool ended = changed.wait_for (lock, std::chrono::milliseconds (stopTimeoutMs), [this] { return stopped; });
    lock.unlock();

    if (ended)
        deleter.join();
    else
        deleter.detach();  // a worker that ignores its cancel; waiting on would hang the host
}

void WorkerKeeper::adopt (std::unique_ptr<juce::Thread> worker)
{
    if (worker == nullptr)
        return;

    auto& keeper = getInstance();
    const std::lock_guard<std::mutex> lock (keeper.mutex);
    keeper.workers.push_back (std::move (worker));
    keeper.changed.notify_all();
}

bool WorkerKeeper::waitUntilIdle (int timeoutMs)
{
    auto& keeper = getInstance();
    std::unique_lock<std::mutex> lock (keeper.mutex);
    return keeper.changed.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                    [&] { return keeper.workers.empty() && keeper.beingDeleted == 0; });
}

void WorkerKeeper::deleteWorkers()
{
    juce::Thread::setCurrentThreadName ("Web Worker Keeper");
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        changed.wait (lock, [this] { return stopping || ! workers.empty(); });

        if (workers.empty())
            break;

        auto worker = std::move (workers.front());
        workers.pop_front();
        ++beingDeleted;
        lock.unlock();

        worker.reset();  // its destructor waits until its thread has ended

        lock.lock();
        --beingDeleted;
        changed.notify_all();
    }

    stopped = true;
    changed.notify_all();
}
