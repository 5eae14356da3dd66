#pragma once

// Shared by the host tests: loading the built bundle once per test and measuring what came
// out (zero-crossing rate as a pitch estimate, levels, sample-exact comparison with the
// input). Message thread only, like the hosted instance itself.

#include "tools/hostsupport/BuildPaths.h"
#include "tools/hostsupport/HostedPlugin.h"
#include "tools/hostsupport/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HostTestSupport
{
    // Counts the host notifications that the plug-in's own (non-parameter) state changed.
    struct StateChangeCounter : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++changes;
        }
        int changes = 0;
    };

    inline std::unique_ptr<HostedPlugin> loadPlugin (double sampleRate = 44100.0, int maxBlockSize = 512)
    {
        juce::String error;
        auto plugin = HostedPlugin::load (BuildPaths::defaultPluginBundle(), sampleRate, maxBlockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    inline int samplesAt (double seconds, double sampleRate)
    {
        return (int) std::llround (seconds * sampleRate);
    }

    // Upward zero crossings per second over [start, start + length): the frequency of a sine.
    inline double crossingsPerSecond (const juce::AudioBuffer<float>& audio, int channel, int start,
                                      int length, double sampleRate)
    {
        const auto* data = audio.getReadPointer (channel);
        const int end = juce::jmin (audio.getNumSamples(), start + length);
        int count = 0;

        for (int i = juce::jmax (1, start); i < end; ++i)
            if (data[i - 1] < 0.0f && data[i] >= 0.0f)
                ++count;

        return (double) count * sampleRate / (double) juce::jmax (1, end - start);
    }

    inline float peak (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
    {
        return audio.getMagnitude (channel, start, juce::jmin (length, audio.getNumSamples() - start));
    }

    inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                int channel, int start, int length)
    {
        float worst = 0.0f;
        const int end = juce::jmin (start + length, juce::jmin (a.getNumSamples(), b.getNumSamples()));

        for (int i = start; i < end; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return worst;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;

        return true;
    }
}
