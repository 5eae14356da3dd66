#include "engines/OstrelSpindownMechanical.h"
#include "engines/SpindownMath.h"

void OstrelSpindownMechanical::beginBlock (int numSamples)
{
    blockStartSemitones = evaluateCurve (runPosition).semitones;
    blockEndSemitones = evaluateCurve (runPosition + numSamples).semitones;
}

float OstrelSpindownMechanical::speedAt (int sampleIndex, int numSamples)
{
    const float s = blockStartSemitones + (blockEndSemitones - blockStartSemitones)
                  * ((float) sampleIndex / (float) juce::jmax (1, numSamples - 1));
    return 1.0f / spindown::exp2 (-s / 12.0f);
}

float OstrelSpindownMechanical::readSample (int channel, int index, float fraction)
{
    return readCatmullRom (history, historyLength, channel, index, fraction);
}

void OstrelSpindownMechanical::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);

    float* speeds = speedScratch.get();
    for (int i = 0; i < numSamples; ++i)
        speeds[i] = speedAt (i, numSamples);

    CatmullRomKernel kernel;
    renderBlockwise (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
