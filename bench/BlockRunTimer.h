#pragma once

// Times audio the way a host renders it, in blocks, for the benchmarks that compare the
// plug-in with its engines. Reading the thread's CPU clock costs about 2 us here, more than a
// whole 64-sample block, so it is read once before and once after a run of blocks that
// covers a second of audio, never around single blocks; what is left of it is under 0.005 us
// a block.
//
// The runs process 48 kHz stereo chord material in place; the material is refreshed and a
// spindown that nears its end is started again between runs, outside the timed part, so
// every timed block lies inside a running spindown (or, idle, before any run).
//
// One thread: the benchmark's own.

#include "bench/Median.h"
#include "bench/ThreadCpuClock.h"
#include "engines/SpindownEngineHost.h"
#include "tools/hostsupport/TestSignal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace blockrun
{
constexpr double rate = 48000.0;
constexpr int channels = 2;
constexpr double runSeconds = 1.0;
// The default curve's run lasts 10 s: start again before it ends.
constexpr double rerunAfterSeconds = 9.0;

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

// Processes a run's material in place, block by block; returns the CPU seconds it took.
template <typename Process>
double timeOneRun (juce::AudioBuffer<float>& work, int blockSize, Process&& process)
{
    const int runSamples = work.getNumSamples();
    const double start = threadCpuSeconds();

    for (int pos = 0; pos < runSamples; pos += blockSize)
    {
        // Refers into the run's material: no copy, no allocation.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, pos, blockSize);
        process (block);
    }

    const double elapsed = threadCpuSeconds() - start;
    benchmark::DoNotOptimize (work.getReadPointer (0)[runSamples - 1]);
    return elapsed;
}

inline juce::AudioBuffer<float> makeRunMaterial (int blockSize)
{
    const int runSamples = (int) (runSeconds * rate) / blockSize * blockSize;
    return TestSignal::chord (rate, (double) runSamples / rate, channels);
}

// Runs process (block) over a second of audio per iteration. restartRun () starts the
// spindown again (untimed); it is called only for running benchmarks.
template <typename Process, typename RestartRun>
void timeBlockRuns (benchmark::State& state, int blockSize, bool running, Process&& process, RestartRun&& restartRun)
{
    const auto source = makeRunMaterial (blockSize);
    juce::AudioBuffer<float> work (source);
    const int runSamples = source.getNumSamples();

    double cpuSeconds = 0.0;
    juce::int64 samples = 0, samplesInRun = 0;

    for (auto _ : state)
    {
        if (running && samplesInRun >= (juce::int64) (rerunAfterSeconds * rate))
        {
            restartRun();
            samplesInRun = 0;
        }

        work.makeCopyOf (source, true);
        const double elapsed = timeOneRun (work, blockSize, process);
        state.SetIterationTime (elapsed);
        cpuSeconds += elapsed;
        samples += runSamples;
        samplesInRun += runSamples;
    }

    const double blocks = (double) samples / blockSize;
    state.counters["realtime_factor"] = cpuSeconds > 0.0 ? ((double) samples / rate) / cpuSeconds : 0.0;
    state.counters["us_per_block"] = blocks > 0.0 ? cpuSeconds * 1.0e6 / blocks : 0.0;
    state.SetItemsProcessed (samples);
    state.SetLabel (running ? "running" : "idle");
}

// The engines alone and a subject that contains them (the plug-in), over the same material,
// one run of each in every iteration: the ratio of their times compares neighbours in time,
// which a machine whose speed drifts by half between runs allows no other way. Reports the
// medians over the iterations (a run that another process disturbed does not move them) of
// each one's time per block and realtime factor, of the subject's time over the engines'
// and of the subject's extra time per block.
template <typename Process, typename RestartRun>
void timeNextToEngines (benchmark::State& state, Process&& subject, RestartRun&& restartSubject)
{
    const int blockSize = (int) state.range (0);
    const bool running = state.range (1) != 0;
    auto engines = makePluginEngines (blockSize, running);
    const auto source = makeRunMaterial (blockSize);
    juce::AudioBuffer<float> work (source);
    const int runSamples = source.getNumSamples();
    const double blocksPerRun = (double) runSamples / blockSize;

    std::vector<double> enginesCpu, subjectCpu, ratios;
    juce::int64 samplesInRun = 0;

    for (auto _ : state)
    {
        if (running && samplesInRun >= (juce::int64) (rerunAfterSeconds * rate))
        {
            restartRun (*engines);
            restartSubject();
            samplesInRun = 0;
        }

        work.makeCopyOf (source, true);
        const double e = timeOneRun (work, blockSize, [&] (juce::AudioBuffer<float>& b) { engines->process (b); });
        work.makeCopyOf (source, true);
        const double s = timeOneRun (work, blockSize, subject);

        state.SetIterationTime (e + s);
        enginesCpu.push_back (e);
        subjectCpu.push_back (s);
        ratios.push_back (e > 0.0 ? s / e : 0.0);
        samplesInRun += runSamples;
    }

    const double e = median (enginesCpu), s = median (subjectCpu);
    if (e <= 0.0 || s <= 0.0)
        return;

    std::vector<double> extra;
    for (size_t i = 0; i < enginesCpu.size(); ++i)
        extra.push_back ((subjectCpu[i] - enginesCpu[i]) * 1.0e6 / blocksPerRun);

    state.counters["engines_us"] = e * 1.0e6 / blocksPerRun;
    state.counters["subject_us"] = s * 1.0e6 / blocksPerRun;
    state.counters["extra_us"] = median (extra);
    state.counters["ratio"] = median (ratios);
    const double audioSeconds = (double) runSamples / rate;
    state.counters["engines_rtf"] = audioSeconds / e;
    state.counters["subject_rtf"] = audioSeconds / s;
    state.SetLabel (running ? "running" : "idle");
}

using BenchmarkFunction = void (*) (benchmark::State&);

// Blocks of 64 and 512 samples, running and idle.
inline void registerForEachSetting (const char* name, BenchmarkFunction function, double minTimeSeconds)
{
    for (const int block : { 64, 512 })
        for (const int running : { 1, 0 })
            benchmark::RegisterBenchmark (name, function)
                ->ArgNames ({ "block", "running" })->Args ({ block, running })
                ->UseManualTime()->MinTime (minTimeSeconds)->Repetitions (3)->ReportAggregatesOnly (true)
                ->Unit (benchmark::kMicrosecond);
}
} // namespace blockrun
