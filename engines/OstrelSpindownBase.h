#pragma once

// The abstract spindown engine: records every incoming sample into a per-channel
// history ring and, while a run is engaged, plays the ring back through a read head
// whose speed follows the user's cubic Bezier curve. It owns every fade of a run.
//
// Flavours supply the per-block and per-sample speed, the ring interpolation and an
// optional post-process through the virtual hooks. They may also render a whole block
// at once in renderReadHead(), which must give the same output as the per-sample hooks;
// setting referenceRendering forces the hook-by-hook path that defines the behaviour.
//
// Audio thread only, always through SpindownEngineHost. No locks; once prepared,
// blocks of up to max (maxBlockSize, 8192) samples render without allocating.

#include <juce_audio_basics/juce_audio_basics.h>

class OstrelSpindownBase
{
public:
    struct CurveEvaluation
    {
        float progress = 0.0f;   // 0..1
        float x = 0.0f;          // percent, the time coordinate looked up
        float y = 0.0f;          // percent, curve height there
        float semitones = 0.0f;  // 0 or negative
        float slowdown = 1.0f;   // 1 or more
        float speed = 1.0f;      // playback speed ratio, 1 or less
    };

    static constexpr int minimumScratchSamples = 8192;
    static constexpr int readHeadLagSamples = 3;
    static constexpr float minimumSpeed = 0.0001f;
    static constexpr float stopFadeSeconds = 0.003f;
    // Far more than any run needs (12 minutes at 48 kHz); a huge duration, rate or pitch range
    // is clamped here instead of overflowing the int ring index or exhausting memory.
    static constexpr int maximumHistoryLength = 1 << 25;

    OstrelSpindownBase() = default;
    virtual ~OstrelSpindownBase();

    virtual const char* getName() const = 0;
    virtual const char* getDescription() const = 0;
    virtual const char* getColourName() const = 0;
    virtual const char* getColourHex() const = 0;
    virtual void onPrepared() {}
    virtual void onReset() {}
    virtual void onEngage() {}
    virtual void onDisengage() {}
    virtual void beginBlock (int numSamples) = 0;
    virtual float speedAt (int sampleIndex, int numSamples) = 0;
    virtual float readSample (int channel, int index, float fraction) = 0;
    virtual void postProcess (juce::AudioBuffer<float>& buffer, int numSamples);
    virtual float extraHeadroomSemitones() const { return 0.0f; }

    void prepare (float newSampleRate, int newNumChannels, int newMaxBlockSize);
    void setMaxBlockSize (int newMaxBlockSize);
    void reset();
    void setEngaged (bool on);
    void stopWithShortFade();
    void setCurve (float startX, float startY, float control1X, float control1Y,
                   float control2X, float control2Y, float endX, float endY);
    void resyncReadHead();
    void recomputeLength();
    CurveEvaluation evaluateCurve (int samplePosition) const;
    void recordOnly (juce::AudioBuffer<float>& buffer, int numSamples, int numChannelsToRecord);
    void process (juce::AudioBuffer<float>& buffer);

    // Curve heights (y, percent) of positions first .. first + count - 1, the same values
    // evaluateCurve() gives, eight positions at a time.
    void evaluateHeights (int firstPosition, int count, float* heights) const;
    // Playback speeds of those positions, each clamped to [minimumSpeed, 1].
    void evaluateSpeeds (int firstPosition, int count, float* speeds) const;
    // Semitone offsets for those heights: -(y / 100) * maxSemitones.
    float semitonesForHeight (float y) const noexcept { return -(y / 100.0f) * maxSemitones; }

    // The engine host reads and writes these directly.
    float startX = 0.0f, startY = 0.0f;
    float control1X = 0.0f, control1Y = 0.0f;
    float control2X = 0.0f, control2Y = 0.0f;
    float endX = 100.0f, endY = 100.0f;
    float maxDurationSeconds = 10.0f;
    float maxSemitones = 36.0f;
    int runLength = 1;
    int runPosition = 0;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlockSize = 0;
    juce::AudioBuffer<float> history;
    int historyLength = 0;
    int writeIndex = 0;
    double readPosition = 0.0;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> dryBuffer;
    bool shouldFadeOut = false;
    int fadeOutSamples = 0;
    float fadeOutSeconds = 0.3f;
    bool spinupCrossfadeEnabled = true;
    float spinupCrossfadeSeconds = 0.9f;
    int spinupCrossfadeSamples = 0;
    int releaseFadeSamples = 2048;
    int releaseFadeRemaining = 0;
    int stopFadeSamples = 1;
    int stopFadeRemaining = 0;
    bool idle = false;
    bool engaged = false;
    int direction = 0;

    // Render every block through the per-sample hooks only (the behaviour the
    // block-wise paths are held to).
    bool referenceRendering = false;

protected:
    // Renders the read head's output of one block into wetBuffer while recording the
    // block's input (dryBuffer) into the ring. The base walks the hooks sample by sample.
    virtual void renderReadHead (int channels, int numSamples);
    void renderReadHeadWithHooks (int channels, int numSamples);

    // Ring helpers for the flavours' block-wise paths.
    int wrapIndex (int index) const noexcept
    {
        while (index < 0) index += historyLength;
        while (index >= historyLength) index -= historyLength;
        return index;
    }

    void advanceReadHead (float speed) noexcept
    {
        readPosition += (double) juce::jlimit (minimumSpeed, 1.0f, speed);
        while (readPosition >= (double) historyLength)
            readPosition -= (double) historyLength;
    }

    void writeInputSample (int channels, int sample) noexcept
    {
        for (int ch = 0; ch < channels; ++ch)
            history.getWritePointer (ch)[writeIndex] = dryBuffer.getReadPointer (ch)[sample];
    }

    void advanceWriteIndex() noexcept
    {
        if (++writeIndex >= historyLength)
            writeIndex = 0;
    }

    // Block-wise rendering shared by the flavours: the same per-sample order as the
    // hook path (record, read, advance), with the interpolation inlined. The kernel
    // takes the fraction once per sample (so weights are shared by the channels) and
    // then reads `taps` consecutive ring values starting `tapsBefore` behind the head.
    template <int tapsBefore, int taps, typename Kernel, typename SpeedOf>
    void renderBlockwise (int channels, int numSamples, Kernel& kernel, SpeedOf speedOf)
    {
        float* const* ring = history.getArrayOfWritePointers();
        float* const* wet = wetBuffer.getArrayOfWritePointers();
        const float* const* dry = dryBuffer.getArrayOfReadPointers();
        const int length = historyLength;

        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
                ring[ch][writeIndex] = dry[ch][i];

            const int k = (int) readPosition; // readPosition is never negative: this is its floor
            kernel.setFraction ((float) (readPosition - (double) k));

            const int first = k - tapsBefore;
            if (first >= 0 && first + taps <= length)
            {
                for (int ch = 0; ch < channels; ++ch)
                    wet[ch][i] = kernel.apply (ring[ch] + first);
            }
            else
            {
                int index[taps];
                for (int t = 0; t < taps; ++t)
                    index[t] = wrapIndex (first + t);

                for (int ch = 0; ch < channels; ++ch)
                {
                    float gathered[taps];
                    for (int t = 0; t < taps; ++t)
                        gathered[t] = ring[ch][index[t]];
                    wet[ch][i] = kernel.apply (gathered);
                }
            }

            advanceWriteIndex();
            advanceReadHead (speedOf (i));
        }
    }

    // Per-block scratch of the block-wise paths, sized with the other scratch buffers.
    juce::HeapBlock<float> speedScratch;
    juce::HeapBlock<float> heightScratch;
    int scratchCapacity = 0;

private:
    void ensureScratch (int channels, int numSamples);
    void applySpindownFade (juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void applySpinupCrossfade (juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void mixReleaseFade (juce::AudioBuffer<float>& buffer, int numSamples);
    void mixStopFade (juce::AudioBuffer<float>& buffer, int numSamples);
    void mixToDry (juce::AudioBuffer<float>& buffer, int numSamples, int length, int& remaining);
    void finishStop();
    template <typename T> T solveCurveHeight (T position) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (OstrelSpindownBase)
};

// Rounds half away from zero and truncates to int, as every seconds-to-samples conversion does.
int roundToSamples (double value) noexcept;
