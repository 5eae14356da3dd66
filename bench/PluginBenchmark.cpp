// The whole plug-in as a DAW runs it: loaded from the built VST3 bundle through JUCE's VST3
// host, 48 kHz stereo, the transport playing, for 64- and 512-sample blocks, with "Spin Down"
// on (running) and off (idle). Each setting runs the plug-in and its engines alone (the same
// engine code, built into this program) side by side on the same material and reports the
// time per block and realtime factor (seconds of audio per second of this thread's CPU time,
// so one core) of each, and the plug-in's time over the engines' (BlockRunTimer.h). Also the
// memory one instance costs (resident set growth around loading and preparing it). And the
// block in which "Spin Down" turns on against a running block (TriggerBlockTimer.h), with
// the parameter change reaching the plug-in inside the process call, as from a DAW: in a
// warmed instance, and as the first run of instances loaded for it.

#include "bench/BenchmarkMain.h"
#include "bench/BlockRunTimer.h"
#include "bench/TriggerBlockTimer.h"
#include "tools/hostsupport/BuildPaths.h"
#include "tools/hostsupport/HostedPlugin.h"

#include <juce_events/juce_events.h>

#include <fstream>
#include <string>

namespace
{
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
        auto plugin = HostedPlugin::load (BuildPaths::defaultPluginBundle(), blockrun::rate, block, error);
        if (plugin == nullptr)
            std::fprintf (stderr, "PluginBenchmark: %s\n", error.toRawUTF8());
        return plugin;
    }

    void throughVst3 (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        auto plugin = load (block);
        if (plugin == nullptr)
        {
            state.SkipWithError ("the plug-in did not load");
            return;
        }

        plugin->playHead().setPlaying (true);
        plugin->setSpinDown (state.range (1) != 0);
        juce::AudioBuffer<float> restartBlock (blockrun::channels, block);

        blockrun::timeNextToEngines (state,
                                     [&] (juce::AudioBuffer<float>& b) { plugin->processBlock (b); },
                                     [&] {
                                         plugin->setSpinDown (false);
                                         restartBlock.clear();
                                         plugin->processBlock (restartBlock);
                                         plugin->setSpinDown (true);
                                     });
    }

    // The plug-in through the VST3 host: a parameter change reaches it inside the next
    // process call, with that block.
    struct HostedSubject final : triggerblock::Subject
    {
        explicit HostedSubject (std::unique_ptr<HostedPlugin> p) : plugin (std::move (p))
        {
            plugin->playHead().setPlaying (true);
        }

        void process (juce::AudioBuffer<float>& block) override { plugin->processBlock (block); }
        void setSpinDown (bool on) override { plugin->setSpinDown (on); }

        std::unique_ptr<HostedPlugin> plugin;
    };

    std::unique_ptr<triggerblock::Subject> makeHostedSubject (int block)
    {
        auto plugin = load (block);
        if (plugin == nullptr)
            return nullptr;
        return std::make_unique<HostedSubject> (std::move (plugin));
    }

    void triggerBlockThroughVst3 (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeEngagements (state, block, [block] { return makeHostedSubject (block); });
    }

    // Each sample the first engagement of an instance loaded for it.
    void firstTriggerBlockThroughVst3 (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeFreshInstances (state, block, [block] { return makeHostedSubject (block); });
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

int main (int argc, char** argv)
{
    // Each instance writes the settings file on its first start: into a scratch home.
    useScratchHome ("ostrel-plugin-benchmark-home");

    // JUCE's VST3 host wants a message manager on the thread that loads and runs instances.
    juce::ScopedJuceInitialiser_GUI juce;

    blockrun::registerForEachSetting ("throughVst3", &throughVst3, 2.0);
    triggerblock::registerForEachBlockSize ("triggerBlockThroughVst3", &triggerBlockThroughVst3);
    triggerblock::registerForEachBlockSize ("firstTriggerBlockThroughVst3", &firstTriggerBlockThroughVst3);

    return runRegisteredBenchmarks (argc, argv);
}
