// Message-thread cost of the curve editor while a run plays and while the user drags:
//  - the curve editor alone: one 16 ms poll that sees the progress move, plus the repaint of
//    the narrow strip it asks for, drawn over a plain image at the editor's scale (the curve's
//    own share; the window figures below include everything else on screen);
//  - a drag step of the curve's end point in the real editor window (needs an X server, e.g.
//    xvfb-run): the window's mouse event, one 16 ms tick of every section's poll and the
//    window's repaint of all that asked for it (background, curve, handles, top bar, info
//    bar), as the window system drives it;
//  - the whole editor in a real window while a run plays: the message thread's CPU time over
//    a few seconds (progress moving as the audio thread would move it), as a share of one
//    core (EditorBenchmark measures it at rest).
// All at editor scale 1.0 and 1.5.

#include "editor/BackgroundSection.h"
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

bool haveDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty() && std::getenv ("DISPLAY") != nullptr;
}

// The real editor in a window of its own at the given scale, past the start-up splash,
// with its first paints done.
struct EditorWindow
{
    explicit EditorWindow (float scale)
    {
        processor.startupSplashPending.exchange (false);
        editor = std::make_unique<PluginProcessorEditor> (processor);
        editor->scalingManager.setScale (scale);
        editor->applyScale();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setTopLeftPosition (40, 40);
        editor->setVisible (true);
        runMessageLoopFor (0.5);   // the window maps, the splash gives way, the first paints pass
        peer = editor->getPeer();
    }

    // A left-button event as the window system delivers it, at a point in the editor's
    // unscaled coordinates.
    void mouse (juce::Point<float> position, bool buttonDown)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position * editor->scalingManager.currentScale,
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    PluginProcessor processor;
    std::unique_ptr<PluginProcessorEditor> editor;
    juce::ComponentPeer* peer = nullptr;
};

// One drag step of the curve's end point in the window, as a user makes it: the window's
// mouse event (handle limits and order, the curve handed to the audio side, the run-time
// message), one 16 ms tick of the message loop (every section's poll sees the new state and
// asks for its repaint) and the window's repaint of everything that asked, drawn into the
// window's image and put on screen as the peer does it. The message thread's CPU time per
// step, over blocks of 32 steps (one step per tick, as a drag delivers them).
//
// Three kinds of block alternate in the same run, so their ratios hold whatever speed the
// shared machine drifts to:
//  - plain: the editor as it is;
//  - redrawn: the same steps, with the background's artwork rasterised again and the whole
//    screen repainted at every step, as the editor did while the background and the main
//    screen repainted on every change of the state counter;
//  - idle: ticks without a drag, the resting editor's part of every step.
void dragStepInWindow (benchmark::State& state)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X server (run under xvfb-run)");
        return;
    }

    constexpr int stepsPerBlock = 32;
    constexpr double tickSeconds = 0.016;
    enum class Block { plain, redrawn, idle };

    EditorWindow window ((float) state.range (0) / 10.0f);
    auto& screen = *window.editor->pluginInterface->realtimeScreen;
    auto* end = screen.curve->findChildWithID ("curveEndPoint");
    if (window.peer == nullptr || end == nullptr || ! end->isShowing())
    {
        state.SkipWithError ("the editor's window did not show");
        return;
    }

    // Inside the handle's top-left quarter: its centre lies on the curve area's bottom-right
    // corner, at the window's edge.
    const auto press = screen.curve->getPosition().toFloat() + end->getBounds().getCentre().toFloat()
                     - juce::Point<float> (3.0f, 3.0f);
    window.mouse (press, false);
    window.mouse (press, true);
    const auto endBefore = window.processor.curve.endPointX;
    int step = 0;

    const auto runBlock = [&] (Block kind)
    {
        const double before = threadCpuSeconds();
        for (int i = 0; i < stepsPerBlock; ++i)
        {
            if (kind != Block::idle)
                window.mouse ({ 100.0f + (float) (step++ % 600), press.y }, true);
            if (kind == Block::redrawn)
            {
                screen.background->repaint();
                screen.repaint();
            }
            runMessageLoopFor (tickSeconds);
            window.peer->performAnyPendingRepaintsNow();
        }
        return (threadCpuSeconds() - before) / stepsPerBlock;
    };

    runBlock (Block::plain);   // the drag's first steps (status text, caches) stay out of the figures
    if (window.processor.curve.endPointX == endBefore)
    {
        state.SkipWithError ("the drag did not move the end point");
        return;
    }

    double plain = 0.0, redrawn = 0.0, idle = 0.0;
    for (auto _ : state)
    {
        const double perStep = runBlock (Block::plain);
        redrawn += runBlock (Block::redrawn);
        idle += runBlock (Block::idle);
        plain += perStep;
        state.SetIterationTime (perStep);
    }
    window.mouse ({ 100.0f + (float) (step % 600), press.y }, false);

    const auto blocks = (double) state.iterations();
    state.counters["ms_per_step"] = plain * 1000.0 / blocks;
    state.counters["ms_per_step_redrawn"] = redrawn * 1000.0 / blocks;
    state.counters["ms_per_idle_tick"] = idle * 1000.0 / blocks;
    state.counters["redrawn_over_plain"] = plain > 0.0 ? redrawn / plain : 0.0;
}

void editorWindowDuringARun (benchmark::State& state)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X server (run under xvfb-run)");
        return;
    }

    constexpr double windowSeconds = 3.0;
    EditorWindow window ((float) state.range (0) / 10.0f);
    auto& processor = window.processor;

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
}
} // namespace

// Argument: editor scale times ten. Each iteration is 64 ticks.
BENCHMARK (progressTick)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);
// Argument: editor scale times ten. Each iteration runs one block of each kind; the time
// shown is a plain block's time per step.
BENCHMARK (dragStepInWindow)->Arg (10)->Arg (15)->Iterations (6)->UseManualTime()->Unit (benchmark::kMillisecond);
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
