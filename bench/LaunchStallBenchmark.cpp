// What opening a link costs the host's other threads. A thread rewrites a large resident
// buffer, one write per page, pass after pass (as an audio thread touches its buffers, in a
// host whose memory is large); links are opened meanwhile, and the longest pass is the
// stall. Three ways, taken in turn in the same run so the machine's load falls on all
// alike:
// - rest: no launch at all, the passes' own spread;
// - forked: the launch as it was before the host stopped being forked: fork() a child that
//   starts the program with posix_spawnp and exits (kept here only to compare with);
// - launcher: BrowserLauncher::openWebAddress as shipped.
// Reported per buffer size: the worst pass of each way in milliseconds, forked over
// launcher and launcher over rest, and how long the launching (message) thread is held.
// On a busy machine a pass also waits for a core: the most CPU time a pass took and the
// most page faults it met tell a stall of the launch (the writer's faults, time spent in
// the kernel on its behalf) from a wait for a core.
// A stand-in xdg-open (/bin/true) is first on PATH: no browser opens.
//   build/bench/LaunchStallBenchmark

#include "bench/BenchmarkMain.h"
#include "bench/Median.h"
#include "bench/ThreadCpuClock.h"
#include "platform/BrowserLauncher.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
    constexpr int launchesPerWay = 20;
    constexpr int passesAfterLaunch = 2;   // the pass a launch fell into, and a whole one after it

    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    long threadPageFaults()
    {
        rusage usage {};
        ::getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    void keepLargest (std::atomic<int64_t>& largest, int64_t value)
    {
        auto current = largest.load();
        while (value > current && ! largest.compare_exchange_weak (current, value)) {}
    }

    // Rewrites every page of its buffer, pass after pass, on a thread of its own, and keeps
    // the longest pass, the most CPU time and the most page faults of a pass since the last
    // reset.
    class PageWriter
    {
    public:
        explicit PageWriter (size_t bytes)
            : pageSize ((size_t) ::sysconf (_SC_PAGESIZE)), size (bytes), memory (new unsigned char[bytes])
        {
            std::fill (memory.get(), memory.get() + size, (unsigned char) 1);   // resident from the start
            thread = std::thread ([this] { run(); });
            waitForPasses (passesAfterLaunch);
        }

        ~PageWriter()
        {
            stop = true;
            thread.join();
        }

        void resetWorst()
        {
            worstNs = 0;
            worstCpuNs = 0;
            mostFaults = 0;
        }

        double worstMs() const { return (double) worstNs.load() * 1.0e-6; }
        double worstCpuMs() const { return (double) worstCpuNs.load() * 1.0e-6; }
        double faults() const { return (double) mostFaults.load(); }

        void waitForPasses (int count) const
        {
            const auto target = passes.load() + (uint64_t) count;
            while (passes.load() < target)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

    private:
        void run()
        {
            volatile unsigned char* bytes = memory.get();
            while (! stop)
            {
                const auto faults0 = threadPageFaults();
                const auto cpu0 = threadCpuSeconds();
                const auto start = Clock::now();
                for (size_t offset = 0; offset < size; offset += pageSize)
                    bytes[offset] = (unsigned char) (bytes[offset] + 1);
                const auto ns = (int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();

                keepLargest (worstNs, ns);
                keepLargest (worstCpuNs, (int64_t) ((threadCpuSeconds() - cpu0) * 1.0e9));
                keepLargest (mostFaults, threadPageFaults() - faults0);
                ++passes;
            }
        }

        const size_t pageSize, size;
        std::unique_ptr<unsigned char[]> memory;
        std::atomic<int64_t> worstNs { 0 }, worstCpuNs { 0 }, mostFaults { 0 };
        std::atomic<uint64_t> passes { 0 };
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // The launch as it was: a forked intermediate child starts the program and exits.
    bool launchThroughForkedChild (const char* program, const char* argument)
    {
        char* argv[] = { const_cast<char*> (program), const_cast<char*> (argument), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        const pid_t child = fork();
        if (child == 0)
        {
            pid_t started = 0;
            _exit (posix_spawnp (&started, program, &actions, nullptr, argv, environ) == 0 ? 0 : 1);
        }

        posix_spawn_file_actions_destroy (&actions);
        int status = 0;
        return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    // A folder holding "xdg-open" (a link to /bin/true), first on PATH while it lives.
    struct StandInOnPath
    {
        StandInOnPath()
        {
            folder.createDirectory();
            ::symlink ("/bin/true", folder.getChildFile ("xdg-open").getFullPathName().toRawUTF8());
            ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        ~StandInOnPath()
        {
            ::setenv ("PATH", oldPath.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        const juce::String oldPath { std::getenv ("PATH") };
        const juce::File folder { juce::File::createTempFile ("launch-stall") };
    };

    void launchStall (benchmark::State& state)
    {
        const auto megabytes = (size_t) state.range (0);
        const char* address = "https://quorin-dsp.invalid/";
        StandInOnPath standIn;
        PageWriter writer (megabytes << 20);

        enum Way { rest, forked, launcher, ways };
        double worst[ways] = {}, worstCpu[ways] = {}, faults[ways] = {};
        std::vector<double> held[ways];
        bool allStarted = true;

        for (auto _ : state)
        {
            for (int i = 0; i < launchesPerWay; ++i)
            {
                for (int way = 0; way < ways; ++way)
                {
                    writer.resetWorst();
                    const auto start = Clock::now();
                    if (way == forked)
                        allStarted &= launchThroughForkedChild ("xdg-open", address);
                    else if (way == launcher)
                        allStarted &= BrowserLauncher::openWebAddress (address);
                    held[way].push_back (msSince (start));

                    writer.waitForPasses (passesAfterLaunch);
                    worst[way] = std::max (worst[way], writer.worstMs());
                    worstCpu[way] = std::max (worstCpu[way], writer.worstCpuMs());
                    faults[way] = std::max (faults[way], writer.faults());
                }
            }
        }

        if (! allStarted)
            state.SkipWithError ("a launch failed");

        state.counters["rest_worst_pass_ms"] = worst[rest];
        state.counters["forked_worst_pass_ms"] = worst[forked];
        state.counters["launcher_worst_pass_ms"] = worst[launcher];
        state.counters["forked_over_launcher"] = worst[forked] / worst[launcher];
        state.counters["launcher_over_rest"] = worst[launcher] / worst[rest];
        state.counters["rest_worst_pass_cpu_ms"] = worstCpu[rest];
        state.counters["forked_worst_pass_cpu_ms"] = worstCpu[forked];
        state.counters["launcher_worst_pass_cpu_ms"] = worstCpu[launcher];
        state.counters["rest_most_pass_faults"] = faults[rest];
        state.counters["forked_most_pass_faults"] = faults[forked];
        state.counters["launcher_most_pass_faults"] = faults[launcher];
        state.counters["forked_call_median_ms"] = median (held[forked]);
        state.counters["launcher_call_median_ms"] = median (held[launcher]);
    }
}

BENCHMARK (launchStall)->ArgName ("MB")->Arg (16)->Arg (256)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return runRegisteredBenchmarks (argc, argv);
}
