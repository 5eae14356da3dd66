#include "engines/OstrelSpindownClassic.h"

float catmullRomInterpolate (float y0, float y1, float y2, float y3, float t) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * y1
         + (3.0f * t2 - 2.0f * t3) * y2
         + (t3 - 2.0f * t2 + t) * (y2 - y0) * 0.5f
         + (t3 - t2) * (y3 - y1) * 0.5f;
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
    renderBlockwise<1, 4> (channels, numSamples, kernel, [speed] (int) { return speed; });
}
