#pragma once

// The Classic flavour: one playback speed per block (the mean slowdown of the block's
// first and one-past-last sample), so the pitch moves in steps at block boundaries;
// 4-point Catmull-Rom interpolation. Audio thread only.

#include "engines/OstrelSpindownBase.h"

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
        float* rows[4] = { scratch, scratch + stride, scratch + 2 * stride, scratch + 3 * stride };
        for (int i = 0; i < count; ++i)
            catmullRomCoefficients (fractions[i], rows[0][i], rows[1][i], rows[2][i], rows[3][i]);
        for (int r = 0; r < 4; ++r)
            a[r] = rows[r];
    }

    float apply (int i, const float* y) const noexcept
    {
        return catmullRomFromCoefficients (y[0], y[1], y[2], y[3], a[0][i], a[1][i], a[2][i], a[3][i]);
    }
};

// Reads ring[k + fraction] of one channel with Catmull-Rom, wrapping the taps.
float readCatmullRom (const juce::AudioBuffer<float>& ring, int length, int channel, int index, float fraction) noexcept;

class OstrelSpindownClassic : public OstrelSpindownBase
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
