#pragma once

// The Classic flavour: one playback speed per block (the mean slowdown of the block's
// first and one-past-last sample), so the pitch moves in steps at block boundaries;
// 4-point Catmull-Rom interpolation. Audio thread only.

#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

// The four Hermite basis values of a Catmull-Rom segment at t.
inline void catmullRomCoefficients (float t, float& a1, float& a2, float& a3, float& a4) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    a1 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    a2 = 3.0f * t2 - 2.0f * t3;
    a3 = t3 - 2.0f * t2 + t;
    a4 = t3 - t2;
}

inline float catmullRomFromCoefficients (float y0, float y1, float y2, float y3,
                                         float a1, float a2, float a3, float a4) noexcept
{
    return a1 * y1 + a2 * y2 + a3 * (y2 - y0) * 0.5f + a4 * (y3 - y1) * 0.5f;
}

// Catmull-Rom spline through y1..y2 at t in [0, 1], with y0 and y3 as outer neighbours.
// Shared by the Classic and Mechanical flavours.
float catmullRomInterpolate (float y0, float y1, float y2, float y3, float t) noexcept;

// Interpolation kernel for the block-wise paths: taps k-1 .. k+2.
struct CatmullRomKernel
{
    static constexpr int tapsBefore = 1;
    static constexpr int taps = 4;
    const float* a[4] {};

    void prepare (const float* fractions, int count, float* scratch, int stride) noexcept
    {
        float* __restrict a1 = scratch;
        float* __restrict a2 = scratch + stride;
        float* __restrict a3 = scratch + 2 * stride;
        float* __restrict a4 = scratch + 3 * stride;
        const float* __restrict f = fractions;
        for (int i = 0; i < count; ++i)
            catmullRomCoefficients (f[i], a1[i], a2[i], a3[i], a4[i]);
        a[0] = a1; a[1] = a2; a[2] = a3; a[3] = a4;
    }

    template <typename T>
    SPINDOWN_INLINE T combine (const T* y, int i) const noexcept
    {
        return spindown::load<T> (a[0] + i) * y[1] + spindown::load<T> (a[1] + i) * y[2]
             + spindown::load<T> (a[2] + i) * (y[2] - y[0]) * 0.5f + spindown::load<T> (a[3] + i) * (y[3] - y[1]) * 0.5f;
    }
};

// Reads ring[k + fraction] of one channel with Catmull-Rom, wrapping the taps.
float readCatmullRom (const juce::AudioBuffer<float>& ring, int length, int channel, int index, float fraction) noexcept;

class OstrelSpindownClassic final : public OstrelSpindownBase
{
public:
    const char* getName() const override { return "Classic"; }
    const char* getDescription() const override { return "Original block-stepped character with vintage grit."; }
    const char* getColourName() const override { return "Amber"; }
    const char* getColourHex() const override { return "#C9862A"; }

    void beginBlock (int numSamples) override;
    float speedAt (int sampleIndex, int numSamples) override;
    float readSample (int channel, int index, float fraction) override;

    float blockSpeed = 1.0f;

protected:
    void renderReadHead (int channels, int numSamples) override;
};
