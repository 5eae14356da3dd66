#pragma once

// Stands between the realtime manager and the engines: keeps the settings every engine
// must carry, creates engines by flavour type, pushes its settings into each engine it
// creates or prepares, renders blocks through the current engine and switches flavours,
// crossfading the two engines' outputs when a run is on.
//
// Audio thread only (or the thread that runs prepareToPlay). Creating an engine
// allocates its ring; rendering a block does not.

#include "engines/OstrelSpindownBase.h"

#include <memory>

class SpindownEngineHost
{
public:
    enum FlavourType { classic = 0, mechanical = 1, studio = 2, dirty = 3 };

    static constexpr int defaultCrossfadeLength = 256;
    static constexpr int minimumCrossfadeLength = 32;

    SpindownEngineHost();
    ~SpindownEngineHost();

    void prepare (float newSampleRate, int newNumChannels, int newMaxBlockSize);
    void setCurve (float startX, float startY, float control1X, float control1Y,
                   float control2X, float control2Y, float endX, float endY);
    void setEngaged (bool on);
    void setShouldFadeOut (bool on);
    void setDirection (int mode);
    float getProgress() const;

    std::unique_ptr<OstrelSpindownBase> createEngine (int type);
    void applyHostSettings (OstrelSpindownBase& engine);
    void applyDirtySettings (OstrelSpindownBase& engine);
    void switchEngineNow (int type);
    void requestEngine (int type);
    void process (juce::AudioBuffer<float>& buffer);

    static void crossfadeEngineOutputs (juce::AudioBuffer<float>& out,
                                        const juce::AudioBuffer<float>& oldOutput,
                                        const juce::AudioBuffer<float>& newOutput,
                                        int remaining, int length);

    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlockSize = 0;
    bool prepared = false;
    float startX = 0.0f, startY = 0.0f;
    float control1X = 0.0f, control1Y = 0.0f;
    float control2X = 0.0f, control2Y = 0.0f;
    float endX = 100.0f, endY = 100.0f;
    bool engaged = false;
    bool idle = false;
    int direction = 0;
    bool shouldFadeOut = false;
    float spinupCrossfadeSeconds = 0.9f;
    bool spinupCrossfadeEnabled = true;
    float maxDurationSeconds = 10.0f;
    float maxSemitones = 36.0f;
    float dirtyDrive = 1.75f;
    float dirtyDepth1 = 0.2f;
    float dirtyDepth2 = 0.06f;
    float dirtyRate1 = 0.55f;
    float dirtyRate2 = 7.5f;
    int currentType = 0;
    int requestedType = 0;
    std::unique_ptr<OstrelSpindownBase> currentEngine;
    std::unique_ptr<OstrelSpindownBase> nextEngine;
    // The engine a finished switch replaced, kept until it can be freed outside the
    // audio callback's steady state.
    std::unique_ptr<OstrelSpindownBase> retiredEngine;
    juce::AudioBuffer<float> crossfadeBufferOld;
    juce::AudioBuffer<float> crossfadeBufferNew;
    int crossfadeLength = defaultCrossfadeLength;
    int crossfadeRemaining = 0;

private:
    void turnEngine (OstrelSpindownBase& engine, int newDirection);
    void handOverRunningState (const OstrelSpindownBase& from, OstrelSpindownBase& to);
    void sizeCrossfadeBuffers (int channels, int numSamples);

    JUCE_DECLARE_NON_COPYABLE (SpindownEngineHost)
};
