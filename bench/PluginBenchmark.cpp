// The whole plug-in as a DAW runs it: loaded from the built VST3 bundle through JUCE's VST3
// host, 48 kHz stereo, "Spin Down" on. Reports the realtime factor (seconds of audio per
// second of this thread's CPU time, so one core) for 64- and 512-sample blocks, and the
// memory one instance costs (resident set growth around loading and preparing it).

#include "tools/hostsupport/BuildPaths.h"
#include "tools/hostsupport/HostedPlugin.h"
#include "tools/hostsupport/TestSignal.h"

#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <fstream>
#include <string>

namespace
{
    constexpr double rate = 48000.0;
    // Re-engage before the run ends so every block measured is inside a running spindown,
    // not the silence it holds afterwards.
    constexpr double rerunAfterSeconds = 9.0;

    // A field of /proc/self/status in kibibytes ("VmRSS", "VmHWM").
    double statusKiB (const std::string& field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::stod (line.substr (field.size() + 1));

        return 0.0;
    }

    std::unique_ptr<HostedPlugin> load (int block)
    {
        juce::String error;
        auto plugin = HostedPlugin::load (BuildPaths::defaultPluginBundle(), rate, block, error);
        if (plugin == nullptr)
            std::fprintf (stderr, "PluginBenchmark: %s\n", error.toRawUTF8());
        return plugin;
    }

    void spindownThroughVst3 (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        auto plugin = load (block);
        if (plugin == nullptr)
        {
            state.SkipWithError ("the plug-in did not load");
            return;
        }

        plugin->playHead().setPlaying (true);
        const auto source = TestSignal::chord (rate, 1.0, 2);
        juce::AudioBuffer<float> buffer (plugin->getNumBufferChannels(), block);
        plugin->setSpinDown (true);

        int sourcePos = 0;
        juce::int64 samplesInRun = 0, samplesTotal = 0;
        double cpu = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();
            if (samplesInRun >= (juce::int64) (rerunAfterSeconds * rate))
            {
                plugin->setSpinDown (false);
                plugin->processBlock (buffer);
                plugin->setSpinDown (true);
                samplesInRun = 0;
            }

            if (sourcePos + block > source.getNumSamples())
                sourcePos = 0;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.copyFrom (ch, 0, source, ch % source.getNumChannels(), sourcePos, block);
            sourcePos += block;
            state.ResumeTiming();

            const double t0 = threadCpuSeconds();
            plugin->processBlock (buffer);
            cpu += threadCpuSeconds() - t0;

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            samplesInRun += block;
            samplesTotal += block;
        }

        state.counters["realtime_factor"] = cpu > 0.0 ? ((double) samplesTotal / rate) / cpu : 0.0;
        state.SetItemsProcessed (samplesTotal);
    }

    void memoryPerInstance (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const double before = statusKiB ("VmRSS");
            auto first = load (512);
            const double afterFirst = statusKiB ("VmRSS");
            auto second = load (512);
            const double afterSecond = statusKiB ("VmRSS");

            if (first == nullptr || second == nullptr)
            {
                state.SkipWithError ("the plug-in did not load");
                return;
            }

            // The first instance also maps the bundle's code; the second shows what each
            // further instance costs.
            state.counters["first_instance_MiB"] = (afterFirst - before) / 1024.0;
            state.counters["extra_instance_MiB"] = (afterSecond - afterFirst) / 1024.0;
            state.counters["peak_rss_MiB"] = statusKiB ("VmHWM") / 1024.0;
        }
    }
}

BENCHMARK (memoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (spindownThroughVst3)->Arg (64)->Arg (512)->MinTime (2.0);

int main (int argc, char** argv)
{
    // JUCE's VST3 host wants a message manager on the thread that loads and runs instances.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
