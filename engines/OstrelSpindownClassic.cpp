#include "engines/OstrelSpindownClassic.h"

float catmullRomInterpolate (float y0, float y1, float y2, float y3, float t) noexcept
{
    float a1, a2, a3, a4;
    catmullRomCoefficients (t, a1, a2, a3, a4);
    return catmullRomFromCoefficients (y0, y1, y2, y3, a1, a2, a3, a4);
}

float readCatmullRom (const juce::AudioBuffer<float>& ring, int length, int channel, int index, float fraction) noexcept
{
    const float* data = ring.getReadPointer (channel);
    float y[4];
    for (int t = 0; t < 4; ++t)
    {
        int i = index - 1 + t;
        while (i < 0) i += length;
        while (i >= length) i -= length;
        y[t] = data[i];
    }
    return catmullRomInterpolate (y[0], y[1], y[2], y[3], fraction);
}

void OstrelSpindownClassic::beginBlock (int numSamples)
{
    const auto a = evaluateCurve (runPosition);
    const auto b = evaluateCurve (runPosition + numSamples);
    blockSpeed = juce::jlimit (minimumSpeed, 1.0f, 1.0f / ((a.slowdown + b.slowdown) * 0.5f));
}

float OstrelSpindownClassic::speedAt (int, int)
{
    return blockSpeed;
}

float OstrelSpindownClassic::readSample (int channel, int index, float fraction)
{
    return readCatmullRom (history, historyLength, channel, index, fraction);
}

void OstrelSpindownClassic::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);
    CatmullRomKernel kernel;
    const float speed = blockSpeed;
    renderBlockwise (channels, numSamples, kernel, [speed] (int) { return speed; });
}
