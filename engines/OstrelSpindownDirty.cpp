#include "engines/OstrelSpindownDirty.h"
#include "engines/SpindownMath.h"

#include <cmath>

void OstrelSpindownDirty::onReset()
{
    phase1 = 0.0f;
    phase2 = 0.0f;
}

void OstrelSpindownDirty::beginBlock (int) {}

float OstrelSpindownDirty::wobbledSpeed (float height)
{
    const float amount = juce::jlimit (0.0f, 1.0f, height / 100.0f);
    const float s = semitonesForHeight (height)
                  + std::sin (phase1) * depth1 * amount
                  + std::sin (phase2) * depth2 * amount;

    phase1 += twoPi * rate1 / sampleRate;
    if (phase1 >= twoPi)
        phase1 -= twoPi;
    phase2 += twoPi * rate2 / sampleRate;
    if (phase2 >= twoPi)
        phase2 -= twoPi;

    return spindown::exp2 (s / 12.0f);
}

float OstrelSpindownDirty::speedAt (int sampleIndex, int)
{
    return wobbledSpeed (evaluateCurve (runPosition + sampleIndex).y);
}

float OstrelSpindownDirty::readSample (int channel, int index, float fraction)
{
    const float* data = history.getReadPointer (channel);
    return linearInterpolate (data[wrapIndex (index)], data[wrapIndex (index + 1)], fraction);
}

void OstrelSpindownDirty::postProcess (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const float* heights = heightsOfBlockReady ? heightScratch.get() : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float y = heights != nullptr ? heights[i] : evaluateCurve (runPosition + i).y;
        const float amount = juce::jlimit (0.0f, 1.0f, y / 100.0f);
        const float d = 1.0f + (drive - 1.0f) * amount;
        const float norm = std::tanh (d);

        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            out[i] = std::tanh (d * out[i]) / norm;
        }
    }

    heightsOfBlockReady = false;
}

void OstrelSpindownDirty::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);

    float* heights = heightScratch.get();
    float* speeds = speedScratch.get();
    evaluateHeights (runPosition, numSamples, heights);
    for (int i = 0; i < numSamples; ++i)
        speeds[i] = wobbledSpeed (heights[i]);
    heightsOfBlockReady = true;

    LinearKernel kernel;
    renderBlockwise (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
