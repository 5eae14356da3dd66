// ostrel-ardour-idle-cost: what the plug-in costs Ardour 7 at rest.
//
// Ardour's GUI on a virtual desktop with a window manager, the dummy audio backend, its
// mixer shown, the transport stopped, the pointer away from every plug-in window. It measures
// the CPU time of Ardour's whole process (every thread) in windows of a few seconds, in these
// situations: a session without the plug-in; a session with one instance, its editor never
// opened; the editor open and idle; the editor closed again (Ardour only hides the window and
// keeps the view). It prints each situation's median in percent of one core and its
// difference to the session without the plug-in.
//
//     tests/support/run-with-xvfb.sh --window-manager build/tools/ostrel-ardour-idle-cost
//
// Options: --seconds N (each window, default 10), --repeats N (windows per situation,
// default 3), --bundle PATH (another build of the plug-in), --scratch PATH (the folder for
// Ardour's home and sessions, emptied first; default ./ardour-idle-cost).

#include "tools/ardourhost/ArdourSession.h"
#include "tools/ardourhost/ArdourWindows.h"
#include "tools/ardourhost/XDesktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int startTimeoutMs = 180000;
    constexpr int windowTimeoutMs = 20000;
    // Long enough for an instance's start-up second and for JUCE to let go of a window's
    // painting resources (3 s after its last paint).
    constexpr int settleMs = 4000;
    const char* const pluginWindowTitlePart = "Ostrel Spindown (by Quorin DSP)";
    constexpr int viewWidth = 742, viewHeight = 446;

    struct Situation
    {
        std::string name;
        std::vector<double> shares;   // percent of one core, per window
    };

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    bool waitUntil (ArdourSession& session, const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (Clock::now() >= deadline || ! session.isRunning())
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }

    class Measurement
    {
    public:
        Measurement (XDesktop& d, std::string bundlePath, std::string scratchFolder, int secondsPerWindow, int windows)
            : desktop (d), bundle (std::move (bundlePath)), scratch (std::move (scratchFolder)),
              seconds (secondsPerWindow), repeats (windows)
        {
        }

        // One Ardour on a session with this many instances; the callback measures in it.
        bool runSession (int instances, const std::function<bool (ArdourSession&, ArdourWindows&)>& measureIn)
        {
            std::string error;
            ArdourSession::Options options;
            options.scratchFolder = scratch;
            options.bundle = bundle;
            options.instances = instances;
            auto session = ArdourSession::prepare (options, error);
            if (session == nullptr || ! session->start (error))
            {
                std::fprintf (stderr, "%s\n", error.c_str());
                return false;
            }

            ArdourWindows windows (desktop, session->getMainWindowTitle(), pluginWindowTitlePart);
            const bool ready = waitUntil (*session, [&] { return windows.findMainWindow() != 0; }, startTimeoutMs)
                            && waitUntil (*session, [&] { return session->queryTransportSpeed (500).has_value(); }, startTimeoutMs);
            if (! ready || ! showMixer (*session, windows, (size_t) instances))
            {
                std::fprintf (stderr, "Ardour did not come up with its mixer:\n%s\n", session->getLogTail (3000).c_str());
                return false;
            }
            return measureIn (*session, windows);
        }

        bool showMixer (ArdourSession& session, ArdourWindows& windows, size_t entries)
        {
            const auto main = windows.findMainWindow();
            const auto title = windows.findTitleBar (main);
            desktop.click (title.x, title.y);
            if (! waitUntil (session, [&] { return desktop.hasKeyboardFocus (main); }, windowTimeoutMs))
                return false;
            desktop.pressChord ({ "Alt_L", "m" });
            // The mixer shows a blue fader entry in every strip: wait for the expected plug-in
            // entries, or (without the plug-in) for the page to have changed once.
            if (entries > 0)
                return waitUntil (session, [&] { return windows.findPluginEntries().size() == entries; }, windowTimeoutMs);
            std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));
            return true;
        }

        void rest (ArdourSession& session)
        {
            // The pointer on an empty spot of the screen, nothing under it to hover.
            desktop.movePointer (desktop.getWidth() - 5, desktop.getHeight() - 5);
            waitUntil (session, [] { return false; }, settleMs);
        }

        void measure (ArdourSession& session, const std::string& name)
        {
            Situation s { name, {} };
            for (int r = 0; r < repeats; ++r)
            {
                const auto before = session.getCpuSeconds();
                const auto start = Clock::now();
                std::this_thread::sleep_for (std::chrono::seconds (seconds));
                const auto wall = std::chrono::duration<double> (Clock::now() - start).count();
                s.shares.push_back (100.0 * (session.getCpuSeconds() - before) / wall);
                std::fprintf (stderr, "  %-40s window %d: %.2f %%\n", name.c_str(), r + 1, s.shares.back());
            }
            situations.push_back (s);
        }

        void print() const
        {
            if (situations.empty())
                return;
            const auto baseline = median (situations.front().shares);
            std::printf ("\nArdour's CPU at rest, percent of one core, median of %d windows of %d s\n\n", repeats, seconds);
            std::printf ("%-44s %10s %12s\n", "situation", "Ardour %", "minus none");
            for (const auto& s : situations)
                std::printf ("%-44s %10.2f %+12.2f\n", s.name.c_str(), median (s.shares), median (s.shares) - baseline);
        }

        XDesktop& desktop;
        std::string bundle, scratch;
        int seconds, repeats;
        std::vector<Situation> situations;
    };
}

int main (int argc, char** argv)
{
    int seconds = 10, repeats = 3;
    std::string bundle = OSTREL_VST3_BUNDLE, scratch = "ardour-idle-cost";

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            seconds = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--repeats" && hasValue)
            repeats = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--bundle" && hasValue)
            bundle = argv[++i];
        else if (arg == "--scratch" && hasValue)
            scratch = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds N] [--repeats N] [--bundle PATH] [--scratch PATH]\n", argv[0]);
            return 2;
        }
    }

    auto desktop = XDesktop::open();
    if (desktop == nullptr)
    {
        std::fprintf (stderr, "no X display (run under tests/support/run-with-xvfb.sh --window-manager)\n");
        return 1;
    }

    Measurement m (*desktop, bundle, scratch, seconds, repeats);

    const bool measured =
        m.runSession (0, [&] (ArdourSession& session, ArdourWindows&)
        {
            m.rest (session);
            m.measure (session, "no plug-in");
            return true;
        })
        && m.runSession (1, [&] (ArdourSession& session, ArdourWindows& windows)
        {
            m.rest (session);
            m.measure (session, "loaded, editor never opened");

            const auto entry = windows.findPluginEntries().front();
            m.desktop.doubleClick (entry.x, entry.y);
            if (! waitUntil (session, [&] { return windows.findPluginView (viewWidth, viewHeight).width == viewWidth; },
                             windowTimeoutMs))
                return false;
            m.rest (session);
            m.measure (session, "editor open, idle");

            const auto close = windows.findCloseButton (windows.findPluginWindow());
            m.desktop.click (close.x, close.y);
            if (! waitUntil (session, [&] { return windows.findPluginWindow() == 0; }, windowTimeoutMs))
                return false;
            m.rest (session);
            m.measure (session, "editor closed after it was open");
            return true;
        });

    m.print();
    return measured ? 0 : 1;
}
