// The built VST3 bundle in a bare host of our own that hands every editor view the same run
// loop, as Ardour does, and drives the plug-in's descriptors and timers from that loop: while
// an editor is open, the plug-in's messages, timers and X events run only when the test runs
// the loop. Two instances with their editors side by side on a virtual X desktop: closing
// one instance's editor and deleting the instance leaves the other editor running. A host
// that hides an editor's window without closing it gets an editor that neither polls nor
// paints until shown again. With no editor left, the plug-in's own message thread runs
// again, and it sleeps until there is work instead of waking every millisecond.
//
// OSTREL_TEST_BUNDLE=<path to a .vst3> runs the tests on another build of the plug-in.

#include "tools/barehost/HostContext.h"
#include "tools/barehost/HostDisplay.h"
#include "tools/barehost/HostFrame.h"
#include "tools/barehost/SharedRunLoop.h"
#include "tools/barehost/Vst3Instance.h"
#include "tools/barehost/Vst3Module.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int paintTimeoutMs = 20000;
    constexpr int repaintTimeoutMs = 5000;

    using Pixels = std::vector<std::uint32_t>;

    // The splash logo is drawn on white; the main screen is dark.
    bool showsMainScreen (const Pixels& pixels)
    {
        if (pixels.empty())
            return false;

        size_t white = 0, differing = 0, sampled = 0;
        for (size_t i = 0; i < pixels.size(); i += 7, ++sampled)
        {
            const auto p = pixels[i];
            if (((p >> 16) & 0xff) > 235 && ((p >> 8) & 0xff) > 235 && (p & 0xff) > 235)
                ++white;
            if (p != pixels[0])
                ++differing;
        }
        return differing > 0 && white * 2 < sampled;
    }

    std::vector<std::string> listThreads()
    {
        std::vector<std::string> threads;
        if (auto* folder = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (folder))
                if (entry->d_name[0] != '.')
                    threads.emplace_back (entry->d_name);
            ::closedir (folder);
        }
        return threads;
    }

    long long readStatusField (const std::string& threadId, const std::string& field)
    {
        std::ifstream status ("/proc/self/task/" + threadId + "/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind (field + ":", 0) == 0)
                return std::stoll (line.substr (field.size() + 1));
        return 0;
    }

    std::string readThreadName (const std::string& threadId)
    {
        std::ifstream comm ("/proc/self/task/" + threadId + "/comm");
        std::string name;
        std::getline (comm, name);
        return name;
    }

    // How often the plug-in's message threads have gone to sleep of their own accord (waited,
    // slept, blocked): each is a wake-up later. Every thread of this process but two: the
    // host's own (the main thread, which runs the host's loop), and JUCE's timer thread, which
    // wakes for every timer that is due and waits for each callback to run (a few waits per
    // timer tick, more when the machine is busy), whatever the message thread does.
    long long countMessageThreadWaits()
    {
        const auto hostThread = std::to_string (::getpid());
        long long total = 0;
        for (const auto& thread : listThreads())
            if (thread != hostThread && readThreadName (thread) != "JUCE Timer")
                total += readStatusField (thread, "voluntary_ctxt_switches");
        return total;
    }

    class SharedRunLoopHost : public testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            // Another build of the plug-in may be tried, e.g. one without the JUCE patches.
            const char* other = std::getenv ("OSTREL_TEST_BUNDLE");
            module = Vst3Module::load (other != nullptr ? other : OSTREL_VST3_BUNDLE, error);
            ASSERT_NE (module, nullptr) << error;
        }

        void TearDown() override
        {
            for (auto& frame : frames)
                frame->close();
            for (auto* view : views)
                view->release();
            frames.clear();
            views.clear();
            instances.clear();
            module.reset();
            display.reset();
        }

        void openDisplay()
        {
            // Without a window manager the plug-in's toolkit causes harmless X errors: a
            // tolerant host ignores them.
            display = std::make_unique<HostDisplay> (HostDisplay::Behaviour::tolerant, loop);
            ASSERT_TRUE (display->isOpen()) << "no X display (run under tests/support/run-with-xvfb.sh)";
        }

        Vst3Instance* addInstance()
        {
            std::string error;
            auto instance = Vst3Instance::create (*module, context, error);
            EXPECT_NE (instance, nullptr) << error;
            if (instance == nullptr)
                return nullptr;
            EXPECT_TRUE (instance->activate (48000.0, 512));
            instances.push_back (std::move (instance));
            return instances.back().get();
        }

        // Opens the instance's editor in a window at (x, y).
        HostFrame* openEditor (Vst3Instance& instance, int x, int y)
        {
            auto* view = instance.createEditorView();
            EXPECT_NE (view, nullptr);
            if (view == nullptr)
                return nullptr;
            views.push_back (view);

            frames.push_back (std::make_unique<HostFrame> (*display, loop, x, y));
            EXPECT_TRUE (frames.back()->open (view));
            return frames.back().get();
        }

        // The host closes the editor and deletes the instance, as Ardour does when a plug-in
        // is removed from a track.
        void removeInstance (size_t index)
        {
            frames[index]->close();
            views[index]->release();
            frames.erase (frames.begin() + (long) index);
            views.erase (views.begin() + (long) index);
            instances.erase (instances.begin() + (long) index);
        }

        // Runs the host's loop until the window shows the main screen and two captures in a
        // row are the same; returns that picture (empty on timeout).
        Pixels waitUntilSettled (const HostFrame& frame)
        {
            Pixels last;
            Pixels settled;
            loop.runUntil ([&]
            {
                auto now = frame.capture();
                if (showsMainScreen (now) && now == last)
                    settled = now;
                last = std::move (now);
                return ! settled.empty();
            }, paintTimeoutMs);
            return settled;
        }

        SharedRunLoop loop;
        std::unique_ptr<HostDisplay> display;
        HostContext context;
        std::unique_ptr<Vst3Module> module;
        std::vector<std::unique_ptr<Vst3Instance>> instances;
        std::vector<Steinberg::IPlugView*> views;
        std::vector<std::unique_ptr<HostFrame>> frames;
    };
}

TEST_F (SharedRunLoopHost, ClosingOneInstancesEditorLeavesTheOtherEditorRunning)
{
    openDisplay();
    auto* first = addInstance();
    auto* second = addInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    auto* firstFrame = openEditor (*first, 20, 20);
    ASSERT_NE (openEditor (*second, 800, 20), nullptr);
    ASSERT_NE (firstFrame, nullptr);

    const auto spindownPicture = waitUntilSettled (*firstFrame);
    ASSERT_FALSE (spindownPicture.empty()) << "the first editor never showed its main screen";

    // The host moves the first instance's mode; its editor's poll shows it.
    ASSERT_TRUE (first->setParameter ("Spin Down Mode", 1.0));
    ASSERT_TRUE (loop.runUntil ([&] { return firstFrame->capture() != spindownPicture; }, repaintTimeoutMs))
        << "the editor did not show the new mode while both editors were open";
    ASSERT_FALSE (waitUntilSettled (*firstFrame).empty());

    removeInstance (1);

    // The first editor still follows its instance: the mode goes back and so does the picture.
    ASSERT_TRUE (first->setParameter ("Spin Down Mode", 0.0));
    EXPECT_TRUE (loop.runUntil ([&] { return firstFrame->capture() == spindownPicture; }, repaintTimeoutMs))
        << "after the other instance went, the first editor stopped repainting";
    EXPECT_GT (loop.getNumEventHandlers(), 0) << "the plug-in no longer has the host's loop watch anything";
}

TEST_F (SharedRunLoopHost, AHiddenEditorLetsItsHostSleepAndCatchesUpWhenShownAgain)
{
    openDisplay();
    auto* instance = addInstance();
    ASSERT_NE (instance, nullptr);
    auto* frame = openEditor (*instance, 20, 20);
    ASSERT_NE (frame, nullptr);

    // The editor's picture in each mode.
    const auto spindownPicture = waitUntilSettled (*frame);
    ASSERT_FALSE (spindownPicture.empty());
    ASSERT_TRUE (instance->setParameter ("Spin Down Mode", 1.0));
    ASSERT_TRUE (loop.runUntil ([&] { return frame->capture() != spindownPicture; }, repaintTimeoutMs));
    const auto spinupPicture = waitUntilSettled (*frame);
    ASSERT_TRUE (instance->setParameter ("Spin Down Mode", 0.0));
    ASSERT_TRUE (loop.runUntil ([&] { return frame->capture() == spindownPicture; }, repaintTimeoutMs));

    // The host hides the window and keeps the view, as Ardour does when its plug-in window
    // is closed. Polling and painting nothing, the editor soon leaves the host's loop almost
    // idle: a few calls a second for the plug-in's slow housekeeping, where an editor that
    // polls (or paints) every 16 ms makes thirty in half a second.
    frame->hide();
    constexpr int windowMs = 500;
    constexpr std::uint64_t mostCallsWhenQuiet = 6;
    constexpr int quietTimeoutMs = 10000;

    std::uint64_t callsInLastWindow = 0;
    const auto quiet = loop.runUntil ([&]
    {
        const auto before = loop.getNumDispatches();
        loop.runFor (windowMs);
        callsInLastWindow = loop.getNumDispatches() - before;
        return callsInLastWindow <= mostCallsWhenQuiet;
    }, quietTimeoutMs);
    EXPECT_TRUE (quiet) << "the hidden editor still had the host's loop call it " << callsInLastWindow
                        << " times in " << windowMs << " ms";

    // Moved while hidden, shown again: the editor shows the new mode.
    ASSERT_TRUE (instance->setParameter ("Spin Down Mode", 1.0));
    frame->show();
    EXPECT_TRUE (loop.runUntil ([&] { return frame->capture() == spinupPicture; }, repaintTimeoutMs))
        << "the editor shown again did not show what changed while it was hidden";
}

TEST_F (SharedRunLoopHost, ClosingTheLastEditorStartsThePluginsOwnMessageThreadAgain)
{
    openDisplay();
    auto* instance = addInstance();
    ASSERT_NE (instance, nullptr);

    auto* frame = openEditor (*instance, 20, 20);
    ASSERT_NE (frame, nullptr);
    ASSERT_FALSE (waitUntilSettled (*frame).empty());

    // While a view is open the host's loop runs the plug-in's messages; when the last view
    // closes, nothing would run them (its timers, its queued work) until the next editor
    // opened. The plug-in's own message thread starts again instead.
    const auto before = listThreads();
    frame->close();
    const auto after = listThreads();

    int started = 0;
    for (const auto& thread : after)
        if (std::find (before.begin(), before.end(), thread) == before.end())
            ++started;
    EXPECT_EQ (started, 1) << "no thread took over the plug-in's messages when its last editor closed";
}

TEST_F (SharedRunLoopHost, ThePluginsOwnMessageThreadSleepsUntilThereIsWork)
{
    // No editor: the plug-in's own thread handles its messages and timers.
    ASSERT_NE (addInstance(), nullptr);

    // A thread that polls and sleeps a millisecond goes to sleep hundreds of times in half a
    // second, however busy the machine; a thread that waits for work goes to sleep once per
    // message (the plug-in's timers post a few dozen in that time).
    constexpr int windowMs = 500;
    constexpr long long mostWaits = 150;

    const auto before = countMessageThreadWaits();
    loop.runFor (windowMs);
    const auto waits = countMessageThreadWaits() - before;

    EXPECT_LT (waits, mostWaits) << "the plug-in's message thread went to sleep " << waits << " times in "
                                 << windowMs << " ms with nothing to do";
}
