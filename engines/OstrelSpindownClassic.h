#pragma once

// The Classic flavour: one playback speed per block (the mean slowdown of the block's
// first and one-past-last sample), so the pitch moves in steps at block boundaries;
// 4-point Catmull-Rom interpolation. Audio thread only.

#include "engines/OstrelSpindownBase.h"

// Catmull-Rom spline through y1..y2 at t in [0, 1], with y0 and y3 as outer neighbours.
// Shared by the Classic and Mechanical flavours.
float catmullRomInterpolate (float y0, float y1, float y2, float y3, float t) noexcept;

// Interpolation kernel for the block-wise paths: taps k-1 .. k+2.
struct CatmullRomKernel
{
    float t = 0.0f;
    void setFraction (float fraction) noexcept { t = fraction; }
    float apply (const float* y) const noexcept { return catmullRomInterpolate (y[0], y[1], y[2], y[3], t); }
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
