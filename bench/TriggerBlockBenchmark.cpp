// The block in which "Spin Down" turns on, against a running block (TriggerBlockTimer.h):
// through the processor's audio callback, with the parameter set at the start of the block
// the way JUCE's VST3 wrapper applies a host's parameter change (the value, then its
// listeners), and through the engines alone, set up as the processor sets them up, to tell
// the two apart. 48 kHz stereo, the transport playing, blocks of 64 and 512 samples. Each
// in an instance that has run before (throughProcessor, enginesAlone) and as the first run of
// instances made for it (firstThroughProcessor, firstEnginesAlone). PluginBenchmark times the
// same through the built VST3 bundle (triggerBlockThroughVst3, firstTriggerBlockThroughVst3).
//
// Run it on one core at real-time priority, as a host runs its audio thread: on a busy
// machine other processes otherwise share the core between blocks and sweep the caches,
// which a block after a second of pass-through feels more than a running one.
//   chrt -f 10 taskset -c 3 build/bench/TriggerBlockBenchmark
//   chrt -f 10 taskset -c 3 build/bench/PluginBenchmark --benchmark_filter=riggerBlock

#include "bench/BenchmarkMain.h"
#include "bench/PlayingTransport.h"
#include "bench/TriggerBlockTimer.h"
#include "engines/SpindownEngineHost.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
    // The processor as a host prepares it. A host's parameter change is applied at the start
    // of the block it arrives with, inside the process call: the value, then its listeners.
    struct ProcessorSubject final : triggerblock::Subject
    {
        explicit ProcessorSubject (int block)
        {
            processor.setPlayHead (&transport);
            processor.setRateAndBufferSizeDetails (triggerblock::rate, block);
            processor.prepareToPlay (triggerblock::rate, block);
        }

        ~ProcessorSubject() override { processor.setPlayHead (nullptr); }

        void process (juce::AudioBuffer<float>& buffer) override
        {
            juce::AudioProcessorParameter& parameter = *processor.spinDownParameter;
            if (pending >= 0.0f && parameter.getValue() != pending)
            {
                parameter.setValue (pending);
                parameter.sendValueChangedMessageToListeners (pending);
            }
            pending = -1.0f;
            processor.processBlock (buffer, midi);
        }

        void setSpinDown (bool on) override { pending = on ? 1.0f : 0.0f; }

        PlayingTransport transport;
        PluginProcessor processor;
        juce::MidiBuffer midi;
        float pending = -1.0f;
    };

    // The engines as the processor sets them up; "Spin Down" reaches them between blocks.
    struct EnginesSubject final : triggerblock::Subject
    {
        explicit EnginesSubject (int block)
        {
            host.requestEngine (SpindownEngineHost::studio);
            host.prepare ((float) triggerblock::rate, triggerblock::channels, block);
            host.setCurve (0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f);
            host.setShouldFadeOut (true);
            host.setDirection (1);
        }

        void process (juce::AudioBuffer<float>& buffer) override
        {
            juce::ScopedNoDenormals noDenormals;
            host.process (buffer);
        }

        void setSpinDown (bool on) override { host.setEngaged (on); }

        SpindownEngineHost host;
    };

    void throughProcessor (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeEngagements (state, block, [block] { return std::make_unique<ProcessorSubject> (block); });
    }

    void enginesAlone (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeEngagements (state, block, [block] { return std::make_unique<EnginesSubject> (block); });
    }

    // The first run of instances made for it, one per sample.
    void firstThroughProcessor (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeFreshInstances (state, block, [block] { return std::make_unique<ProcessorSubject> (block); });
    }

    void firstEnginesAlone (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        triggerblock::timeFreshInstances (state, block, [block] { return std::make_unique<EnginesSubject> (block); });
    }
}

int main (int argc, char** argv)
{
    // The processor writes the settings file on its first start: into a scratch home.
    useScratchHome ("ostrel-trigger-benchmark-home");

    // The processor's timers want a message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    triggerblock::registerForEachBlockSize ("throughProcessor", &throughProcessor);
    triggerblock::registerForEachBlockSize ("enginesAlone", &enginesAlone);
    triggerblock::registerForEachBlockSize ("firstThroughProcessor", &firstThroughProcessor);
    triggerblock::registerForEachBlockSize ("firstEnginesAlone", &firstEnginesAlone);

    return runRegisteredBenchmarks (argc, argv);
}
