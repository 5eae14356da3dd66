#include "tests/host/DirectProcessCall.h"

using namespace Steinberg;

namespace
{
    constexpr double tempo = 120.0;
}

DirectProcessCall::DirectProcessCall (Vst::IComponent* instanceComponent, int numInputs, int numOutputs)
    : componentInterface (instanceComponent)
{
    if (componentInterface != nullptr)
    {
        Vst::IAudioProcessor* audioProcessor = nullptr;

        if (componentInterface->queryInterface (Vst::IAudioProcessor::iid, (void**) &audioProcessor) == kResultOk)
            processor = owned (audioProcessor);
    }

    numInputChannels = juce::jlimit (0, maxChannels, numInputs);
    numOutputChannels = juce::jlimit (0, maxChannels, numOutputs);
}

void DirectProcessCall::prepare (double sampleRate, int maxBlockSize)
{
    maxSamples = juce::jmax (1, maxBlockSize);
    inputBuffer.setSize (juce::jmax (1, numInputChannels), maxSamples);
    outputBuffer.setSize (juce::jmax (1, numOutputChannels), maxSamples);
    inputBuffer.clear();
    outputBuffer.clear();

    context = {};
    context.sampleRate = sampleRate;
    context.tempo = tempo;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
}

void DirectProcessCall::setTransport (bool playing, juce::int64 projectTimeSamples) noexcept
{
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                  | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kContTimeValid
                  | (playing ? (uint32) Vst::ProcessContext::kPlaying : 0u);
    context.projectTimeSamples = projectTimeSamples;
    context.continousTimeSamples = projectTimeSamples;
    context.projectTimeMusic = (double) projectTimeSamples / context.sampleRate * tempo / 60.0;
}

void DirectProcessCall::pointBusAt (Vst::AudioBusBuffers& bus, std::array<float*, maxChannels>& pointers,
                                    juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        pointers[(size_t) ch] = buffer.getWritePointer (ch);

    bus.numChannels = numChannels;
    bus.silenceFlags = 0;
    bus.channelBuffers32 = pointers.data();
}

void DirectProcessCall::setUpBlock (int numSamples) noexcept
{
    pointBusAt (inputBus, inputPointers, inputBuffer, numInputChannels);
    pointBusAt (outputBus, outputPointers, outputBuffer, numOutputChannels);
    outputParameterChanges.clear();

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = juce::jlimit (0, maxSamples, numSamples);
    data.numInputs = numInputChannels > 0 ? 1 : 0;
    data.numOutputs = numOutputChannels > 0 ? 1 : 0;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &inputParameterChanges;
    data.outputParameterChanges = &outputParameterChanges;
    data.inputEvents = nullptr;
    data.outputEvents = nullptr;
    data.processContext = &context;
}

void DirectProcessCall::setUpParameterFlush() noexcept
{
    setUpBlock (0);
    data.numInputs = 0;
    data.numOutputs = 0;
    data.inputs = nullptr;
    data.outputs = nullptr;
}

tresult DirectProcessCall::process() noexcept
{
    return processor != nullptr ? processor->process (data) : kResultFalse;
}
