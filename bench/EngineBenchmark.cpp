// Engine benchmarks: each flavour renders a whole default spindown in stereo; the
// realtime factor (seconds of audio rendered per second of CPU, one thread) is the
// figure to compare across machines (quote the median of the repetitions). Also the
// cost of prepare and the memory an engine holds once prepared.

#include "engines/SpindownEngineHost.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
const char* const flavourNames[] = { "Classic", "Mechanical", "Studio", "Dirty" };

std::unique_ptr<OstrelSpindownBase> makeDefaultEngine (int type, float rate, int block)
{
    SpindownEngineHost host;
    host.prepare (rate, 2, block);
    host.setCurve (0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f);
    host.setShouldFadeOut (true);
    return host.createEngine (type);
}

const char* const instructionSetNames[] = { "baseline", "AVX2", "AVX-512" };

void renderSpindown (benchmark::State& state)
{
    const int type = (int) state.range (0);
    const auto rate = (float) state.range (1);
    const int block = (int) state.range (2);
    const int instructionSet = OstrelSpindownBase::limitInstructionSet (state.range (3));
    state.SetLabel (std::string (flavourNames[type]) + ", " + instructionSetNames[instructionSet]);

    auto engine = makeDefaultEngine (type, rate, block);
    const int runLength = engine->runLength;

    juce::AudioBuffer<float> input (2, block), buffer (2, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            input.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i + ch)));

    for (auto _ : state)
    {
        engine->setEngaged (false);
        engine->setEngaged (true);
        for (int done = 0; done < runLength; done += block)
        {
            buffer.makeCopyOf (input, true);
            engine->process (buffer);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    const double audioSeconds = (double) runLength / (double) rate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate);
}

void prepareEngine (benchmark::State& state)
{
    const int type = (int) state.range (0);
    const auto rate = (float) state.range (1);
    state.SetLabel (flavourNames[type]);
    double bytes = 0.0;
    SpindownEngineHost factory; // unprepared: hands out unprepared engines

    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = factory.createEngine (type);
        state.ResumeTiming();

        engine->prepare (rate, 2, 512);

        state.PauseTiming();
        bytes = (double) engine->history.getNumChannels() * engine->history.getNumSamples() * sizeof (float)
              + 2.0 * engine->wetBuffer.getNumChannels() * engine->wetBuffer.getNumSamples() * sizeof (float);
        engine.reset();
        state.ResumeTiming();
    }

    state.counters["MB_per_stereo_instance"] = bytes / 1.0e6;
}
} // namespace

BENCHMARK (renderSpindown)
    ->ArgNames ({ "flavour", "rate", "block", "isa" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000 }, { 64, 512 }, { 2 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true); // shared machines are noisy: quote the median

// The Studio flavour with the curve solver held to narrower instruction sets.
BENCHMARK (renderSpindown)
    ->ArgNames ({ "flavour", "rate", "block", "isa" })
    ->ArgsProduct ({ { 2 }, { 48000 }, { 512 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true); // shared machines are noisy: quote the median

BENCHMARK (prepareEngine)
    ->ArgNames ({ "flavour", "rate" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000 } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
