#include "tools/hostsupport/TestSignal.h"

#include <cmath>

namespace
{
    int samplesFor (double sampleRate, double seconds)
    {
        return juce::jmax (0, (int) std::llround (sampleRate * seconds));
    }

    void copyToAllChannels (juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, buffer.getNumSamples());
    }
}

juce::AudioBuffer<float> TestSignal::sine (double sampleRate, double seconds, double frequency,
                                           int numChannels, float amplitude)
{
    juce::AudioBuffer<float> buffer (juce::jmax (1, numChannels), samplesFor (sampleRate, seconds));
    auto* data = buffer.getWritePointer (0);
    const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        data[i] = amplitude * (float) std::sin (step * (double) i);

    copyToAllChannels (buffer);
    return buffer;
}

juce::AudioBuffer<float> TestSignal::chord (double sampleRate, double seconds, int numChannels)
{
    static constexpr double notes[] = { 220.0, 261.63, 329.63, 440.0 };
    juce::AudioBuffer<float> buffer (juce::jmax (1, numChannels), samplesFor (sampleRate, seconds));
    auto* data = buffer.getWritePointer (0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = (double) i / sampleRate;
        double sum = 0.0;

        for (auto hz : notes)
            sum += std::sin (juce::MathConstants<double>::twoPi * hz * t)
                 + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * hz * t);

        const double swell = 0.8 + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 0.25 * t);
        data[i] = (float) (0.12 * swell * sum);
    }

    copyToAllChannels (buffer);
    return buffer;
}

juce::AudioBuffer<float> TestSignal::sweep (double sampleRate, double seconds, double startHz,
                                            double endHz, int numChannels, float amplitude)
{
    juce::AudioBuffer<float> buffer (juce::jmax (1, numChannels), samplesFor (sampleRate, seconds));
    auto* data = buffer.getWritePointer (0);
    const double k = std::log (endHz / startHz) / juce::jmax (seconds, 1.0e-9);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = (double) i / sampleRate;
        // Phase of an exponential sweep: the integral of startHz * e^(k t).
        const double phase = std::abs (k) < 1.0e-12 ? startHz * t : startHz * (std::exp (k * t) - 1.0) / k;
        data[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * phase);
    }

    copyToAllChannels (buffer);
    return buffer;
}
