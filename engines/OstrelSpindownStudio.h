#pragma once

// The Studio flavour: the curve is solved for every output sample and the ring is read
// with 6-point Lagrange interpolation. This is the flavour the plug-in runs.
// Audio thread only.

#include "engines/OstrelSpindownBase.h"

// The six weights of degree-5 Lagrange interpolation through offsets -2 .. 3 at t.
void lagrangeWeights (float t, float* weights) noexcept;

struct LagrangeKernel
{
    float w[6] {};
    void setFraction (float fraction) noexcept { lagrangeWeights (fraction, w); }
    float apply (const float* y) const noexcept
    {
        return y[0] * w[0] + y[1] * w[1] + y[2] * w[2] + y[3] * w[3] + y[4] * w[4] + y[5] * w[5];
    }
};

class OstrelSpindownStudio : public OstrelSpindownBase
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
