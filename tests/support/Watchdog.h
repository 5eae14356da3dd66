#pragma once

// For tests of calls that once hung forever (a FIFO opened for reading, a parser that never
// moves on, a read of /dev/zero): while a Watchdog lives, a thread of its own waits for it
// to be destroyed, and when that has not happened within the bound it prints what hung and
// ends the test process with a failure. A hung call cannot be abandoned, and a test that
// regresses must fail in seconds rather than hold the whole run until CTest's timeout. The
// bound is a last resort and generous; tests assert the real limit on elapsedMs().

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog
{
public:
    static constexpr std::chrono::seconds defaultBound { 20 };

    explicit Watchdog (std::string whatRuns, std::chrono::milliseconds bound = defaultBound)
        : what (std::move (whatRuns)),
          started (std::chrono::steady_clock::now()),
          watcher ([this, bound]
                   {
                       std::unique_lock<std::mutex> lock (mutex);
                       if (! finishedChanged.wait_for (lock, bound, [this] { return finished; }))
                       {
                           std::fprintf (stderr, "\nFAILED: %s did not return within %lld ms\n", what.c_str(),
                                         (long long) bound.count());
                           std::fflush (stderr);
                           std::_Exit (EXIT_FAILURE);
                       }
                   })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        finishedChanged.notify_all();
        watcher.join();
    }

    double elapsedMs() const
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    const std::string what;
    const std::chrono::steady_clock::time_point started;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::thread watcher;
};
