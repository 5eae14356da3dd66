#pragma once

// Times the block in which "Spin Down" turns on against the blocks of the run that follows,
// for the benchmarks that hold the trigger block to a running block's cost. A subject (the
// processor, or the built plug-in through a VST3 host) plays 48 kHz stereo chord material
// with "Spin Down" off for a second, so the history ring holds recorded audio that the run
// then reads back; "Spin Down" goes on through the host parameter between two blocks, as
// host automation does; the run plays for half a second; "Spin Down" goes off and the
// release fade plays out. That is one engagement. Two ways of timing it:
//  - timeEngagements: an instance plays 50 of them; all but the first find the run's code
//    and memory as the previous run left them, seconds of audio before;
//  - timeFreshInstances: every engagement is the first one of an instance loaded and
//    prepared for it, as when "Spin Down" first goes on after the plug-in was inserted.
//
// Single blocks last a microsecond, less than reading the thread's CPU clock costs (about
// 2 us here, a system call), so each block is timed with the processor's time-stamp counter
// (a few nanoseconds to read), converted to microseconds once per program. That counter
// also counts time the thread was not running: a block during which the thread was switched
// out (the scheduler gave its core to another thread) is thrown away, and so is an
// engagement whose trigger block was switched out. What a busy machine does to a single
// block without a context switch (an interrupt, the hypervisor taking the core) cannot be
// seen from here, so the 50 engagements are played by three fresh instances in turn (made
// together, so none starts in memory another one has used) and each engagement counts with
// the least disturbed of its three: a cost that the code causes shows in all three, another
// process's rarely in the same engagement of all three.
//
// Each trigger block is compared with the median of 32 blocks near the end of its own run,
// seconds apart, not minutes (these machines drift by half between runs). Counters: median
// and maximum of that ratio over the engagements, the trigger block's median and maximum
// in microseconds, a running block's median, the largest ratio before the filtering above
// (ratio_max_raw), and the page faults (first touch of memory) and waits (voluntary
// context switches) in all trigger blocks of all instances; timeEngagements adds the first
// engagement's ratio, timeFreshInstances the median before the filtering.
//
// One thread: the benchmark's own.

#include "bench/Median.h"
#include "tools/hostsupport/TestSignal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <x86intrin.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace triggerblock
{
constexpr double rate = 48000.0;
constexpr int channels = 2;
constexpr int engagements = 50;
constexpr int instances = 3;
constexpr double prerollSeconds = 1.0;
constexpr double runSeconds = 0.5;
constexpr int runningBlocksTimed = 32;
// The release crossfade lasts 2048 samples; a little more and the engine is back to pass-through.
constexpr double releaseSeconds = 0.1;

// What is timed: one instance, rendering blocks and taking "Spin Down" from its host.
struct Subject
{
    virtual ~Subject() = default;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
    // Between blocks; the change reaches the plug-in with the next block, as from a host.
    virtual void setSpinDown (bool on) = 0;
};

inline std::uint64_t stamp() noexcept
{
    _mm_lfence();
    const std::uint64_t t = __rdtsc();
    _mm_lfence();
    return t;
}

// Microseconds per time-stamp tick, against the steady clock over 200 ms.
inline double microsecondsPerTick()
{
    static const double value = []
    {
        using clock = std::chrono::steady_clock;
        const auto wallStart = clock::now();
        const auto ticksStart = stamp();
        while (clock::now() - wallStart < std::chrono::milliseconds (200)) {}
        const auto ticks = stamp() - ticksStart;
        const auto wall = std::chrono::duration<double, std::micro> (clock::now() - wallStart).count();
        return wall / (double) ticks;
    }();
    return value;
}

// The thread's context switches and page faults so far. An involuntary switch is the
// scheduler giving the core to someone else; a voluntary one is the thread waiting (for a
// page read in, a lock), which is the code's own doing.
struct ThreadEvents
{
    long involuntarySwitches = 0, waits = 0, pageFaults = 0;

    static ThreadEvents now() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return { usage.ru_nivcsw, usage.ru_nvcsw, usage.ru_minflt + usage.ru_majflt };
    }
};

// A few seconds of chord, made once: making it between two instances would sweep the
// caches right before the next instance's first run.
inline const juce::AudioBuffer<float>& chordMaterial()
{
    static const auto material = TestSignal::chord (rate, 4.0, channels);
    return material;
}

// Plays the chord through a subject block by block, looping over it.
class Player
{
public:
    Player (Subject& subjectToPlay, int blockSizeToUse)
        : subject (subjectToPlay),
          blockSize (blockSizeToUse),
          material (chordMaterial()),
          block (channels, blockSizeToUse)
    {
    }

    struct Timing
    {
        double us = 0.0;
        bool switchedOut = false;
        long waits = 0, pageFaults = 0;
    };

    Timing play()
    {
        if (position + blockSize > material.getNumSamples())
            position = 0;
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, material, ch, position, blockSize);
        position += blockSize;

        const auto before = ThreadEvents::now();
        const auto start = stamp();
        subject.process (block);
        const auto end = stamp();
        const auto after = ThreadEvents::now();

        benchmark::DoNotOptimize (block.getReadPointer (0)[blockSize - 1]);
        return { (double) (end - start) * microsecondsPerTick(), after.involuntarySwitches != before.involuntarySwitches,
                 after.waits - before.waits, after.pageFaults - before.pageFaults };
    }

    void playFor (double seconds)
    {
        for (int i = blocksIn (seconds); --i >= 0;)
            play();
    }

    int blocksIn (double seconds) const { return juce::jmax (1, (int) (seconds * rate) / blockSize); }

private:
    Subject& subject;
    int blockSize;
    const juce::AudioBuffer<float>& material;
    juce::AudioBuffer<float> block;
    int position = 0;
};

struct Engagement
{
    double triggerUs = 0.0, runningUs = 0.0, ratio = 0.0;
    long waits = 0, pageFaults = 0;
    bool timed = false;
};

// Plays one engagement: a stretch of pass-through, the trigger block, the run, the release.
inline Engagement playEngagement (Subject& subject, Player& player, double prerollToPlay)
{
    Engagement result;
    subject.setSpinDown (false);
    player.playFor (prerollToPlay);
    subject.setSpinDown (true);
    const auto trigger = player.play();
    result.waits = trigger.waits;
    result.pageFaults = trigger.pageFaults;

    const int runBlocks = player.blocksIn (runSeconds);
    std::vector<double> running;
    for (int b = 1; b < runBlocks; ++b)
    {
        const auto t = player.play();
        if (b >= runBlocks - runningBlocksTimed && ! t.switchedOut)
            running.push_back (t.us);
    }

    subject.setSpinDown (false);
    player.playFor (releaseSeconds);

    if (trigger.switchedOut || running.empty())
        return result;

    result.triggerUs = trigger.us;
    result.runningUs = median (running);
    result.ratio = result.triggerUs / result.runningUs;
    result.timed = true;
    return result;
}

// Plays the engagements on one instance.
inline std::vector<Engagement> playEngagements (Subject& subject, int blockSize)
{
    Player player (subject, blockSize);
    std::vector<Engagement> results ((size_t) engagements);

    for (auto& result : results)
        result = playEngagement (subject, player, prerollSeconds);

    return results;
}

// The counters both ways of timing share: the ratio's median and maximum, the trigger
// block's median and maximum, a running block's median. False (and the benchmark skipped)
// when nothing was timed.
inline bool reportRatios (benchmark::State& state, const std::vector<double>& ratios,
                          const std::vector<double>& triggerUs, const std::vector<double>& runningUs)
{
    if (ratios.empty())
    {
        state.SkipWithError ("every trigger block was switched out");
        return false;
    }

    state.counters["ratio_median"] = median (ratios);
    state.counters["ratio_max"] = *std::max_element (ratios.begin(), ratios.end());
    state.counters["trigger_us_median"] = median (triggerUs);
    state.counters["trigger_us_max"] = *std::max_element (triggerUs.begin(), triggerUs.end());
    state.counters["running_us"] = median (runningUs);
    return true;
}

// makeSubject () returns a fresh std::unique_ptr<Subject>, or nullptr when it cannot.
template <typename MakeSubject>
void timeEngagements (benchmark::State& state, int blockSize, MakeSubject&& makeSubject)
{
    std::vector<std::vector<Engagement>> played;

    for (auto _ : state)
    {
        chordMaterial();

        // All three live at once, so none starts in memory that another one has touched.
        std::vector<std::unique_ptr<Subject>> subjects;
        for (int i = 0; i < instances; ++i)
        {
            subjects.push_back (makeSubject());
            if (subjects.back() == nullptr)
            {
                state.SkipWithError ("the subject could not be made");
                return;
            }
        }

        for (auto& subject : subjects)
            played.push_back (playEngagements (*subject, blockSize));
    }

    std::vector<double> ratios, triggerUs, runningUs;
    double rawMax = 0.0, firstRatio = -1.0;
    long waits = 0, pageFaults = 0;
    int lost = 0;

    for (size_t e = 0; e < (size_t) engagements; ++e)
    {
        const Engagement* best = nullptr;
        for (const auto& instance : played)
        {
            const auto& candidate = instance[e];
            waits += candidate.waits;
            pageFaults += candidate.pageFaults;
            if (! candidate.timed)
                continue;
            rawMax = std::max (rawMax, candidate.ratio);
            if (best == nullptr || candidate.ratio < best->ratio)
                best = &candidate;
        }

        if (best == nullptr)
        {
            ++lost;
            continue;
        }

        if (e == 0)
            firstRatio = best->ratio;
        ratios.push_back (best->ratio);
        triggerUs.push_back (best->triggerUs);
        runningUs.push_back (best->runningUs);
    }

    if (! reportRatios (state, ratios, triggerUs, runningUs))
        return;

    if (firstRatio >= 0.0)
        state.counters["first_ratio"] = firstRatio; // missing when every instance's first run was switched out
    state.counters["ratio_max_raw"] = rawMax;
    state.counters["trigger_page_faults"] = (double) pageFaults;
    state.counters["trigger_waits"] = (double) waits;
    if (lost > 0)
        state.counters["engagements_lost"] = lost;
}

// The first engagement of fresh instances: every instance is made for one sample (loaded
// and prepared), plays a second of pass-through, then "Spin Down" goes on, as when a user
// first presses it after inserting the plug-in; the instance is destroyed before the next
// one is made. Its trigger block is compared with the median of its own run's last blocks.
// As above, each sample counts with the least disturbed of three instances, made one after
// another (each of them fresh); the median and maximum over every instance are reported as
// well (ratio_median_raw, ratio_max_raw). An instance whose trigger block was switched out
// counts as lost (instances_lost).
constexpr int freshSamples = 30;
constexpr int freshInstancesPerSample = 3;

template <typename MakeSubject>
void timeFreshInstances (benchmark::State& state, int blockSize, MakeSubject&& makeSubject)
{
    std::vector<double> ratios, triggerUs, runningUs, everyRatio;
    long waits = 0, pageFaults = 0;
    int lost = 0;

    for (auto _ : state)
    {
        chordMaterial();

        for (int sample = 0; sample < freshSamples; ++sample)
        {
            Engagement best;

            for (int i = 0; i < freshInstancesPerSample; ++i)
            {
                auto subject = makeSubject();
                if (subject == nullptr)
                {
                    state.SkipWithError ("the subject could not be made");
                    return;
                }

                Player player (*subject, blockSize);
                const auto first = playEngagement (*subject, player, prerollSeconds);
                waits += first.waits;
                pageFaults += first.pageFaults;

                if (! first.timed)
                {
                    ++lost;
                    continue;
                }

                everyRatio.push_back (first.ratio);
                if (! best.timed || first.ratio < best.ratio)
                    best = first;
            }

            if (! best.timed)
                continue;

            ratios.push_back (best.ratio);
            triggerUs.push_back (best.triggerUs);
            runningUs.push_back (best.runningUs);
        }
    }

    if (! reportRatios (state, ratios, triggerUs, runningUs))
        return;

    state.counters["ratio_median_raw"] = median (everyRatio);
    state.counters["ratio_max_raw"] = *std::max_element (everyRatio.begin(), everyRatio.end());
    state.counters["trigger_page_faults"] = (double) pageFaults;
    state.counters["trigger_waits"] = (double) waits;
    if (lost > 0)
        state.counters["instances_lost"] = lost;
}

using BenchmarkFunction = void (*) (benchmark::State&);

// One pass for blocks of 64 and of 512 samples.
inline void registerForEachBlockSize (const char* name, BenchmarkFunction function)
{
    for (const int block : { 64, 512 })
        benchmark::RegisterBenchmark (name, function)
            ->ArgNames ({ "block" })->Arg (block)
            ->Iterations (1)->Unit (benchmark::kMillisecond);
}
} // namespace triggerblock
