// Where a block's time goes inside the plug-in, without a plug-in format around it: the
// processor's whole audio callback (play head, format checks, the realtime manager's
// synchronisation, the engines) side by side with the engines alone, and the
// synchronisation and the play-head reading on their own. 48 kHz stereo, the transport
// playing, "Spin Down" on (running) and off (idle), 64- and 512-sample blocks, timed in runs
// of blocks (BlockRunTimer.h). The processor's own work per block is extra_us of
// processorCallback: its callback minus the engines.

#include "bench/BenchmarkMain.h"
#include "bench/BlockRunTimer.h"
#include "bench/PlayingTransport.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
    // A processor prepared as a host prepares it, with "Spin Down" as asked.
    struct PreparedProcessor
    {
        PreparedProcessor (int block, bool running)
        {
            processor.setPlayHead (&transport);
            processor.setRateAndBufferSizeDetails (blockrun::rate, block);
            processor.prepareToPlay (blockrun::rate, block);
            setSpinDown (running);
        }

        ~PreparedProcessor() { processor.setPlayHead (nullptr); }

        void setSpinDown (bool on) { processor.spinDownParameter->setValueNotifyingHost (on ? 1.0f : 0.0f); }

        void restartRun()
        {
            setSpinDown (false);
            processor.realtimeManager->syncFromProcessor();
            setSpinDown (true);
        }

        PlayingTransport transport;
        PluginProcessor processor;
        juce::MidiBuffer midi;
    };

    void processorCallback (benchmark::State& state)
    {
        PreparedProcessor p ((int) state.range (0), state.range (1) != 0);

        blockrun::timeNextToEngines (state,
                                     [&] (juce::AudioBuffer<float>& b) { p.processor.processBlock (b, p.midi); },
                                     [&] { p.restartRun(); });
    }

    // The callback's steps outside the engines, each on its own (the block is not rendered).
    void synchronisation (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        const bool running = state.range (1) != 0;
        PreparedProcessor p (block, running);

        blockrun::timeBlockRuns (state, block, running,
                                 [&] (juce::AudioBuffer<float>&) { p.processor.realtimeManager->syncFromProcessor(); },
                                 [&] { p.restartRun(); });
    }

    void playHeadReading (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        PreparedProcessor p (block, false);

        blockrun::timeBlockRuns (state, block, false,
                                 [&] (juce::AudioBuffer<float>&) { p.processor.updatePlayHeadInfo(); },
                                 [] {});
    }
}

int main (int argc, char** argv)
{
    // Each instance writes the settings file on its first start: into a scratch home.
    useScratchHome ("ostrel-processor-benchmark-home");

    // The processor's timers want a message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    blockrun::registerForEachSetting ("processorCallback", &processorCallback, 1.0);
    blockrun::registerForEachSetting ("synchronisation", &synchronisation, 0.5);

    benchmark::RegisterBenchmark ("playHeadReading", &playHeadReading)
        ->ArgNames ({ "block", "running" })->Args ({ 64, 0 })
        ->UseManualTime()->MinTime (0.5)->Repetitions (3)->ReportAggregatesOnly (true)
        ->Unit (benchmark::kMicrosecond);

    return runRegisteredBenchmarks (argc, argv);
}
