#pragma once

// The Dirty flavour: follows the curve per sample with two sine wobbles whose depth grows
// as the curve drops, reads the ring with linear interpolation and drives the output
// into a tanh saturation that deepens along the curve. Audio thread only.

#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

inline float linearInterpolate (float y0, float y1, float f) noexcept { return y0 + (y1 - y0) * f; }

// Interpolation kernel for the block-wise path: taps k, k+1.
struct LinearKernel
{
    static constexpr int tapsBefore = 0;
    static constexpr int taps = 2;
    const float* f = nullptr;

    void prepare (const float* fractions, int, float*, int) noexcept { f = fractions; }
    template <typename T>
    SPINDOWN_INLINE T combine (const T* y, int i) const noexcept { return y[0] + (y[1] - y[0]) * spindown::load<T> (f + i); }
};

class OstrelSpindownDirty final : public OstrelSpindownBase
{
public:
    static constexpr float twoPi = 6.2831855f;

    const char* getName() const override { return "Dirty"; }
    const char* getDescription() const override { return "Curve-following wobble, rougher interpolation, and progressive drive."; }
    const char* getColourName() const override { return "Rust"; }
    const char* getColourHex() const override { return "#8E4B34"; }

    void onReset() override;
    void beginBlock (int numSamples) override;
    float speedAt (int sampleIndex, int numSamples) override;
    float readSample (int channel, int index, float fraction) override;
    void postProcess (juce::AudioBuffer<float>& buffer, int numSamples) override;
    float extraHeadroomSemitones() const override { return depth2 + depth1 + 1.0f; }

    float depth1 = 0.2f;   // semitones
    float depth2 = 0.06f;  // semitones
    float rate1 = 0.55f;   // Hz
    float rate2 = 7.5f;    // Hz
    float drive = 1.75f;
    float phase1 = 0.0f;   // radians
    float phase2 = 0.0f;   // radians

protected:
    void renderReadHead (int channels, int numSamples) override;

private:
    void advancePhases() noexcept;
    // Set while the height row holds this block's curve heights (block-wise path).
    bool heightsOfBlockReady = false;
};
