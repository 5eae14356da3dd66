#include "engines/OstrelSpindownStudio.h"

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

    float w[6];
    lagrangeWeights (fraction, w[0], w[1], w[2], w[3], w[4], w[5]);
    return lagrangeSum (y, w[0], w[1], w[2], w[3], w[4], w[5]);
}

void OstrelSpindownStudio::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);
    float* speeds = speedRow();
    evaluateSpeeds (runPosition, numSamples, speeds);

    LagrangeKernel kernel;
    renderBlockwise (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
