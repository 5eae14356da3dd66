#include "engines/OstrelSpindownMechanical.h"
#include "engines/SpindownMath.h"

void OstrelSpindownMechanical::beginBlock (int numSamples)
{
    blockStartSemitones = evaluateCurve (runPosition).semitones;
    blockEndSemitones = evaluateCurve (runPosition + numSamples).semitones;
}

namespace
{
template <typename T>
SPINDOWN_INLINE T rampedSpeed (float startSemitones, float endSemitones, T sampleIndex, int numSamples) noexcept
{
    const T s = startSemitones + (endSemitones - startSemitones) * (sampleIndex / (float) juce::jmax (1, numSamples - 1));
    return 1.0f / spindown::exp2 (-s / 12.0f);
}
} // namespace

float OstrelSpindownMechanical::speedAt (int sampleIndex, int numSamples)
{
    return rampedSpeed (blockStartSemitones, blockEndSemitones, (float) sampleIndex, numSamples);
}

float OstrelSpindownMechanical::readSample (int channel, int index, float fraction)
{
    return readCatmullRom (history, historyLength, channel, index, fraction);
}

void OstrelSpindownMechanical::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);

    using V = spindown::Lanes;
    float* speeds = speedRow();
    for (int i = 0; i < numSamples; i += spindown::laneCount)
    {
        spindown::LaneInts index;
        for (int lane = 0; lane < spindown::laneCount; ++lane)
            index[lane] = i + lane;
        const V speed = rampedSpeed (blockStartSemitones, blockEndSemitones, __builtin_convertvector (index, V), numSamples);
        std::memcpy (speeds + i, &speed, sizeof (V));
    }

    CatmullRomKernel kernel;
    renderBlockwise (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
