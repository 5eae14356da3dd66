#pragma once

// The transport a console host shows the plug-in: a play head whose playing flag the test
// or tool switches between blocks, and whose position advances with the rendered samples
// so the plug-in sees a moving transport while it plays.
//
// The host's audio side calls getPosition (it runs inside the plug-in's process call); the
// controlling side may call setPlaying from any thread. Nothing here allocates or locks.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class ControllablePlayHead : public juce::AudioPlayHead
{
public:
    ControllablePlayHead() = default;

    juce::Optional<PositionInfo> getPosition() const override;

    void setPlaying (bool shouldPlay) noexcept;
    bool isPlaying() const noexcept;

    void setSampleRate (double newSampleRate) noexcept;
    void advance (int numSamples) noexcept;
    void rewind() noexcept;

private:
    std::atomic<bool> playing { true };
    std::atomic<juce::int64> timeInSamples { 0 };
    std::atomic<double> sampleRate { 44100.0 };
};
