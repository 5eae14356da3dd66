#include "engines/OstrelSpindownDirty.h"
#include "engines/SpindownMath.h"

#include <cmath>

void OstrelSpindownDirty::onReset()
{
    phase1 = 0.0f;
    phase2 = 0.0f;
}

void OstrelSpindownDirty::beginBlock (int) {}

namespace
{
// The wobble and drive formulas, written once for single samples and for vectors.
template <typename T>
SPINDOWN_INLINE T curveAmount (T height) noexcept
{
    return spindown::clampTo (height / 100.0f, 0.0f, 1.0f);
}

template <typename T>
SPINDOWN_INLINE T wobbledSpeedFor (T height, T phase1, T phase2, float maxSemitones, float depth1, float depth2) noexcept
{
    const T amount = curveAmount (height);
    const T semitones = -(height / 100.0f) * maxSemitones;
    const T s = semitones + spindown::sin (phase1) * depth1 * amount + spindown::sin (phase2) * depth2 * amount;
    return spindown::exp2 (s / 12.0f);
}

template <typename T>
SPINDOWN_INLINE T driveFor (T height, float drive) noexcept
{
    return 1.0f + (drive - 1.0f) * curveAmount (height);
}

template <typename T>
SPINDOWN_INLINE T saturate (T x, T d, T norm) noexcept
{
    return spindown::tanh (d * x) / norm;
}
// Block-wise loops, compiled for the widest vectors the processor offers. All buffers
// have room for count rounded up to the vector width.
template <typename V>
SPINDOWN_INLINE void wobbledSpeeds (const float* heights, const float* phases1, const float* phases2, int count,
                                    float maxSemitones, float depth1, float depth2, float* speeds) noexcept
{
    for (int i = 0; i < count; i += (int) (sizeof (V) / sizeof (float)))
    {
        const V speed = wobbledSpeedFor (spindown::load<V> (heights + i), spindown::load<V> (phases1 + i),
                                         spindown::load<V> (phases2 + i), maxSemitones, depth1, depth2);
        std::memcpy (speeds + i, &speed, sizeof (V));
    }
}

template <typename V>
SPINDOWN_INLINE void saturateBlock (const float* heights, int count, float drive, float* drives, float* norms,
                                    float* const* channels, int numChannels) noexcept
{
    constexpr int lanes = (int) (sizeof (V) / sizeof (float));
    for (int i = 0; i < count; i += lanes)
    {
        const V d = driveFor (spindown::load<V> (heights + i), drive);
        const V norm = spindown::tanh (d);
        std::memcpy (drives + i, &d, sizeof (V));
        std::memcpy (norms + i, &norm, sizeof (V));
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* out = channels[ch];
        int i = 0;
        for (; i + lanes <= count; i += lanes)
        {
            const V y = saturate (spindown::load<V> (out + i), spindown::load<V> (drives + i), spindown::load<V> (norms + i));
            std::memcpy (out + i, &y, sizeof (V));
        }
        for (; i < count; ++i)
            out[i] = saturate (out[i], drives[i], norms[i]);
    }
}

#define SPINDOWN_DIRTY_VARIANT(suffix, attributes, lanes) \
    attributes void wobbledSpeeds##suffix (const float* h, const float* p1, const float* p2, int n, float m, float d1, float d2, float* out) noexcept \
    { wobbledSpeeds<spindown::FloatLanes<lanes>> (h, p1, p2, n, m, d1, d2, out); } \
    attributes void saturateBlock##suffix (const float* h, int n, float drive, float* drives, float* norms, float* const* chans, int numChans) noexcept \
    { saturateBlock<spindown::FloatLanes<lanes>> (h, n, drive, drives, norms, chans, numChans); }

SPINDOWN_DIRTY_VARIANT (Avx512, __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx512bw"), flatten)), 16)
SPINDOWN_DIRTY_VARIANT (Avx2, __attribute__ ((target ("avx2"), flatten)), 8)
SPINDOWN_DIRTY_VARIANT (Baseline, __attribute__ ((flatten)), 4)
#undef SPINDOWN_DIRTY_VARIANT
} // namespace

// One sample's step of a wobble phase: it drops by 2 pi once it has reached 2 pi.
static inline void advancePhase (float& phase, float step) noexcept
{
    phase += step;
    if (phase >= OstrelSpindownDirty::twoPi)
        phase -= OstrelSpindownDirty::twoPi;
}

void OstrelSpindownDirty::advancePhases() noexcept
{
    advancePhase (phase1, twoPi * rate1 / sampleRate);
    advancePhase (phase2, twoPi * rate2 / sampleRate);
}

float OstrelSpindownDirty::speedAt (int sampleIndex, int)
{
    const float speed = wobbledSpeedFor (evaluateCurve (runPosition + sampleIndex).y, phase1, phase2,
                                         maxSemitones, depth1, depth2);
    advancePhases();
    return speed;
}

float OstrelSpindownDirty::readSample (int channel, int index, float fraction)
{
    const float* data = history.getReadPointer (channel);
    return linearInterpolate (data[wrapIndex (index)], data[wrapIndex (index + 1)], fraction);
}

void OstrelSpindownDirty::postProcess (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);

    if (! heightsOfBlockReady)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float d = driveFor (evaluateCurve (runPosition + i).y, drive);
            const float norm = spindown::tanh (d);
            for (int ch = 0; ch < channels; ++ch)
            {
                float* out = buffer.getWritePointer (ch);
                out[i] = saturate (out[i], d, norm);
            }
        }
        return;
    }

    // Block-wise: the heights of this block are in the height row.
    const float* heights = heightRow();
    float* drives = coefficientRows() + 2 * rowLength;
    float* norms = coefficientRows() + 3 * rowLength;
    float* const* outputs = buffer.getArrayOfWritePointers();

    switch (activeInstructionSet())
    {
        case instructionSetAvx512: saturateBlockAvx512 (heights, numSamples, drive, drives, norms, outputs, channels); break;
        case instructionSetAvx2:   saturateBlockAvx2 (heights, numSamples, drive, drives, norms, outputs, channels); break;
        default:                   saturateBlockBaseline (heights, numSamples, drive, drives, norms, outputs, channels); break;
    }

    heightsOfBlockReady = false;
}

void OstrelSpindownDirty::renderReadHead (int channels, int numSamples)
{
    beginBlock (numSamples);

    float* heights = heightRow();
    float* speeds = speedRow();
    float* phases1 = coefficientRows();
    float* phases2 = coefficientRows() + rowLength;
    evaluateHeights (runPosition, numSamples, heights);

    // The phases advance on locals so the loop stays in registers.
    const float step1 = twoPi * rate1 / sampleRate;
    const float step2 = twoPi * rate2 / sampleRate;
    float p1 = phase1, p2 = phase2;
    for (int i = 0; i < numSamples; ++i)
    {
        phases1[i] = p1;
        phases2[i] = p2;
        advancePhase (p1, step1);
        advancePhase (p2, step2);
    }
    phase1 = p1;
    phase2 = p2;

    switch (activeInstructionSet())
    {
        case instructionSetAvx512: wobbledSpeedsAvx512 (heights, phases1, phases2, numSamples, maxSemitones, depth1, depth2, speeds); break;
        case instructionSetAvx2:   wobbledSpeedsAvx2 (heights, phases1, phases2, numSamples, maxSemitones, depth1, depth2, speeds); break;
        default:                   wobbledSpeedsBaseline (heights, phases1, phases2, numSamples, maxSemitones, depth1, depth2, speeds); break;
    }
    heightsOfBlockReady = true;

    LinearKernel kernel;
    renderBlockwise (channels, numSamples, kernel, [speeds] (int i) { return speeds[i]; });
}
