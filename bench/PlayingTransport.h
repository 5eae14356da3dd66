#pragma once

// A host's play head while its transport plays, for the benchmarks that run the processor
// in-process: the processor's callback reads it every block, so every timed block is one
// of a playing song. Audio thread (the processor's callback), any thread otherwise.

#include <juce_audio_basics/juce_audio_basics.h>

struct PlayingTransport final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};
