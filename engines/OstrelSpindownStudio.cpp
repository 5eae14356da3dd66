#include "engines/OstrelSpindownStudio.h"

void lagrangeWeights (float t, float* w) noexcept
{
    // Products of (t - q) over the other five offsets, divided by the constant product of
    // (o - q). At t = 0 every weight but the centre tap's is exactly zero, and that one is 1.
    const float a = t + 2.0f, b = t + 1.0f, c = t, d = t - 1.0f, e = t - 2.0f, g = t - 3.0f;
    const float ab = a * b, de = d * e, eg = e * g;
    w[0] = b * c * de * g * (-1.0f / 120.0f);
    w[1] = a * c * de * g * (1.0f / 24.0f);
    w[2] = ab * d * eg * (-1.0f / 12.0f);
    w[3] = ab * c * eg * (1.0f / 12.0f);
    w[4] = ab * c * d * g * (-1.0f / 24.0f);
    w[5] = ab * c * de * (1.0f / 120.0f);
}

void OstrelSpindownStudio::beginBlock (int) {}

float OstrelSpindownStudio::speedAt (int sampleIndex, int)
{
    return evaluateCurve (runPosition + sampleIndex).speed;
}

float OstrelSpindownStudio::readSample (int channel, int index, float fraction)
{
    const float* data = history.getReadPointer (channel);
    float y[6];
    for (int t = 0; t < 6; ++t)
        y[t] = data[wrapIndex (index - 2 + t)];

    LagrangeKernel kernel;
    kernel.setFraction (fraction);
    return kernel.apply (y);
}

void OstrelSpindownStudio::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);
    float* speeds = speedScratch.get();
    evaluateSpeeds (runPosition, numSamples, speeds);

    LagrangeKernel kernel;
    renderBlockwise<2, 6> (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
