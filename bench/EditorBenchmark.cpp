// The editor's cost on the message thread:
// - at rest: an open editor with nothing changing (its sections' timers polling the
//   processor) as a share of one core, measured as this thread's CPU time over wall time
//   while the message loop runs;
// - one full paint at scale 1.0 and 1.5 (the editor drawn into an image): the first paint
//   of a new editor, which renders the artwork into its caches, against a repaint with
//   nothing changed, and their ratio from the same run;
// - the Alt-click screenshot at scale 1.0 and 1.5: the time the message thread is held by
//   the call against the time until the file is written.
//
// Run it under xvfb-run (or any X display) to measure the resting editor in a real window;
// without a display it rests off-screen. The paints are always measured off-screen, so the
// window system never paints first. HOME is a scratch folder: the benchmark stores editor
// scales in the settings file.

#include "editor/PluginInterface.h"
#include "editor/PluginProcessorEditor.h"
#include "editor/RealtimeScreen.h"
#include "editor/ScreenshotWriter.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsManager.h"

#include "BenchmarkMain.h"
#include "ThreadCpuClock.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr int restSeconds = 10;
    constexpr int repaintsPerEditor = 5;

    double wallSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 1.0e-3;
    }

    // Runs the message loop for the given time the way a host's loop does: blocked until
    // the next message (a timer tick, a repaint), never polling, so the thread's CPU time is
    // the editor's own work.
    void pump (int ms)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + ms;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // A processor past its start-up second and a new editor at the given scale, showing
    // its main screen.
    struct OpenEditor
    {
        explicit OpenEditor (float scale)
        {
            SettingsManager().set (SettingsManager::getEditorScaleKey(), juce::String (scale, 1));
            processor.startupSplashPending.exchange (false);
            editor.reset (dynamic_cast<PluginProcessorEditor*> (processor.createEditorIfNeeded()));
            jassert (editor != nullptr);
            auto& root = *editor->pluginInterface;
            runMessageLoopUntil ([&root] { return root.realtimeScreen->isVisible(); }, 2000);
        }

        ~OpenEditor()
        {
            editor.reset();
        }

        juce::Image paint() const
        {
            return editor->createComponentSnapshot (editor->getLocalBounds());
        }

        PluginProcessor processor;
        std::unique_ptr<PluginProcessorEditor> editor;
    };

    void editorAtRest (benchmark::State& state)
    {
        for (auto _ : state)
        {
            OpenEditor open (1.0f);
            const bool onScreen = ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();

            if (onScreen)
            {
                open.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
                open.editor->setVisible (true);
            }

            pump (1000); // first paint, the scale check, caches

            const auto cpu0 = threadCpuSeconds();
            const auto wall0 = wallSeconds();
            pump (restSeconds * 1000);
            const auto cpu = threadCpuSeconds() - cpu0;
            const auto wall = wallSeconds() - wall0;

            state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
            state.counters["on_screen"] = onScreen ? 1.0 : 0.0;

            if (onScreen)
                open.editor->removeFromDesktop();
        }
    }

    void editorPaint (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 10.0f;
        std::vector<double> first, repaint;

        for (auto _ : state)
        {
            state.PauseTiming();
            OpenEditor open (scale);
            state.ResumeTiming();

            auto t0 = wallSeconds();
            benchmark::DoNotOptimize (open.paint());
            first.push_back ((wallSeconds() - t0) * 1000.0);

            std::vector<double> again;
            for (int i = 0; i < repaintsPerEditor; ++i)
            {
                t0 = wallSeconds();
                benchmark::DoNotOptimize (open.paint());
                again.push_back ((wallSeconds() - t0) * 1000.0);
            }
            std::sort (again.begin(), again.end());
            repaint.push_back (again[again.size() / 2]);
        }

        const auto median = [] (std::vector<double> v)
        {
            std::sort (v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };

        const auto firstMs = median (first);
        const auto repaintMs = median (repaint);
        state.counters["first_paint_ms"] = firstMs;
        state.counters["repaint_ms"] = repaintMs;
        state.counters["first_over_repaint"] = repaintMs > 0.0 ? firstMs / repaintMs : 0.0;
    }

    // Alt-click screenshot at scale 1.0 and 1.5: how long the message thread is held by the
    // call (it draws the picture and hands it to the writer's thread) and how long until the
    // file is on the desktop; and, in the same iterations, the same picture drawn and written
    // all on the message thread, as the editor used to, with the ratio of the two holds.
    // Medians over the iterations.
    void editorScreenshot (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 10.0f;
        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        desktop.createDirectory();
        OpenEditor open (scale);
        std::vector<double> blocked, written, inlineWrite;
        const auto inlineFile = desktop.getChildFile ("inline.png");

        for (auto _ : state)
        {
            // The window has painted since the last screenshot, so the artwork caches are
            // at the window's scale again, as they are when a user Alt-clicks.
            state.PauseTiming();
            benchmark::DoNotOptimize (open.paint());
            state.ResumeTiming();

            bool done = false, ok = false;
            const auto t0 = wallSeconds();
            open.editor->takeScreenshot ([&] (bool result) { ok = result; done = true; });
            blocked.push_back ((wallSeconds() - t0) * 1000.0);
            runMessageLoopUntil ([&done] { return done; }, 60000);
            written.push_back ((wallSeconds() - t0) * 1000.0);
            if (! ok)
                state.SkipWithError ("the screenshot was not written");

            state.PauseTiming();
            benchmark::DoNotOptimize (open.paint());
            const auto t1 = wallSeconds();
            {
                const auto picture = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 4.0f);
                inlineFile.deleteFile();
                juce::FileOutputStream out (inlineFile, 16384);
                ScreenshotWriter::writePng (picture, out, [] { return true; });
            }
            inlineWrite.push_back ((wallSeconds() - t1) * 1000.0);
            state.ResumeTiming();
        }

        const auto median = [] (std::vector<double> v)
        {
            std::sort (v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        state.counters["blocked_ms"] = median (blocked);
        state.counters["until_written_ms"] = median (written);
        state.counters["blocked_share"] = median (written) > 0.0 ? median (blocked) / median (written) : 0.0;
        state.counters["inline_blocked_ms"] = median (inlineWrite);
        state.counters["blocked_over_inline"] = median (inlineWrite) > 0.0 ? median (blocked) / median (inlineWrite) : 0.0;
        desktop.deleteRecursively();
    }
}

BENCHMARK (editorScreenshot)->Arg (10)->Arg (15)->Iterations (7)->Unit (benchmark::kMillisecond);
BENCHMARK (editorAtRest)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaint)->Arg (10)->Arg (15)->Iterations (7)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Scratch home before JUCE looks anything up: the settings file goes there.
    useScratchHome ("ostrel-editor-benchmark-home");

    juce::ScopedJuceInitialiser_GUI juce;
    return runRegisteredBenchmarks (argc, argv);
}
