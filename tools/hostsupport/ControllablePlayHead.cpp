#include "tools/hostsupport/ControllablePlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> ControllablePlayHead::getPosition() const
{
    PositionInfo info;
    const auto samples = timeInSamples.load();
    info.setIsPlaying (playing.load());
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / sampleRate.load());
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature {});
    return info;
}

void ControllablePlayHead::setPlaying (bool shouldPlay) noexcept { playing.store (shouldPlay); }

bool ControllablePlayHead::isPlaying() const noexcept { return playing.load(); }

void ControllablePlayHead::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate.store (newSampleRate);
}

void ControllablePlayHead::advance (int numSamples) noexcept
{
    // A stopped transport does not move, as in a DAW.
    if (playing.load())
        timeInSamples.fetch_add (numSamples);
}

void ControllablePlayHead::rewind() noexcept { timeInSamples.store (0); }
