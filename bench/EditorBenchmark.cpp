// Message-thread cost of the curve editor while a run plays and while the user drags:
//  - one 16 ms poll that sees the progress move, plus the repaint of the narrow strip it asks
//    for, drawn the way the window would draw it (background underneath, editor scale as a
//    transform, clipped to the strip);
//  - one drag step of the end point (limits, order, publish to the audio side, layout) plus the
//    full repaint it asks for.
// Both at editor scale 1.0 and 1.5. Timed as whole batches of 64 steps per iteration:
// divide the time per iteration by 64 for one step.

#include "editor/CurveComponent.h"
#include "editor/DraggablePoint.h"
#include "editor/PluginProcessorEditor.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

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
} // namespace

// Argument: editor scale times ten.
BENCHMARK (progressTick)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);
BENCHMARK (dragStep)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The processor writes its settings file and the editor its preset folders under HOME:
    // keep them out of the real user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ostrel-editor-bench-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
