#pragma once

// Calls a loaded VST3 instance's IAudioProcessor::process directly, as a DAW's audio thread
// does, with a ProcessData, bus buffers, parameter change lists and a ProcessContext of its
// own, all made before the first block. JUCE's own host code wraps that call in its own lock
// and lists; going around it leaves exactly the plug-in's side of the call (the VST3 wrapper
// and our processor) inside whatever the caller puts around process().
//
// The instance itself is loaded, set up and activated by JUCE's VST3 host
// (juce::AudioPluginInstance::prepareToPlay); prepare() here only sizes the buffers to match.
//
// Threads: prepare on the host's message thread while no block runs; setUpBlock, process and
// the accessors on the host's audio thread. setUpBlock and process make no allocation.

#include "tests/host/HostParameterChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class DirectProcessCall
{
public:
    static constexpr int maxChannels = 8;

    // The instance's component (from JUCE's ExtensionsVisitor::VST3Client) and its channel
    // counts. isValid() is false when the component has no IAudioProcessor.
    DirectProcessCall (Steinberg::Vst::IComponent* instanceComponent, int numInputs, int numOutputs);

    bool isValid() const noexcept { return processor != nullptr; }

    // Sizes the host's input and output buffers for the instance's current channel counts.
    void prepare (double sampleRate, int maxBlockSize);

    // The host's side of a block: input audio, parameter changes and transport for the next
    // call. The input buffer's first numSamples samples are sent.
    juce::AudioBuffer<float>& input() noexcept { return inputBuffer; }
    const juce::AudioBuffer<float>& output() const noexcept { return outputBuffer; }
    HostParameterChanges& inputChanges() noexcept { return inputParameterChanges; }
    HostParameterChanges& outputChanges() noexcept { return outputParameterChanges; }
    void setTransport (bool playing, juce::int64 projectTimeSamples) noexcept;

    // Fills in the ProcessData for a block of numSamples (at most the prepared block size);
    // zero samples and no buses is the call hosts use to flush parameter changes alone.
    void setUpBlock (int numSamples) noexcept;
    void setUpParameterFlush() noexcept;

    // The plug-in's process call for the block set up last.
    Steinberg::tresult process() noexcept;

    Steinberg::Vst::IComponent* component() const noexcept { return componentInterface; }

private:
    void pointBusAt (Steinberg::Vst::AudioBusBuffers& bus, std::array<float*, maxChannels>& pointers,
                     juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    Steinberg::Vst::IComponent* componentInterface = nullptr;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    int numInputChannels = 0, numOutputChannels = 0, maxSamples = 0;

    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    std::array<float*, maxChannels> inputPointers {}, outputPointers {};
    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
    HostParameterChanges inputParameterChanges, outputParameterChanges;
    Steinberg::Vst::ProcessContext context {};
    Steinberg::Vst::ProcessData data;

    JUCE_DECLARE_NON_COPYABLE (DirectProcessCall)
};
