#pragma once

// The Studio flavour: the curve is solved for every output sample and the ring is read
// with 6-point Lagrange interpolation. This is the flavour the plug-in runs.
// Audio thread only.

#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

// The six weights of degree-5 Lagrange interpolation through offsets -2 .. 3 at t:
// products of (t - q) over the other five offsets, divided by the constant product of
// (o - q). At t = 0 every weight but the centre tap's is exactly zero, and that one is 1.
template <typename T>
SPINDOWN_INLINE void lagrangeWeights (T t, T& w0, T& w1, T& w2, T& w3, T& w4, T& w5) noexcept
{
    const T a = t + 2.0f, b = t + 1.0f, c = t, d = t - 1.0f, e = t - 2.0f, g = t - 3.0f;
    const T ab = a * b, de = d * e, eg = e * g;
    w0 = b * c * de * g * (-1.0f / 120.0f);
    w1 = a * c * de * g * (1.0f / 24.0f);
    w2 = ab * d * eg * (-1.0f / 12.0f);
    w3 = ab * c * eg * (1.0f / 12.0f);
    w4 = ab * c * d * g * (-1.0f / 24.0f);
    w5 = ab * c * de * (1.0f / 120.0f);
}

inline float lagrangeSum (const float* y, float w0, float w1, float w2, float w3, float w4, float w5) noexcept
{
    return y[0] * w0 + y[1] * w1 + y[2] * w2 + y[3] * w3 + y[4] * w4 + y[5] * w5;
}

// Interpolation kernel for the block-wise path: taps k-2 .. k+3, weights shared by
// every channel.
struct LagrangeKernel
{
    static constexpr int tapsBefore = 2;
    static constexpr int taps = 6;
    const float* w[6] {};

    void prepare (const float* fractions, int count, float* scratch, int stride) noexcept
    {
        using V = spindown::Lanes;
        float* rows[6];
        for (int r = 0; r < 6; ++r)
            rows[r] = scratch + r * stride;

        // Whole vectors: the scratch rows have room for count rounded up to the batch size.
        for (int i = 0; i < count; i += spindown::laneCount)
        {
            V weights[6];
            lagrangeWeights (spindown::load<V> (fractions + i), weights[0], weights[1], weights[2],
                             weights[3], weights[4], weights[5]);
            for (int r = 0; r < 6; ++r)
                std::memcpy (rows[r] + i, &weights[r], sizeof (V));
        }

        for (int r = 0; r < 6; ++r)
            w[r] = rows[r];
    }

    // y holds the six taps (single values or vectors of consecutive samples from i on).
    template <typename T>
    SPINDOWN_INLINE T combine (const T* y, int i) const noexcept
    {
        return y[0] * spindown::load<T> (w[0] + i) + y[1] * spindown::load<T> (w[1] + i)
             + y[2] * spindown::load<T> (w[2] + i) + y[3] * spindown::load<T> (w[3] + i)
             + y[4] * spindown::load<T> (w[4] + i) + y[5] * spindown::load<T> (w[5] + i);
    }
};

class OstrelSpindownStudio final : public OstrelSpindownBase
{
public:
    const char* getName() const override { return "Studio"; }
    const char* getDescription() const override { return "Sample-accurate curve evaluation with higher-order interpolation."; }
    const char* getColourName() const override { return "Midnight Blue"; }
    const char* getColourHex() const override { return "#355E9A"; }

    void beginBlock (int numSamples) override;
    float speedAt (int sampleIndex, int numSamples) override;
    float readSample (int channel, int index, float fraction) override;

protected:
    void renderReadHead (int channels, int numSamples) override;
};
