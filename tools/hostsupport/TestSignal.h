#pragma once

// Test material for the console hosts: a sine, a chord and a logarithmic sweep, generated
// the same way every time so renders and tests can be compared. Any thread; allocates.

#include <juce_audio_basics/juce_audio_basics.h>

class TestSignal
{
public:
    static juce::AudioBuffer<float> sine (double sampleRate, double seconds, double frequency,
                                          int numChannels, float amplitude = 0.5f);

    // An A minor chord (A3, C4, E4, A4) with a slow swell: pitch changes are easy to hear.
    static juce::AudioBuffer<float> chord (double sampleRate, double seconds, int numChannels);

    static juce::AudioBuffer<float> sweep (double sampleRate, double seconds, double startHz,
                                           double endHz, int numChannels, float amplitude = 0.5f);
};
