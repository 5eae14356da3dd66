#pragma once

// One instance of the built plug-in, loaded from its VST3 bundle through JUCE's VST3 host
// exactly as a DAW loads it, for the host tests, the render tool and the plug-in benchmark.
// It prepares the instance, runs audio through it in blocks under a play head the caller
// controls, finds parameters by their names and moves the state in and out.
//
// Message thread only: these console hosts create the instance, process audio and destroy
// it on the thread that owns the juce::MessageManager (a juce::ScopedJuceInitialiser_GUI
// must exist). The plug-in's own message work runs on the thread its VST3 wrapper starts.

#include "tools/hostsupport/ControllablePlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class HostedPlugin
{
public:
    ~HostedPlugin();

    // Reads the bundle's class list and creates the first audio effect in it. Returns
    // nullptr and a one-line reason in error when the bundle is missing or does not load.
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, double sampleRate,
                                               int maxBlockSize, juce::String& error);

    // The two halves of that: reading the class list (which loads the module) and making an
    // instance from it, for a test that times what happens from the instance's creation on.
    static bool describe (const juce::File& bundle, juce::PluginDescription& description, juce::String& error);
    static std::unique_ptr<HostedPlugin> load (const juce::PluginDescription& description, double sampleRate,
                                               int maxBlockSize, juce::String& error);

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }
    ControllablePlayHead& playHead() noexcept { return transport; }

    // Releases the instance, applies the layout when one is given and prepares it again.
    // False when the plug-in refuses the layout (the instance is then prepared with the
    // layout it had).
    bool prepare (double sampleRate, int maxBlockSize,
                  const juce::AudioProcessor::BusesLayout* layout = nullptr);
    double getSampleRate() const noexcept { return currentSampleRate; }
    int getMaxBlockSize() const noexcept { return currentMaxBlockSize; }
    int getNumBufferChannels() const;

    // VST3 hashes parameter ids, so the plug-in's parameters are found by their names.
    juce::AudioProcessorParameter* findParameter (const juce::String& name) const;
    bool setParameter (const juce::String& name, float normalisedValue);
    float getParameter (const juce::String& name) const;

    void setSpinDown (bool on);
    void setSpindownMode (int mode);   // 1 spindown, 2 spinup

    // Processes one block in place; the buffer must hold getNumBufferChannels() channels and
    // at most getMaxBlockSize() samples. The play head advances afterwards.
    void processBlock (juce::AudioBuffer<float>& buffer);

    // Processes [start, start + numSamples) of a longer buffer in place, in blocks of
    // blockSize, through a preallocated block buffer.
    void processRange (juce::AudioBuffer<float>& audio, int start, int numSamples, int blockSize);

    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

    // Runs this thread's message loop until the condition holds or the time runs out.
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

private:
    HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance, juce::PluginDescription);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription pluginDescription;
    ControllablePlayHead transport;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> blockBuffer;
    double currentSampleRate = 0.0;
    int currentMaxBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
