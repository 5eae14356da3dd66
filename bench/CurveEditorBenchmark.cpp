// Message-thread cost of the curve editor while a run plays and while the user drags:
//  - one 16 ms poll that sees the progress move, plus the repaint of the narrow strip it asks
//    for, drawn the way the window would draw it (background underneath, editor scale as a
//    transform, clipped to the strip);
//  - one drag step of the end point (limits, order, publish to the audio side, layout) plus the
//    full repaint it asks for.
//  - the whole editor in a real window (needs an X server, e.g. xvfb-run): the message
//    thread's CPU time over a few seconds while a run plays (progress moving as the audio
//    thread would move it), as a share of one core (EditorBenchmark measures it at rest).
// Both at editor scale 1.0 and 1.5. Timed as whole batches of 64 steps per iteration:
// divide the time per iteration by 64 for one step.

#include "editor/CurveComponent.h"
#include "editor/DraggablePoint.h"
#include "editor/PluginInterface.h"
#include "editor/PluginProcessorEditor.h"
#include "editor/RealtimeScreen.h"
#include "processor/PluginProcessor.h"

#include "BenchmarkMain.h"
#include "ThreadCpuClock.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
constexpr int curveWidth = 742;
constexpr int curveHeight = 386;
constexpr int ticksPerRun = 625;   // a 10 s run polled every 16 ms
constexpr int stepsPerIteration = 64;

juce::MouseEvent mouseEventFor (juce::Component& target, juce::Point<float> positionInParent,
                                juce::Point<float> downInParent, bool dragged)
{
    const auto offset = target.getPosition().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), positionInParent - offset,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downInParent - offset, now, 1, dragged);
}

// Everything the curve editor needs, plus a canvas at the editor's scale with the background
// the window would show underneath.
struct CurveBench
{
    explicit CurveBench (float scaleToUse)
        : scale (scaleToUse),
          canvas (juce::Image::ARGB, (int) ((float) curveWidth * scale), (int) ((float) curveHeight * scale), true),
          background (juce::Image::RGB, canvas.getWidth(), canvas.getHeight(), true)
    {
        juce::Graphics g (background);
        g.fillAll (juce::Colours::black);
        curve.setBounds (0, 0, curveWidth, curveHeight);
        processor.isPlaying = true;
        curve.timerCallback();
    }

    void paintRegion (juce::Rectangle<int> region)
    {
        juce::Graphics g (canvas);
        const auto physical = region.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
        g.reduceClipRegion (physical);
        g.drawImageAt (background, 0, 0);
        g.addTransform (juce::AffineTransform::scale (scale));
        curve.paintEntireComponent (g, false);
    }

    PluginProcessor processor;
    PluginProcessorEditor editor { processor };
    CurveComponent curve { editor };
    float scale;
    juce::Image canvas, background;
};

void progressTick (benchmark::State& state)
{
    CurveBench bench ((float) state.range (0) / 10.0f);
    int tick = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < stepsPerIteration; ++i)
        {
            const float before = bench.curve.getProgressX();
            bench.processor.progress = (float) (tick++ % ticksPerRun) / (float) ticksPerRun;
            bench.curve.timerCallback();
            const float after = bench.curve.getProgressX();

            const float left = juce::jmin (before, after) - CurveComponent::progressRepaintMargin;
            const float right = juce::jmax (before, after) + CurveComponent::progressRepaintMargin;
            bench.paintRegion (juce::Rectangle<float> (left, 0.0f, right - left, (float) curveHeight).getSmallestIntegerContainer());
        }
        benchmark::DoNotOptimize (bench.canvas.getPixelAt (10, 10));
    }
    state.SetItemsProcessed (state.iterations() * stepsPerIteration);
}

void dragStep (benchmark::State& state)
{
    CurveBench bench ((float) state.range (0) / 10.0f);
    auto* end = dynamic_cast<DraggablePoint*> (bench.curve.findChildWithID ("curveEndPoint"));
    const auto press = end->getCentre();
    end->mouseDown (mouseEventFor (*end, press, press, false));
    int step = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < stepsPerIteration; ++i)
        {
            const float x = 100.0f + (float) (step++ % 600);
            end->mouseDrag (mouseEventFor (*end, { x, press.y }, press, true));
            bench.paintRegion (bench.curve.getLocalBounds());
        }
        benchmark::DoNotOptimize (bench.canvas.getPixelAt (10, 10));
    }
    end->mouseUp (mouseEventFor (*end, end->getCentre(), press, true));
    state.SetItemsProcessed (state.iterations() * stepsPerIteration);
}
// Runs the message loop for the given wall time, sleeping in the system's event wait
// between messages (as a host's loop does), and returns this thread's CPU time meanwhile.
double runMessageLoopFor (double seconds)
{
    const double cpuBefore = threadCpuSeconds();
    const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < until)
        juce::dispatchNextMessageOnSystemQueue (false);
    return threadCpuSeconds() - cpuBefore;
}

void editorWindowDuringARun (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty() || std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server (run under xvfb-run)");
        return;
    }

    const float scale = (float) state.range (0) / 10.0f;
    constexpr double windowSeconds = 3.0;

    PluginProcessor processor;
    processor.startupSplashPending.exchange (false);
    auto editor = std::make_unique<PluginProcessorEditor> (processor);
    editor->scalingManager.setScale (scale);
    editor->applyScale();
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setTopLeftPosition (40, 40);
    editor->setVisible (true);
    runMessageLoopFor (0.5);   // the window maps, the splash gives way, the first paints pass

    // The audio thread's part: the progress of a 10 s run, written every millisecond.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        while (! stop.load())
        {
            const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            processor.progress.exchange ((float) std::fmod (elapsed / 10.0, 1.0));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    processor.isPlaying.exchange (true);

    double cpu = 0.0;
    for (auto _ : state)
    {
        cpu = runMessageLoopFor (windowSeconds);
        state.SetIterationTime (cpu);
    }
    stop = true;
    audio.join();

    state.counters["core_percent"] = cpu / windowSeconds * 100.0;
    state.counters["ms_per_16ms_tick"] = cpu * 1000.0 / (windowSeconds * 1000.0 / 16.0);
    editor.reset();
}
} // namespace

// Argument: editor scale times ten.
BENCHMARK (progressTick)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);
BENCHMARK (dragStep)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);
// Argument: editor scale times ten. One 3 s window each.
BENCHMARK (editorWindowDuringARun)->Arg (10)->Arg (15)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Scratch home before JUCE looks anything up: the processor's settings file and the
    // editor's preset folders go there.
    useScratchHome ("ostrel-curve-editor-benchmark-home");

    juce::ScopedJuceInitialiser_GUI juce;
    return runRegisteredBenchmarks (argc, argv);
}
