#pragma once

// The abstract spindown engine: records every incoming sample into a per-channel
// history ring and, while a run is engaged, plays the ring back through a read head
// whose speed follows the user's cubic Bezier curve. It owns every fade of a run.
//
// Flavours supply the per-block and per-sample speed, the ring interpolation and an
// optional post-process through the virtual hooks. They may also render a whole block
// at once in renderReadHead(), which must give the same output as the per-sample hooks;
// setting referenceRendering forces the hook-by-hook path that defines the behaviour.
//
// Audio thread only, always through SpindownEngineHost. No locks; once prepared,
// blocks of up to max (maxBlockSize, 8192) samples render without allocating.

#include "engines/VectorRingReader.h"
#include "platform/RingMemory.h"

#include <juce_audio_basics/juce_audio_basics.h>

class OstrelSpindownBase
{
public:
    struct CurveEvaluation
    {
        float progress = 0.0f;   // 0..1
        float x = 0.0f;          // percent, the time coordinate looked up
        float y = 0.0f;          // percent, curve height there
        float semitones = 0.0f;  // 0 or negative
        float slowdown = 1.0f;   // 1 or more
        float speed = 1.0f;      // playback speed ratio, 1 or less
    };

    static constexpr int minimumScratchSamples = 8192;
    static constexpr int widestSolverBatch = 64;
    static constexpr int readHeadLagSamples = 3;
    static constexpr float minimumSpeed = 0.0001f;
    static constexpr float stopFadeSeconds = 0.003f;
    // A run starts with its read head three samples behind the newest sample (the
    // interpolation needs those taps): without a crossfade the output would jump from x[n]
    // to x[n - 3], a click on anything bright. The live input hands over to the read head
    // over the same short time as a transport stop.
    static constexpr float entryFadeSeconds = stopFadeSeconds;
    // Far more than any run needs (12 minutes at 48 kHz); a huge duration, rate or pitch range
    // is clamped here instead of overflowing the int ring index or exhausting memory.
    static constexpr int maximumHistoryLength = 1 << 25;

    OstrelSpindownBase() = default;
    virtual ~OstrelSpindownBase();

    virtual const char* getName() const = 0;
    virtual const char* getDescription() const = 0;
    virtual const char* getColourName() const = 0;
    virtual const char* getColourHex() const = 0;
    virtual void onPrepared() {}
    virtual void onReset() {}
    virtual void onEngage() {}
    virtual void onDisengage() {}
    virtual void beginBlock (int numSamples) = 0;
    virtual float speedAt (int sampleIndex, int numSamples) = 0;
    virtual float readSample (int channel, int index, float fraction) = 0;
    virtual void postProcess (juce::AudioBuffer<float>& buffer, int numSamples);
    virtual float extraHeadroomSemitones() const { return 0.0f; }

    void prepare (float newSampleRate, int newNumChannels, int newMaxBlockSize);
    void setMaxBlockSize (int newMaxBlockSize);
    void reset();
    void setEngaged (bool on);
    void stopWithShortFade();
    void setCurve (float startX, float startY, float control1X, float control1Y,
                   float control2X, float control2Y, float endX, float endY);
    void resyncReadHead();
    // Starts the crossfade from the live input into the read head (a run that starts anew).
    void beginEntryFade();
    void recomputeLength();
    CurveEvaluation evaluateCurve (int samplePosition) const;
    void recordOnly (juce::AudioBuffer<float>& buffer, int numSamples, int numChannelsToRecord);
    void process (juce::AudioBuffer<float>& buffer);

    // Curve heights (y, percent) of positions first .. first + count - 1, the same values
    // evaluateCurve() gives, solved many positions at once. `heights` must have room for
    // count rounded up to a multiple of 64.
    void evaluateHeights (int firstPosition, int count, float* heights) const;
    // Playback speeds of those positions, each clamped to [minimumSpeed, 1]; also leaves
    // their heights in the height row (count at most the current row length).
    void evaluateSpeeds (int firstPosition, int count, float* speeds) const;

    // The block-wise solvers use the widest vectors the processor offers. Tests and
    // benchmarks may cap that to compare the paths; returns the level now in use.
    enum { instructionSetBaseline = 0, instructionSetAvx2 = 1, instructionSetAvx512 = 2 };
    static int limitInstructionSet (int highest) noexcept;
    static int activeInstructionSet() noexcept;
    // Semitone offsets for those heights: -(y / 100) * maxSemitones.
    float semitonesForHeight (float y) const noexcept { return -(y / 100.0f) * maxSemitones; }

    // The engine host reads and writes these directly.
    float startX = 0.0f, startY = 0.0f;
    float control1X = 0.0f, control1Y = 0.0f;
    float control2X = 0.0f, control2Y = 0.0f;
    float endX = 100.0f, endY = 100.0f;
    float maxDurationSeconds = 10.0f;
    float maxSemitones = 36.0f;
    int runLength = 1;
    int runPosition = 0;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlockSize = 0;
    juce::AudioBuffer<float> history;
    int historyLength = 0;
    int writeIndex = 0;
    double readPosition = 0.0;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> dryBuffer;
    bool shouldFadeOut = false;
    int fadeOutSamples = 0;
    float fadeOutSeconds = 0.3f;
    bool spinupCrossfadeEnabled = true;
    float spinupCrossfadeSeconds = 0.9f;
    int spinupCrossfadeSamples = 0;
    int releaseFadeSamples = 2048;
    int releaseFadeRemaining = 0;
    int stopFadeSamples = 1;
    int stopFadeRemaining = 0;
    int entryFadeSamples = 1;
    int entryFadeRemaining = 0;
    bool idle = false;
    bool engaged = false;
    int direction = 0;

    // Render every block through the per-sample hooks only (the behaviour the
    // block-wise paths are held to).
    bool referenceRendering = false;

    // Working memory of the block-wise curve solver (audio thread only).
    mutable spindown::BisectionCache bisectionCache;

protected:
    // Renders the read head's output of one block into wetBuffer while recording the
    // block's input (dryBuffer) into the ring. The base walks the hooks sample by sample.
    virtual void renderReadHead (int channels, int numSamples);
    void renderReadHeadWithHooks (int channels, int numSamples);

    // Ring helpers for the flavours' block-wise paths.
    int wrapIndex (int index) const noexcept
    {
        while (index < 0) index += historyLength;
        while (index >= historyLength) index -= historyLength;
        return index;
    }

    void advanceReadHead (float speed) noexcept
    {
        readPosition += (double) juce::jlimit (minimumSpeed, 1.0f, speed);
        while (readPosition >= (double) historyLength)
            readPosition -= (double) historyLength;
    }

    void writeInputSample (int channels, int sample) noexcept
    {
        for (int ch = 0; ch < channels; ++ch)
            history.getWritePointer (ch)[writeIndex] = dryBuffer.getReadPointer (ch)[sample];
    }

    void advanceWriteIndex() noexcept
    {
        if (++writeIndex >= historyLength)
            writeIndex = 0;
    }

    // Block-wise rendering shared by the flavours, in three passes that keep the
    // per-sample results of the hook path:
    //  1. the read head's integer index and fraction for every sample of the block
    //     (the speeds do not depend on the audio);
    //  2. the kernel's interpolation weights for all those fractions at once;
    //  3. per channel, each sample is recorded into the ring and then read back through
    //     the kernel, so a read never sees a sample recorded after it, as in the hook path.
    // A Kernel has tapsBefore and taps constants, prepare (fractions, count, scratch) and
    // apply (sampleIndex, firstTap).
    template <typename Kernel, typename SpeedOf>
    void renderBlockwise (int channels, int numSamples, Kernel& kernel, SpeedOf speedOf)
    {
        int* index = indexRow();
        float* fraction = fractionRow();
        const int length = historyLength;
        int lowest = std::numeric_limits<int>::max(), highest = -1;
        int leadOverWriteHead = std::numeric_limits<int>::min(); // largest index[i] - i

        for (int i = 0; i < numSamples; ++i)
        {
            const int k = (int) readPosition; // readPosition is never negative: this is its floor
            index[i] = k;
            fraction[i] = (float) (readPosition - (double) k);
            lowest = juce::jmin (lowest, k);
            highest = juce::jmax (highest, k);
            leadOverWriteHead = juce::jmax (leadOverWriteHead, k - i);
            advanceReadHead (speedOf (i));
        }

        kernel.prepare (fraction, numSamples, coefficientRows(), rowLength);

        constexpr int before = Kernel::tapsBefore;
        constexpr int taps = Kernel::taps;
        const bool contiguous = lowest - before >= 0 && highest - before + taps <= length
                             && writeIndex + numSamples <= length;

        // Reading whole vectors of samples needs the block recorded before it is read,
        // which is safe while the oldest tap stays clear of the block's writes and every
        // sample's newest tap was already recorded when the per-sample path reads it (the
        // write head laps a read head that has fallen a whole ring behind, which puts the
        // read head's newest taps just ahead of the writes), and room for a window of
        // 2 * spindown::vectorReadWidth samples at every read index.
        const int oldestLag = writeIndex - (lowest - before);
        const int newestLag = writeIndex - (leadOverWriteHead - before + taps - 1);
        const bool vectorised = contiguous && spindown::vectorReadAvailable()
                             && oldestLag >= 0 && oldestLag + 2 * numSamples + taps < length
                             && newestLag >= 0
                             && highest - before + 2 * spindown::vectorReadWidth <= length;

        for (int ch = 0; ch < channels; ++ch)
        {
            float* ring = history.getWritePointer (ch);
            float* wet = wetBuffer.getWritePointer (ch);
            const float* dry = dryBuffer.getReadPointer (ch);

            if (vectorised)
            {
                std::memcpy (ring + writeIndex, dry, sizeof (float) * (size_t) numSamples);
                const int done = spindown::readRingVectorised (ring, index, numSamples, kernel, wet);
                for (int i = done; i < numSamples; ++i)
                    wet[i] = kernel.combine (ring + index[i] - before, i);
                continue;
            }

            if (contiguous)
            {
                float* recorded = ring + writeIndex;
                for (int i = 0; i < numSamples; ++i)
                {
                    recorded[i] = dry[i];
                    wet[i] = kernel.combine (ring + index[i] - before, i);
                }
                continue;
            }

            int w = writeIndex;
            for (int i = 0; i < numSamples; ++i)
            {
                ring[w] = dry[i];
                if (++w >= length)
                    w = 0;

                float gathered[taps];
                for (int t = 0; t < taps; ++t)
                    gathered[t] = ring[wrapIndex (index[i] - before + t)];
                wet[i] = kernel.combine (gathered, i);
            }
        }

        writeIndex += numSamples;
        while (writeIndex >= length)
            writeIndex -= length;
    }

    // The ring's storage: `history` refers to it.
    RingMemory ringMemory;
    juce::HeapBlock<float*> ringChannels;

    // Rows of the block-wise paths in the block's working memory (see blockMemory), each
    // rowLength floats: the block's length rounded up to whole vectors, so that full lanes
    // may be stored.
    float* workRow (int row) const noexcept { return blockRows + (std::size_t) (2 * numChannels + row) * (std::size_t) rowLength; }
    int* indexRow() const noexcept { return reinterpret_cast<int*> (workRow (0)); }
    float* fractionRow() const noexcept { return workRow (1); }
    float* speedRow() const noexcept { return workRow (2); }
    float* heightRow() const noexcept { return workRow (3); }
    float* coefficientRows() const noexcept { return workRow (4); } // six rows
    float* fadeGainRow() const noexcept { return workRow (10); }
    static constexpr int workRows = 11;
    int rowLength = 0;

private:
    // Everything a block works on besides the ring lies in one page-aligned block of memory:
    // the dry copy of the input first (every block writes it, also while audio only passes
    // through), the read head's output next, then the work rows. The rows are laid out anew
    // for each block length, packed one after another: a block of 64 stereo samples fits in
    // one page. The block that starts a run (after a long stretch of pass-through) thus
    // finds its memory in a page that the block before it used, rather than in a dozen
    // pages that have dropped out of the caches and the TLB since the last run.
    juce::HeapBlock<float> blockMemory;
    float* blockRows = nullptr;          // page-aligned, inside blockMemory
    int blockCapacity = 0;               // longest block the memory holds
    int blockChannels = 0;               // channels it was allocated for
    juce::HeapBlock<float*> channelRows; // dry rows, then wet rows
    juce::AudioBuffer<float> rehearsalBlock; // the silent block rehearseRun renders
    static constexpr int rehearsalStart = 64; // where in the silent ring it records

    // Allocates and maps the working memory for blocks of up to numSamples (see
    // mapPagesNow); it then needs laying out.
    void ensureBlockMemory (int numSamples);
    // Points the rows (and dryBuffer and wetBuffer) at the layout for blocks of numSamples.
    void layOutRows (int numSamples);
    void allocateRing (int length);
    void applySpindownFade (juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void applySpinupCrossfade (juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void mixReleaseFade (juce::AudioBuffer<float>& buffer, int numSamples);
    void mixStopFade (juce::AudioBuffer<float>& buffer, int numSamples);
    void mixEntryFade (juce::AudioBuffer<float>& buffer, int numSamples);
    void mixToDry (juce::AudioBuffer<float>& buffer, int numSamples, int length, int& remaining);
    // The block's output and its dry input over a fade of `length` samples, `remaining` of
    // them still to go: towards the dry input (which is all that follows the fade) or from
    // it into the output. The weight of the side faded to reaches 1 on the fade's last sample.
    void crossfadeWithDry (juce::AudioBuffer<float>& buffer, int numSamples, int length, int& remaining,
                           bool towardsDry);
    void finishStop();
    // Renders the first block of a run on silence and puts back everything the block moved,
    // so that the code and memory a run needs are in the caches when the first run starts.
    // Only for prepare, on the silent ring it has just cleared; nothing while a run is on.
    void rehearseRun();
    void solveBlockwise (int firstPosition, int count, float* heights, float* speeds) const;

    JUCE_DECLARE_NON_COPYABLE (OstrelSpindownBase)
};

// Rounds half away from zero and truncates to int, as every seconds-to-samples conversion does.
int roundToSamples (double value) noexcept;
