#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

#include <cmath>
#include <tuple>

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
// Mask helpers so that one template serves a single position (bool) and N positions.
SPINDOWN_INLINE bool both (bool a, bool b) noexcept { return a && b; }
SPINDOWN_INLINE bool either (bool a, bool b) noexcept { return a || b; }
SPINDOWN_INLINE bool negate (bool a) noexcept { return ! a; }
template <typename M, std::enable_if_t<! std::is_same_v<M, bool>, int> = 0> SPINDOWN_INLINE M both (M a, M b) noexcept { return a & b; }
template <typename M, std::enable_if_t<! std::is_same_v<M, bool>, int> = 0> SPINDOWN_INLINE M either (M a, M b) noexcept { return a | b; }
template <typename M, std::enable_if_t<! std::is_same_v<M, bool>, int> = 0> SPINDOWN_INLINE M negate (M a) noexcept { return ~a; }

// The curve and run a block is evaluated against, copied out of the engine so that the
// block-wise solvers below can be free functions compiled for several instruction sets.
struct CurveShape
{
    float startX, control1X, control2X, endX;
    float startY, control1Y, control2Y, endY;
    int runLength;
    int direction;
    float maxSemitones;
    spindown::BisectionCache* cache;
};

// The bisection cache holds the curve's x at the midpoint last visited on each level.
SPINDOWN_INLINE spindown::BisectionCache& validCache (const CurveShape& c) noexcept
{
    auto& cache = *c.cache;
    const float curveX[4] = { c.startX, c.control1X, c.control2X, c.endX };
    if (! cache.valid || std::memcmp (cache.curveX, curveX, sizeof (curveX)) != 0)
    {
        std::memcpy (cache.curveX, curveX, sizeof (curveX));
        for (auto& m : cache.midpoints)
            m = -1.0f;
        cache.valid = true;
    }
    return cache;
}

SPINDOWN_INLINE float cachedCurveX (spindown::BisectionCache& cache, const CurveShape& c, int level, float midpoint) noexcept
{
    if (cache.midpoints[level] != midpoint)
    {
        cache.midpoints[level] = midpoint;
        cache.values[level] = spindown::bezier (c.startX, c.control1X, c.control2X, c.endX, midpoint);
    }
    return cache.values[level];
}

// Solves the curve at run positions: x is found by bisection on the Bezier's x
// polynomial, the height is the y polynomial at that parameter. A single position stops
// as soon as it is solved; vector lanes that are solved stay frozen while the others go
// on, which leaves each lane with exactly the single-position result. G independent
// vectors are solved side by side so that the bisection's long dependency chain does not
// stall the pipeline.
template <typename T, int G>
SPINDOWN_INLINE void curveHeightsAt (const CurveShape& c, const T (&position)[G], T (&height)[G]) noexcept
{
    using Mask = spindown::MaskOf<T>;
    const bool rising = c.endX >= c.startX;
    const float lowestX = juce::jmin (c.startX, c.endX);
    const float highestX = juce::jmax (c.startX, c.endX);

    T x[G], t[G], low[G], high[G];
    Mask atStart[G], atEnd[G], pending[G];

    for (int g = 0; g < G; ++g)
    {
        T progress = T {};
        if (c.runLength > 0)
            progress = spindown::clampTo (position[g] / (float) c.runLength, 0.0f, 1.0f);

        x[g] = c.direction == 0 ? c.startX + (c.endX - c.startX) * progress
                                : c.endX + (c.startX - c.endX) * progress;
        x[g] = spindown::clampTo (x[g], lowestX, highestX);

        atStart[g] = spindown::absolute (x[g] - c.startX) < 1.0e-7f;
        atEnd[g] = both (negate (atStart[g]), spindown::absolute (x[g] - c.endX) < 1.0e-7f);
        t[g] = T {} + 0.5f;
        low[g] = T {};
        high[g] = T {} + 1.0f;
        pending[g] = negate (either (atStart[g], atEnd[g]));
    }

    int firstIteration = 0;

    if constexpr (spindown::isVector<T>)
    {
        // The lanes hold consecutive positions, so their x values are monotonic and the
        // first and last lane that still need solving bound all the others that do (lanes
        // on an end point of the curve take their parameter from it, whatever the
        // bisection does; they gather at the ends of the batch, as at the start of every
        // run). Near the top of the bisection tree every such lane takes the same branch
        // at the same midpoint: walk those levels once with single values (the same
        // operations a lane performs) and let the lanes take over where they part.
        constexpr int lanes = (int) (sizeof (T) / sizeof (float));
        const auto near = [] (float v, float target, float tolerance) { return spindown::absolute (v - target) < tolerance; };
        const auto needsSolving = [&] (int lane)
        {
            const float v = x[lane / lanes][lane % lanes];
            return ! near (v, c.startX, 1.0e-7f) && ! near (v, c.endX, 1.0e-7f);
        };

        int first = 0, last = G * lanes - 1;
        while (first <= last && ! needsSolving (first))
            ++first;
        while (last > first && ! needsSolving (last))
            --last;

        if (first > last)
        {
            firstIteration = 16; // every lane sits on an end point: nothing to solve
        }
        else
        {
            const float xa = x[first / lanes][first % lanes], xb = x[last / lanes][last % lanes];
            auto& cache = validCache (c);
            float sharedLow = 0.0f, sharedHigh = 1.0f, sharedT = 0.5f;
            for (; firstIteration < 16; ++firstIteration)
            {
                const float midpoint = (sharedLow + sharedHigh) * 0.5f;
                const float bx = cachedCurveX (cache, c, firstIteration, midpoint);
                const float errA = bx - xa, errB = bx - xb;
                if (spindown::absolute (errA) < 1.0e-6f || spindown::absolute (errB) < 1.0e-6f)
                    break;
                const bool belowA = rising ? (errA < 0.0f) : (errA > 0.0f);
                const bool belowB = rising ? (errB < 0.0f) : (errB > 0.0f);
                if (belowA != belowB)
                    break;

                sharedT = midpoint;
                (belowA ? sharedLow : sharedHigh) = midpoint;
            }

            for (int g = 0; g < G; ++g)
            {
                t[g] = T {} + sharedT;
                low[g] = T {} + sharedLow;
                high[g] = T {} + sharedHigh;
            }
        }
    }

    if constexpr (! spindown::isVector<T>)
    {
        // One position: the plain bisection, with the curve's x at each midpoint taken from
        // the cache when the previous solve passed the same node (consecutive positions
        // mostly do).
        auto& cache = validCache (c);
        for (int iteration = 0; iteration < 16 && pending[0]; ++iteration)
        {
            t[0] = (low[0] + high[0]) * 0.5f;
            const float err = cachedCurveX (cache, c, iteration, t[0]) - x[0];
            pending[0] = ! (spindown::absolute (err) < 1.0e-6f);
            const bool below = rising ? (err < 0.0f) : (err > 0.0f);
            if (pending[0])
                (below ? low[0] : high[0]) = t[0];
        }
        firstIteration = 16;
    }

    for (int iteration = firstIteration; iteration < 16; ++iteration)
    {
        for (int g = 0; g < G; ++g)
        {
            t[g] = spindown::select (pending[g], (low[g] + high[g]) * 0.5f, t[g]);
            const T err = spindown::bezier (c.startX, c.control1X, c.control2X, c.endX, t[g]) - x[g];
            pending[g] = both (pending[g], negate (spindown::absolute (err) < 1.0e-6f));
            const Mask below = rising ? (err < 0.0f) : (err > 0.0f);
            low[g] = spindown::select (both (pending[g], below), t[g], low[g]);
            high[g] = spindown::select (both (pending[g], negate (below)), t[g], high[g]);
        }
    }

    for (int g = 0; g < G; ++g)
    {
        t[g] = spindown::select (atStart[g], T {}, t[g]);
        t[g] = spindown::select (atEnd[g], T {} + 1.0f, t[g]);
        height[g] = spindown::bezier (c.startY, c.control1Y, c.control2Y, c.endY, t[g]);
    }
}

SPINDOWN_INLINE float curveHeightAt (const CurveShape& c, float position) noexcept
{
    const float positions[1] = { position };
    float heights[1];
    curveHeightsAt (c, positions, heights);
    return heights[0];
}

template <int N>
SPINDOWN_INLINE spindown::FloatLanes<N> positionsFrom (int first) noexcept
{
    spindown::IntLanes<N> offsets;
    for (int i = 0; i < N; ++i)
        offsets[i] = first + i;
    return __builtin_convertvector (offsets, spindown::FloatLanes<N>);
}

// Heights (and, when wanted, clamped speeds) of positions first .. first + count - 1,
// N * G at a time; the outputs have room for count rounded up to a multiple of N * G.
template <int N, int G>
SPINDOWN_INLINE void solveBlock (const CurveShape& c, int first, int count, float* heights, float* speeds) noexcept
{
    using V = spindown::FloatLanes<N>;
    for (int i = 0; i < count; i += N * G)
    {
        V positions[G], y[G];
        for (int g = 0; g < G; ++g)
            positions[g] = positionsFrom<N> (first + i + g * N);

        curveHeightsAt (c, positions, y);

        for (int g = 0; g < G; ++g)
        {
            std::memcpy (heights + i + g * N, &y[g], sizeof (V));

            if (speeds != nullptr)
            {
                const V semitones = -(y[g] / 100.0f) * c.maxSemitones;
                const V speed = 1.0f / spindown::exp2 (-semitones / 12.0f);
                const V clamped = spindown::clampTo (speed, OstrelSpindownBase::minimumSpeed, 1.0f);
                std::memcpy (speeds + i + g * N, &clamped, sizeof (V));
            }
        }
    }
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx512bw"), flatten))
void solveBlockAvx512 (const CurveShape& c, int first, int count, float* heights, float* speeds) noexcept
{
    solveBlock<16, 4> (c, first, count, heights, speeds);
}

__attribute__ ((target ("avx2"), flatten))
void solveBlockAvx2 (const CurveShape& c, int first, int count, float* heights, float* speeds) noexcept
{
    solveBlock<8, 4> (c, first, count, heights, speeds);
}

__attribute__ ((flatten))
void solveBlockBaseline (const CurveShape& c, int first, int count, float* heights, float* speeds) noexcept
{
    solveBlock<4, 4> (c, first, count, heights, speeds);
}

CurveShape shapeOf (const OstrelSpindownBase& e) noexcept
{
    return { e.startX, e.control1X, e.control2X, e.endX, e.startY, e.control1Y, e.control2Y, e.endY,
             e.runLength, e.direction, e.maxSemitones, &e.bisectionCache };
}

int detectInstructionSet() noexcept
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
        && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw"))
        return OstrelSpindownBase::instructionSetAvx512;
    if (__builtin_cpu_supports ("avx2"))
        return OstrelSpindownBase::instructionSetAvx2;
    return OstrelSpindownBase::instructionSetBaseline;
}

constexpr std::size_t pageBytes = 4096; // the smallest page size: touching each never skips one

// Rounded up to whole vectors of the widest solver batch, so the block-wise paths may store full lanes.
int roundUpToBatch (int numSamples) noexcept
{
    constexpr int batch = OstrelSpindownBase::widestSolverBatch;
    return (numSamples + batch - 1) / batch * batch;
}

// The system hands out a large block as pages that it maps only when they are first
// written (calloc relies on that for its zeros). Left so, the working memory of the
// block-wise paths would be mapped in the first block of the first run, a page fault for
// every page on the audio thread, each costing more than a whole block. A write of zero to
// every page maps them here instead, where the engine allocates anyway. (Calloc's memory
// is zero already, so the write changes nothing in it.)
void mapPagesNow (void* data, std::size_t bytes) noexcept
{
    auto* bytesToMap = static_cast<volatile unsigned char*> (data);
    if (bytesToMap == nullptr || bytes == 0)
        return;

    for (std::size_t offset = 0; offset < bytes; offset += pageBytes)
        bytesToMap[offset] = 0;
    bytesToMap[bytes - 1] = 0;
}

// Decided when the library loads, never on the audio thread.
const int availableInstructionSet = detectInstructionSet();
int instructionSetLimit = OstrelSpindownBase::instructionSetAvx512;
} // namespace

int OstrelSpindownBase::activeInstructionSet() noexcept
{
    return juce::jmin (instructionSetLimit, availableInstructionSet);
}

bool spindown::vectorReadAvailable() noexcept
{
    return OstrelSpindownBase::activeInstructionSet() >= OstrelSpindownBase::instructionSetAvx512;
}

int OstrelSpindownBase::limitInstructionSet (int highest) noexcept
{
    instructionSetLimit = highest;
    return juce::jmin (highest, availableInstructionSet);
}

// The buffers and the ring's storage free themselves (without allocating, so an engine
// may be destroyed anywhere).
OstrelSpindownBase::~OstrelSpindownBase() = default;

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

    if (newLength != historyLength || history.getNumChannels() != numChannels || ringMemory.get() == nullptr)
        allocateRing (newLength);

    historyLength = newLength;
    history.clear();
    writeIndex = 0;
    resyncReadHead();

    runPosition = 0;
    releaseFadeRemaining = 0;
    // A run re-prepared at another rate fades over the same time as before.
    fadeOutSamples = roundToSamples ((double) (sampleRate * fadeOutSeconds));

    const int scratch = juce::jmax (maxBlockSize, minimumScratchSamples);
    ensureBlockMemory (scratch);
    layOutRows (scratch);

    spinupCrossfadeSamples = roundToSamples ((double) (spinupCrossfadeSeconds * sampleRate));
    recomputeLength();

    // Clearing the ring has just swept every cache, and the code and memory that only a run
    // uses (the curve solver, the interpolation, the fades, the block's work rows) were never
    // touched yet: the block in which the first run starts would fetch all of it from main
    // memory, or map it, at several times the cost of a running block. A silent run block
    // here brings it in (see rehearseRun).
    rehearseRun();

    onPrepared();
}

void OstrelSpindownBase::rehearseRun()
{
    // Only with no run on: the next run then starts with a reset, which sets the flavour's
    // own run state (the Dirty wobble's phases) afresh. An engaged engine is running its
    // run's code block after block anyway.
    if (engaged || historyLength <= 0 || numChannels <= 0)
        return;

    // The block length the host announced, which its blocks mostly have: the rows are then
    // laid out as the first run block will find them.
    const int n = juce::jlimit (1, blockCapacity, maxBlockSize > 0 ? maxBlockSize : minimumScratchSamples);
    rehearsalBlock.setSize (numChannels, n, false, false, true);
    rehearsalBlock.clear();

    // Everything the block moves besides the ring, kept by value to put back afterwards.
    const auto runState = [this]
    {
        return std::tie (writeIndex, readPosition, runPosition, fadeOutSamples, spinupCrossfadeSamples,
                         releaseFadeRemaining, stopFadeSamples, stopFadeRemaining, entryFadeSamples,
                         entryFadeRemaining, idle, shouldFadeOut);
    };
    const auto saved = std::apply ([] (const auto&... fields) { return std::make_tuple (fields...); }, runState());

    // The run's first block as the engagement leaves it: reset, read head behind the newest
    // sample. Not at the ring's start, where the read head's taps would wrap around its end
    // and take the path for wrapped reads: a run mostly starts where the taps lie in one
    // piece, which the block-wise readers take. With the whole-run fade-out, so that the
    // fade's code runs too (the host may switch it on only after preparing).
    if (historyLength > 2 * n + rehearsalStart)
        writeIndex = rehearsalStart;
    shouldFadeOut = true;
    idle = false;
    stopFadeRemaining = 0;
    setEngaged (true);
    process (rehearsalBlock);
    engaged = false;

    // The block recorded its silence into the ring prepare has just cleared; everything else
    // it moved goes back.
    runState() = saved;

    layOutRows (juce::jmax (maxBlockSize, minimumScratchSamples));
}

void OstrelSpindownBase::allocateRing (int length)
{
    history.setSize (0, 0);
    ringMemory.release();

    // Channels start on cache-line boundaries inside one block.
    const auto stride = ((std::size_t) length + 15) & ~(std::size_t) 15;
    float* block = numChannels > 0 ? ringMemory.allocate (stride * (std::size_t) numChannels) : nullptr;
    if (block == nullptr)
    {
        history.setSize (numChannels, length, false, false, false);
        return;
    }

    ringChannels.allocate ((size_t) numChannels, false);
    for (int ch = 0; ch < numChannels; ++ch)
        ringChannels[ch] = block + (std::size_t) ch * stride;
    history.setDataToReferTo (ringChannels.get(), numChannels, length);
}

void OstrelSpindownBase::setMaxBlockSize (int newMaxBlockSize)
{
    maxBlockSize = newMaxBlockSize;
    const int scratch = juce::jmax (maxBlockSize, minimumScratchSamples);
    ensureBlockMemory (scratch);
    layOutRows (scratch);
}

void OstrelSpindownBase::ensureBlockMemory (int numSamples)
{
    // A new channel count moves every row: it gets memory (and a layout) of its own.
    if (numSamples > blockCapacity || numChannels != blockChannels)
    {
        const int capacity = roundUpToBatch (juce::jmax (1, numSamples));
        const int rows = 2 * numChannels + workRows;
        const auto floats = (std::size_t) rows * (std::size_t) capacity;
        constexpr std::size_t pageFloats = pageBytes / sizeof (float);

        blockMemory.allocate (floats + pageFloats, true);
        const auto address = reinterpret_cast<std::uintptr_t> (blockMemory.get());
        blockRows = reinterpret_cast<float*> ((address + pageBytes - 1) & ~(std::uintptr_t) (pageBytes - 1));
        mapPagesNow (blockRows, floats * sizeof (float));

        channelRows.allocate ((std::size_t) (2 * numChannels), false);
        blockCapacity = capacity;
        blockChannels = numChannels;
        rowLength = 0; // the rows must be laid out again
    }
}

void OstrelSpindownBase::layOutRows (int numSamples)
{
    // JUCE points a buffer at up to 31 channels without allocating (and needs an array of its
    // own beyond that): engines with more channels keep the rows of the longest block.
    const int length = numChannels < 32 ? roundUpToBatch (juce::jmax (1, numSamples)) : blockCapacity;
    if (length == rowLength)
        return;

    rowLength = length;
    for (int row = 0; row < 2 * numChannels; ++row)
        channelRows[row] = blockRows + (std::size_t) row * (std::size_t) rowLength;

    dryBuffer.setDataToReferTo (channelRows.get(), numChannels, rowLength);
    wetBuffer.setDataToReferTo (channelRows.get() + numChannels, numChannels, rowLength);
}

void OstrelSpindownBase::reset()
{
    runPosition = 0;
    resyncReadHead();
    fadeOutSamples = roundToSamples ((double) (sampleRate * fadeOutSeconds));
    releaseFadeRemaining = 0;
    spinupCrossfadeSamples = roundToSamples ((double) (sampleRate * spinupCrossfadeSeconds));
    beginEntryFade();
    onReset();
}

void OstrelSpindownBase::beginEntryFade()
{
    entryFadeSamples = juce::jmax (1, roundToSamples ((double) (sampleRate * entryFadeSeconds)));
    entryFadeRemaining = entryFadeSamples;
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
OstrelSpindownBase::CurveEvaluation OstrelSpindownBase::evaluateCurve (int samplePosition) const
{
    CurveEvaluation e;
    const float position = (float) samplePosition;
    e.progress = runLength <= 0 ? 0.0f : spindown::clampTo (position / (float) runLength, 0.0f, 1.0f);
    const float x = direction == 0 ? startX + (endX - startX) * e.progress
                                   : endX + (startX - endX) * e.progress;
    e.x = spindown::clampTo (x, juce::jmin (startX, endX), juce::jmax (startX, endX));
    e.y = curveHeightAt (shapeOf (*this), position);
    e.semitones = semitonesForHeight (e.y);
    e.slowdown = spindown::exp2 (-e.semitones / 12.0f);
    e.speed = 1.0f / e.slowdown;
    return e;
}

void OstrelSpindownBase::solveBlockwise (int firstPosition, int count, float* heights, float* speeds) const
{
    const auto shape = shapeOf (*this);
    switch (activeInstructionSet())
    {
        case instructionSetAvx512: solveBlockAvx512 (shape, firstPosition, count, heights, speeds); break;
        case instructionSetAvx2:   solveBlockAvx2 (shape, firstPosition, count, heights, speeds); break;
        default:                   solveBlockBaseline (shape, firstPosition, count, heights, speeds); break;
    }
}

void OstrelSpindownBase::evaluateHeights (int firstPosition, int count, float* heights) const
{
    solveBlockwise (firstPosition, count, heights, nullptr);
}

void OstrelSpindownBase::evaluateSpeeds (int firstPosition, int count, float* speeds) const
{
    solveBlockwise (firstPosition, count, heightRow(), speeds);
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

    ensureBlockMemory (n);
    layOutRows (n);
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

    mixEntryFade (buffer, n);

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

    // The ramp starts at g0 and steps by (g1 - g0) / n per sample. Each gain is computed
    // from its index rather than by running addition, so the loop vectorises.
    const float step = (g1 - g0) / (float) n;
    for (int ch = 0; ch < channels; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] *= g0 + step * (float) i;
    }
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

void OstrelSpindownBase::mixEntryFade (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (entryFadeRemaining > 0)
        crossfadeWithDry (buffer, numSamples, entryFadeSamples, entryFadeRemaining, false);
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
    crossfadeWithDry (buffer, numSamples, length, remaining, true);
}

void OstrelSpindownBase::crossfadeWithDry (juce::AudioBuffer<float>& buffer, int numSamples, int length,
                                           int& remaining, bool towardsDry)
{
    const int l = length < 2 ? 1 : length;
    const int m = juce::jmin (remaining, numSamples);
    const int k = juce::jmax (0, l - remaining);
    const int channels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels(), numChannels);

    // The gains once for all channels, a vector at a time, then one plain loop per channel
    // and direction over buffers that cannot overlap (the dry copy is the engine's own): both
    // vectorise. The run's entry crossfade lies in the block that starts the run, and a
    // division per sample and channel was a good part of that block's extra cost.
    using V = spindown::Lanes;
    float* __restrict gains = fadeGainRow();
    for (int i = 0; i < m; i += spindown::laneCount)
    {
        spindown::LaneInts step;
        for (int lane = 0; lane < spindown::laneCount; ++lane)
            step[lane] = k + 1 + i + lane;
        const V g = spindown::clampTo (__builtin_convertvector (step, V) / (float) l, 0.0f, 1.0f);
        std::memcpy (gains + i, &g, sizeof (V));
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        float* __restrict out = buffer.getWritePointer (ch);
        const float* __restrict dry = dryBuffer.getReadPointer (ch);

        if (towardsDry)
        {
            for (int i = 0; i < m; ++i)
                out[i] = gains[i] * dry[i] + (1.0f - gains[i]) * out[i];

            if (m < numSamples)
                juce::FloatVectorOperations::copy (out + m, dry + m, numSamples - m);
        }
        else
        {
            for (int i = 0; i < m; ++i)
                out[i] = gains[i] * out[i] + (1.0f - gains[i]) * dry[i];
        }
    }

    remaining -= m;
}

void OstrelSpindownBase::finishStop()
{
    stopFadeRemaining = 0;
    idle = true;
    reset();
}

