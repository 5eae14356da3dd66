#pragma once

// Helpers for tests that drive a PluginProcessor the way a host does: a play head whose
// playing flag the test sets, a test signal, and a prepared processor with its own home
// folder for the settings file.

#include "processor/PluginProcessor.h"

#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class SwitchablePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
    bool reportsPosition = true;
};

inline void fillSine (juce::AudioBuffer<float>& buffer, int startSample, double sampleRate,
                      double frequency = 441.0, float gain = 0.5f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, gain * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                             * (double) (startSample + i) / sampleRate
                                                             + 0.3 * ch));
}

class ProcessorFixture : public ::testing::Test
{
protected:
    ScopedTestHome home;
    SwitchablePlayHead playHead;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    juce::MidiBuffer midi;
    double rate = 48000.0;
    int position = 0;  // samples rendered so far, for a continuous test signal

    void prepare (double newRate, int blockSize)
    {
        rate = newRate;
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (newRate, blockSize);
        processor->prepareToPlay (newRate, blockSize);
    }

    // Renders one block of the test signal; returns the input and leaves the output in out.
    juce::AudioBuffer<float> render (juce::AudioBuffer<float>& out, int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> in (channels, numSamples);
        fillSine (in, position, rate);
        position += numSamples;
        out.makeCopyOf (in);
        processor->processBlock (out, midi);
        return in;
    }

    void renderBlocks (int blocks, int numSamples)
    {
        juce::AudioBuffer<float> out;
        for (int b = 0; b < blocks; ++b)
            render (out, numSamples);
    }

    void setSpinDown (bool on)
    {
        processor->spinDownParameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    SpindownEngineHost& engineHost() { return *processor->realtimeManager->engineHost; }
    OstrelSpindownBase& engine() { return *engineHost().currentEngine; }
};
