#pragma once

// Times audio the way a host renders it, in blocks, for the benchmarks that compare the
// plug-in with its engines. Reading the thread's CPU clock costs about 2 us here, more than a
// whole 64-sample block, so it is read once before and once after a run of blocks that
// covers a second of audio, never around single blocks. Each benchmark iteration is one
// such run, reported as manual time.
//
// The runs process 48 kHz stereo chord material in place; the material is refreshed and a
// spindown that nears its end is started again between runs, outside the timed part, so
// every timed block lies inside a running spindown (or, idle, before any run).
//
// One thread: the benchmark's own.

#include "engines/SpindownEngineHost.h"
#include "tools/hostsupport/TestSignal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <ctime>
#include <initializer_list>
#include <utility>

namespace blockrun
{
constexpr double rate = 48000.0;
constexpr int channels = 2;
constexpr double runSeconds = 1.0;
// The default curve's run lasts 10 s: start again before it ends.
constexpr double rerunAfterSeconds = 9.0;

inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

// The engines alone, set up as the plug-in's realtime manager sets them up: Studio, the
// default curve, whole-run fade-out, spindown, "Spin Down" on when running.
inline std::unique_ptr<SpindownEngineHost> makePluginEngines (int blockSize, bool running)
{
    auto host = std::make_unique<SpindownEngineHost>();
    host->requestEngine (SpindownEngineHost::studio);
    host->prepare ((float) rate, channels, blockSize);
    host->setCurve (0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f);
    host->setShouldFadeOut (true);
    host->setDirection (1);
    host->setEngaged (running);
    return host;
}

inline void restartRun (SpindownEngineHost& host)
{
    host.setEngaged (false);
    host.setEngaged (true);
}

// Runs process (block) over a second of audio per iteration. restartRun () starts the
// spindown again (untimed); it is called only for running benchmarks.
template <typename Process, typename RestartRun>
void timeBlockRuns (benchmark::State& state, int blockSize, bool running, Process&& process, RestartRun&& restartRun)
{
    const int runSamples = (int) (runSeconds * rate) / blockSize * blockSize;
    const auto source = TestSignal::chord (rate, (double) runSamples / rate, channels);
    juce::AudioBuffer<float> work (channels, runSamples);

    double cpuSeconds = 0.0;
    juce::int64 samples = 0, samplesInRun = 0, blocks = 0;

    for (auto _ : state)
    {
        work.makeCopyOf (source, true);

        if (running && samplesInRun >= (juce::int64) (rerunAfterSeconds * rate))
        {
            restartRun();
            samplesInRun = 0;
        }

        const double start = threadCpuSeconds();

        for (int pos = 0; pos < runSamples; pos += blockSize)
        {
            // Refers into the run's material: no copy, no allocation.
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, pos, blockSize);
            process (block);
        }

        const double elapsed = threadCpuSeconds() - start;
        state.SetIterationTime (elapsed);
        benchmark::DoNotOptimize (work.getReadPointer (0)[runSamples - 1]);

        cpuSeconds += elapsed;
        samples += runSamples;
        samplesInRun += runSamples;
        blocks += runSamples / blockSize;
    }

    state.counters["realtime_factor"] = cpuSeconds > 0.0 ? ((double) samples / rate) / cpuSeconds : 0.0;
    state.counters["us_per_block"] = blocks > 0 ? cpuSeconds * 1.0e6 / (double) blocks : 0.0;
    state.SetItemsProcessed (samples);
    state.SetLabel (running ? "running" : "idle");
}
// The engines alone over the same runs: the figure the plug-in is compared with.
inline void enginesAlone (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const bool running = state.range (1) != 0;
    auto engines = makePluginEngines (block, running);

    timeBlockRuns (state, block, running,
                   [&] (juce::AudioBuffer<float>& b) { engines->process (b); },
                   [&] { restartRun (*engines); });
}

using BenchmarkFunction = void (*) (benchmark::State&);

// Registers the benchmarks for blocks of 64 and 512 samples, running and idle, the given
// ones side by side for each setting so that their ratios compare neighbours in time on a
// machine whose speed drifts.
inline void registerSideBySide (std::initializer_list<std::pair<const char*, BenchmarkFunction>> benchmarks,
                                double minTimeSeconds)
{
    for (const int block : { 64, 512 })
        for (const int running : { 1, 0 })
            for (const auto& [name, function] : benchmarks)
                benchmark::RegisterBenchmark (name, function)
                    ->ArgNames ({ "block", "running" })->Args ({ block, running })
                    ->UseManualTime()->MinTime (minTimeSeconds)->Repetitions (3)->ReportAggregatesOnly (true)
                    ->Unit (benchmark::kMicrosecond);
}
} // namespace blockrun
