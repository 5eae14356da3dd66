#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

#include <cmath>

using spindown::Lanes;
using spindown::LaneInts;

int roundToSamples (double value) noexcept
{
    const double rounded = value < 0.0 ? -std::floor (-value + 0.5) : std::floor (value + 0.5);
    if (! (rounded > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) rounded;
}

namespace
{
// Mask helpers so that one template serves a single position (bool) and eight (LaneInts).
inline bool anyPending (bool pending) noexcept { return pending; }
inline bool anyPending (LaneInts pending) noexcept
{
    for (int i = 0; i < spindown::laneCount; ++i)
        if (pending[i] != 0)
            return true;
    return false;
}

inline bool both (bool a, bool b) noexcept { return a && b; }
inline LaneInts both (LaneInts a, LaneInts b) noexcept { return a & b; }
inline bool negate (bool a) noexcept { return ! a; }
inline LaneInts negate (LaneInts a) noexcept { return ~a; }

inline float toFloat (int v) noexcept { return (float) v; }
inline Lanes toFloat (LaneInts v) noexcept { return __builtin_convertvector (v, Lanes); }

inline LaneInts laneOffsets() noexcept { return LaneInts { 0, 1, 2, 3, 4, 5, 6, 7 }; }
} // namespace

OstrelSpindownBase::~OstrelSpindownBase()
{
    history.setSize (0, 0);
    wetBuffer.setSize (0, 0);
    dryBuffer.setSize (0, 0);
}

void OstrelSpindownBase::postProcess (juce::AudioBuffer<float>&, int) {}

//==============================================================================
void OstrelSpindownBase::prepare (float newSampleRate, int newNumChannels, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    numChannels = juce::jmax (0, newNumChannels);
    maxBlockSize = newMaxBlockSize;

    const float extra = extraHeadroomSemitones();
    const float wanted = std::ceil ((maxDurationSeconds + 2.0f) * sampleRate
                                    * std::pow (2.0f, (maxSemitones + extra) / 12.0f)) + 8.0f;
    // A huge duration or rate would overflow the int ring index: clamp instead.
    const int newLength = (wanted >= (float) maximumHistoryLength) ? maximumHistoryLength
                        : (wanted > 0.0f ? (int) wanted : 8);

    if (newLength != historyLength || history.getNumChannels() != numChannels)
        history.setSize (numChannels, newLength, false, false, false);

    historyLength = newLength;
    history.clear();
    writeIndex = 0;
    resyncReadHead();

    runPosition = 0;
    releaseFadeRemaining = 0;

    const int scratch = juce::jmax (maxBlockSize, minimumScratchSamples);
    if (wetBuffer.getNumChannels() != numChannels || wetBuffer.getNumSamples() != scratch)
    {
        wetBuffer.setSize (numChannels, scratch, false, false, false);
        dryBuffer.setSize (numChannels, scratch, false, false, false);
    }
    ensureScratch (numChannels, scratch);

    spinupCrossfadeSamples = roundToSamples ((double) (spinupCrossfadeSeconds * sampleRate));
    recomputeLength();
    onPrepared();
}

void OstrelSpindownBase::setMaxBlockSize (int newMaxBlockSize)
{
    maxBlockSize = newMaxBlockSize;
    const int scratch = juce::jmax (maxBlockSize, minimumScratchSamples);
    wetBuffer.setSize (numChannels, scratch, false, false, true);
    dryBuffer.setSize (numChannels, scratch, false, false, true);
    ensureScratch (numChannels, scratch);
}

void OstrelSpindownBase::ensureScratch (int, int numSamples)
{
    if (numSamples <= scratchCapacity)
        return;

    // Rounded up to whole vectors so the block-wise paths may store full lanes.
    const int capacity = (numSamples + spindown::laneCount - 1) / spindown::laneCount * spindown::laneCount;
    speedScratch.allocate ((size_t) capacity, true);
    heightScratch.allocate ((size_t) capacity, true);
    scratchCapacity = capacity;
}

void OstrelSpindownBase::reset()
{
    runPosition = 0;
    resyncReadHead();
    fadeOutSamples = roundToSamples ((double) (sampleRate * fadeOutSeconds));
    releaseFadeRemaining = 0;
    spinupCrossfadeSamples = roundToSamples ((double) (sampleRate * spinupCrossfadeSeconds));
    onReset();
}

void OstrelSpindownBase::setEngaged (bool on)
{
    if (on == engaged)
        return;

    if (on)
    {
        reset();
        onEngage();
        engaged = true;
        return;
    }

    if (direction == 1 && runPosition >= runLength)
    {
        // A finished spinup already outputs the live input: nothing to crossfade.
        releaseFadeRemaining = 0;
        runPosition = 0;
    }
    else
    {
        releaseFadeRemaining = releaseFadeSamples;
        if (releaseFadeSamples == 0)
            runPosition = 0;
    }

    onDisengage();
    engaged = false;
}

void OstrelSpindownBase::stopWithShortFade()
{
    const bool releasing = ! engaged && releaseFadeRemaining > 0;

    if (! idle && historyLength > 0 && (engaged || releasing))
    {
        stopFadeSamples = juce::jmax (1, roundToSamples ((double) (sampleRate * stopFadeSeconds)));
        stopFadeRemaining = stopFadeSamples;
        return;
    }

    stopFadeRemaining = 0;
    idle = true;
    reset();
}

void OstrelSpindownBase::setCurve (float newStartX, float newStartY, float newControl1X, float newControl1Y,
                                   float newControl2X, float newControl2Y, float newEndX, float newEndY)
{
    const auto percent = [] (float v) { return v < 0.0f ? 0.0f : (v > 100.0f ? 100.0f : v); };

    startX = percent (newStartX);
    startY = percent (newStartY);
    endX = percent (newEndX);
    endY = percent (newEndY);
    control1Y = percent (newControl1Y);
    control2Y = percent (newControl2Y);

    const float low = juce::jmin (startX, endX);
    const float high = juce::jmax (startX, endX);
    const auto inSpan = [low, high] (float v) { return v < low ? low : (v > high ? high : v); };
    control1X = inSpan (newControl1X);
    control2X = inSpan (newControl2X);

    recomputeLength();
}

void OstrelSpindownBase::resyncReadHead()
{
    if (historyLength <= 0)
        return;

    double position = (double) writeIndex - (double) readHeadLagSamples;
    while (position < 0.0)
        position += (double) historyLength;
    readPosition = position;
}

void OstrelSpindownBase::recomputeLength()
{
    if (sampleRate <= 1.0f)
        return;

    const float progress = runLength < 1 ? 0.0f
                         : juce::jlimit (0.0f, 1.0f, (float) runPosition / (float) runLength);
    const float span = juce::jmax (std::abs (endX - startX), 0.0001f);
    const double samples = (double) (sampleRate * (span / 100.0f * maxDurationSeconds));
    // Positions p + n of a block must stay representable: keep runs below 2^30 samples.
    runLength = juce::jlimit (1, 1 << 30, roundToSamples (samples));
    runPosition = roundToSamples ((double) ((float) runLength * progress));
}

//==============================================================================
// Solves the curve at a run position: x is found by bisection on the Bezier's x
// polynomial, the height is the y polynomial at that parameter. Instantiated for one
// position (float, bool) and eight (Lanes, LaneInts); the operations are the same.
template <typename T>
T OstrelSpindownBase::solveCurveHeight (T position) const noexcept
{
    using Mask = decltype (position < 0.0f);

    T progress = T {};
    if (runLength > 0)
        progress = spindown::clampTo (position / (float) runLength, 0.0f, 1.0f);

    T x = direction == 0 ? startX + (endX - startX) * progress
                         : endX + (startX - endX) * progress;
    x = spindown::clampTo (x, juce::jmin (startX, endX), juce::jmax (startX, endX));

    const Mask atStart = spindown::absolute (x - startX) < 1.0e-7f;
    const Mask atEnd = both (negate (atStart), spindown::absolute (x - endX) < 1.0e-7f);

    T t = T {} + 0.5f;
    T low = T {};
    T high = T {} + 1.0f;
    Mask pending = negate (atStart | atEnd);
    const bool rising = endX >= startX;

    for (int iteration = 0; iteration < 16 && anyPending (pending); ++iteration)
    {
        t = spindown::select (pending, (low + high) * 0.5f, t);
        const T err = spindown::bezier (startX, control1X, control2X, endX, t) - x;
        pending = both (pending, negate (spindown::absolute (err) < 1.0e-6f));
        const Mask moveLow = both (pending, rising ? (err < 0.0f) : (err > 0.0f));
        const Mask moveHigh = both (pending, negate (rising ? (err < 0.0f) : (err > 0.0f)));
        low = spindown::select (moveLow, t, low);
        high = spindown::select (moveHigh, t, high);
    }

    t = spindown::select (atStart, T {}, t);
    t = spindown::select (atEnd, T {} + 1.0f, t);
    return spindown::bezier (startY, control1Y, control2Y, endY, t);
}

OstrelSpindownBase::CurveEvaluation OstrelSpindownBase::evaluateCurve (int samplePosition) const
{
    CurveEvaluation e;
    const float position = (float) samplePosition;
    e.progress = runLength <= 0 ? 0.0f : spindown::clampTo (position / (float) runLength, 0.0f, 1.0f);
    const float x = direction == 0 ? startX + (endX - startX) * e.progress
                                   : endX + (startX - endX) * e.progress;
    e.x = spindown::clampTo (x, juce::jmin (startX, endX), juce::jmax (startX, endX));
    e.y = solveCurveHeight (position);
    e.semitones = semitonesForHeight (e.y);
    e.slowdown = spindown::exp2 (-e.semitones / 12.0f);
    e.speed = 1.0f / e.slowdown;
    return e;
}

void OstrelSpindownBase::evaluateHeights (int firstPosition, int count, float* heights) const
{
    int i = 0;
    for (; i + spindown::laneCount <= count; i += spindown::laneCount)
    {
        const Lanes y = solveCurveHeight (toFloat (laneOffsets() + (firstPosition + i)));
        std::memcpy (heights + i, &y, sizeof (y));
    }

    if (i < count)
    {
        const Lanes y = solveCurveHeight (toFloat (laneOffsets() + (firstPosition + i)));
        for (int lane = 0; i + lane < count; ++lane)
            heights[i + lane] = y[lane];
    }
}

void OstrelSpindownBase::evaluateSpeeds (int firstPosition, int count, float* speeds) const
{
    evaluateHeights (firstPosition, count, speeds);

    for (int i = 0; i < count; i += spindown::laneCount)
    {
        Lanes y;
        std::memcpy (&y, speeds + i, sizeof (y));
        const Lanes semitones = -(y / 100.0f) * maxSemitones;
        const Lanes speed = 1.0f / spindown::exp2 (-semitones / 12.0f);
        const Lanes clamped = spindown::clampTo (speed, minimumSpeed, 1.0f);
        std::memcpy (speeds + i, &clamped, sizeof (clamped));
    }
}

//==============================================================================
void OstrelSpindownBase::recordOnly (juce::AudioBuffer<float>& buffer, int numSamples, int channels)
{
    if (historyLength <= 0)
        return;

    channels = juce::jmin (channels, buffer.getNumChannels(), history.getNumChannels());
    int done = 0;
    while (done < numSamples)
    {
        const int chunk = juce::jmin (numSamples - done, historyLength - writeIndex);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::copy (history.getWritePointer (ch) + writeIndex,
                                               buffer.getReadPointer (ch) + done, chunk);
        done += chunk;
        writeIndex += chunk;
        if (writeIndex >= historyLength)
            writeIndex = 0;
    }
}

void OstrelSpindownBase::process (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int c = juce::jmin (buffer.getNumChannels(), numChannels);

    if (idle)
    {
        recordOnly (buffer, n, c);
        return;
    }

    ensureScratch (c, n);
    wetBuffer.setSize (c, n, false, false, true);
    dryBuffer.setSize (c, n, false, false, true);
    for (int ch = 0; ch < c; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);

    const bool releasing = ! engaged && releaseFadeRemaining > 0;

    if ((! engaged && ! releasing) || runLength <= 0 || historyLength <= 0)
    {
        recordOnly (buffer, n, c);
        if (stopFadeRemaining > 0)
            finishStop();
        return;
    }

    if (referenceRendering)
        renderReadHeadWithHooks (c, n);
    else
        renderReadHead (c, n);

    for (int ch = 0; ch < c; ++ch)
        buffer.copyFrom (ch, 0, wetBuffer, ch, 0, n);
    postProcess (buffer, n);

    if (direction == 0)
        applySpindownFade (buffer, c, n);
    else if (spinupCrossfadeEnabled && spinupCrossfadeSamples > 0)
        applySpinupCrossfade (buffer, c, n);

    const int oldPosition = runPosition;
    runPosition = (int) juce::jmin ((juce::int64) runLength, (juce::int64) runPosition + n);
    if (direction == 1 && oldPosition < runLength && runLength <= runPosition)
        resyncReadHead();

    if (releasing)
        mixReleaseFade (buffer, n);
    mixStopFade (buffer, n);
}

void OstrelSpindownBase::renderReadHead (int channels, int numSamples)
{
    renderReadHeadWithHooks (channels, numSamples);
}

void OstrelSpindownBase::renderReadHeadWithHooks (int channels, int numSamples)
{
    beginBlock (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        writeInputSample (channels, i);

        const int k = (int) std::floor (readPosition);
        const float f = (float) (readPosition - (double) k);
        for (int ch = 0; ch < channels; ++ch)
            wetBuffer.getWritePointer (ch)[i] = readSample (ch, k, f);

        advanceWriteIndex();
        advanceReadHead (speedAt (i, numSamples));
    }
}

void OstrelSpindownBase::applySpindownFade (juce::AudioBuffer<float>& buffer, int channels, int n)
{
    const int fadeLength = shouldFadeOut ? runLength : fadeOutSamples;
    if (fadeLength <= 0)
        return;

    const float remaining = (float) (runLength - runPosition);
    const float g0 = juce::jlimit (0.0f, 1.0f, remaining / (float) fadeLength);
    const float g1 = juce::jlimit (0.0f, 1.0f, (remaining - (float) n) / (float) fadeLength);
    if (g0 == 1.0f && g1 == 1.0f)
        return;

    for (int ch = 0; ch < channels; ++ch)
        buffer.applyGainRamp (ch, 0, n, g0, g1);
}

void OstrelSpindownBase::applySpinupCrossfade (juce::AudioBuffer<float>& buffer, int channels, int n)
{
    const int fadeLength = spinupCrossfadeSamples;
    const int untilEnd = runLength - runPosition;
    if (untilEnd - (n - 1) > fadeLength)
        return; // the crossfade starts after this block

    for (int i = 0; i < n; ++i)
    {
        const int rem = juce::jmax (0, untilEnd - i);
        if (rem > fadeLength)
            continue;

        const float w = juce::jlimit (0.0f, 1.0f, (float) rem / (float) fadeLength);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            out[i] = (1.0f - w) * dryBuffer.getReadPointer (ch)[i] + w * out[i];
        }
    }
}

void OstrelSpindownBase::mixReleaseFade (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (engaged || releaseFadeRemaining <= 0)
        return;

    mixToDry (buffer, numSamples, releaseFadeSamples, releaseFadeRemaining);
    if (releaseFadeRemaining == 0)
        runPosition = 0;
}

void OstrelSpindownBase::mixStopFade (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (stopFadeRemaining <= 0)
        return;

    mixToDry (buffer, numSamples, stopFadeSamples, stopFadeRemaining);
    if (stopFadeRemaining == 0)
        finishStop();
}

void OstrelSpindownBase::mixToDry (juce::AudioBuffer<float>& buffer, int numSamples, int length, int& remaining)
{
    const int l = length < 2 ? 1 : length;
    const int m = juce::jmin (remaining, numSamples);
    const int k = juce::jmax (0, l - remaining);
    const int channels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels(), numChannels);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        const float* dry = dryBuffer.getReadPointer (ch);

        for (int i = 0; i < m; ++i)
        {
            const float g = juce::jlimit (0.0f, 1.0f, (float) (k + 1 + i) / (float) l);
            out[i] = g * dry[i] + (1.0f - g) * out[i];
        }

        if (m < numSamples)
            juce::FloatVectorOperations::copy (out + m, dry + m, numSamples - m);
    }

    remaining -= m;
}

void OstrelSpindownBase::finishStop()
{
    stopFadeRemaining = 0;
    idle = true;
    reset();
}

template float OstrelSpindownBase::solveCurveHeight<float> (float) const noexcept;
template Lanes OstrelSpindownBase::solveCurveHeight<Lanes> (Lanes) const noexcept;
