// A musician drags the curve while a run plays: every drag step publishes a curve while the
// audio thread renders. The audio side must only ever use curves that the editor actually
// published (never one mixed from two steps), and the output must never jump further from one
// sample to the next than the slowed-down input can.

#include "editor/CurveComponent.h"

#include "EditorTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <array>
#include <atomic>
#include <cmath>
#include <set>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using CurveValues = std::array<float, 8>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double sineFrequency = 441.0;
constexpr float sineGain = 0.5f;
constexpr int switchBlocks = 80;   // longer than the engines' crossfades
} // namespace

class CurveDragAudioSafety : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    SwitchablePlayHead playHead;
};

TEST_F (CurveDragAudioSafety, DragsDuringARunNeverTearTheCurveNorClick)
{
    playHead.playing = true;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    CurveComponent curve (*editor);
    curve.setBounds (0, 0, 742, 386);

    std::set<CurveValues> published { CurveExchange::toValues (processor->curve) };

    // The audio side logs the curve it synchronised after every block into memory reserved
    // up front, so the render loop itself allocates nothing.
    std::vector<CurveValues> seen (200000);
    std::atomic<size_t> blocksRendered { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> runsFinished { 0 };
    float largestStep = 0.0f;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        long position = 0;
        int blocksToRestart = 0, blocksSinceSwitch = 0;
        processor->spinDownParameter->setValueNotifyingHost (1.0f);
        float previous = 0.0f;
        size_t block = 0;
        const double phaseStep = 2.0 * juce::MathConstants<double>::pi * sineFrequency / sampleRate;

        while (! stop.load() && block < seen.size())
        {
            // A finished run is switched off and, after the crossfade back to the input, on
            // again, so the drags keep meeting a run in progress. Steps inside the switching
            // crossfades are not judged: they mix two signals by design.
            if (blocksToRestart > 0 && --blocksToRestart == 0)
            {
                processor->spinDownParameter->setValueNotifyingHost (1.0f);
                blocksSinceSwitch = 0;
            }
            else if (blocksToRestart == 0 && processor->progress.load() >= 1.0f)
            {
                processor->spinDownParameter->setValueNotifyingHost (0.0f);
                blocksToRestart = switchBlocks;
                blocksSinceSwitch = 0;
                ++runsFinished;
            }
            const bool nearSwitch = blocksToRestart > 0 || ++blocksSinceSwitch < switchBlocks;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, sineGain * (float) std::sin (phaseStep * (double) (position + i)));
            position += blockSize;

            processor->processBlock (buffer, midi);

            const float* out = buffer.getReadPointer (0);
            for (int i = 0; i < blockSize; ++i)
            {
                if (! nearSwitch)
                    largestStep = juce::jmax (largestStep, std::abs (out[i] - previous));
                previous = out[i];
            }

            for (size_t v = 0; v < 8; ++v)
                seen[block][v] = processor->realtimeManager->curve[v].load();
            blocksRendered.store (++block);

            // About ten times real time: a run of about a second lasts long enough on the wall
            // clock for many drag steps to land in it.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // Back-and-forth drags of the end point and of both controls, one published curve per
    // pointer step, until the audio thread has rendered plenty of blocks alongside them.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    int stepCount = 0;
    while ((runsFinished.load() < 3 || stepCount < 2000) && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (auto id : { "curveEndPoint", "curveControl1", "curveControl2" })
        {
            auto* handle = dynamic_cast<DraggablePoint*> (curve.findChildWithID (id));
            PointerGesture gesture (*handle, handle->getCentre());
            for (int step = 0; step < 40; ++step)
            {
                const float phase = (float) (stepCount++ % 80) / 80.0f;
                const float x = 60.0f + 680.0f * std::abs (2.0f * phase - 1.0f);
                gesture.moveTo ({ x, 40.0f + 300.0f * phase });
                published.insert (CurveExchange::toValues (processor->curve));
            }
            gesture.release();
            published.insert (CurveExchange::toValues (processor->curve));
        }
        runMessageLoopUntil ([] { return false; }, 1);
    }

    stop = true;
    audio.join();

    const size_t rendered = blocksRendered.load();
    ASSERT_GT (rendered, 1000u);
    ASSERT_GT (published.size(), 100u);

    size_t torn = 0;
    for (size_t b = 0; b < rendered; ++b)
        if (published.count (seen[b]) == 0)
            ++torn;
    EXPECT_EQ (torn, 0u) << "of " << rendered << " blocks";

    // The input's steepest step; a slowed-down copy, faded, can only be gentler, so allow a
    // little for interpolation and crossfades and nothing like a click.
    const float inputStep = sineGain * (float) (2.0 * juce::MathConstants<double>::pi * sineFrequency / sampleRate);
    EXPECT_LT (largestStep, 1.5f * inputStep) << "input's largest step " << inputStep;
}
