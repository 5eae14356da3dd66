// ostrel-idle-cost: what an idle instance of the plug-in costs the host it runs in.
//
// A bare VST3 host (no toolkit, so it costs next to nothing itself) loads the built bundle
// and gives its editor a window and the run loop a Linux host gives, the same loop for every
// view, as Ardour does. It measures the CPU time of its whole process (every thread, the
// plug-in's included) and of the X server in windows of a few seconds, in these situations:
// no plug-in; the plug-in loaded and active, its editor never opened; the editor open and
// idle (the pointer elsewhere); the editor hidden by the host (its window unmapped, the view
// still attached, as Ardour hides a closed plug-in window); the editor closed again. It
// prints each situation's median and its difference to the window without the plug-in, in
// percent of one core, with the process's wake-ups per second (all threads), the calls the
// host's run loop made into the plug-in per second and the requests the X server received
// per second (from every client but the measuring one). No audio is processed: this is the cost of the plug-in's threads,
// timers and window traffic at rest.
//
// Needs an X server (DISPLAY), e.g.
//     tests/support/run-with-xvfb.sh build/tools/ostrel-idle-cost
// Options: --seconds N (each window, default 10), --repeats N (windows per situation,
// default 3), --bundle PATH (another build of the plug-in).

#include "tools/barehost/HostContext.h"
#include "tools/barehost/HostDisplay.h"
#include "tools/barehost/HostFrame.h"
#include "tools/barehost/SharedRunLoop.h"
#include "tools/barehost/Vst3Instance.h"
#include "tools/barehost/Vst3Module.h"
#include "tools/barehost/XRequestCounter.h"
#include "tools/idlecost/CpuTimeMeter.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int editorLeft = 40;
    constexpr int editorTop = 40;
    constexpr int paintTimeoutMs = 20000;
    // Long enough for the plug-in's start-up second (its splash) to pass.
    constexpr int startupSettleMs = 1500;
    constexpr int settleMs = 500;
    // JUCE keeps a window's painting resources (and the timer that would paint) for 3 s
    // after its last paint.
    constexpr int paintingSettleMs = 3500;

    struct Situation
    {
        std::string name;
        std::vector<CpuTimeMeter::Shares> windows;
        std::vector<double> loopCallsPerSecond;
        std::vector<double> xRequestsPerSecond;
    };

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    double medianOf (const Situation& s, double CpuTimeMeter::Shares::* member)
    {
        std::vector<double> values;
        for (const auto& w : s.windows)
            values.push_back (w.*member);
        return median (values);
    }

    // The editor has painted its main screen: not one flat colour, and not the white splash.
    bool showsMainScreen (const HostFrame& frame)
    {
        const auto pixels = frame.capture();
        if (pixels.empty())
            return false;

        size_t white = 0, differing = 0;
        for (size_t i = 0; i < pixels.size(); i += 7)
        {
            const auto p = pixels[i];
            if (((p >> 16) & 0xff) > 235 && ((p >> 8) & 0xff) > 235 && (p & 0xff) > 235)
                ++white;
            if (p != pixels[0])
                ++differing;
        }
        const auto sampled = (pixels.size() + 6) / 7;
        return differing > 0 && white * 2 < sampled;
    }
}

int main (int argc, char** argv)
{
    int seconds = 10, repeats = 3;
    std::string bundle = OSTREL_VST3_BUNDLE;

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
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds N] [--repeats N] [--bundle PATH]\n", argv[0]);
            return 2;
        }
    }

    // Without a window manager toolkits cause harmless X errors: this host ignores them.
    SharedRunLoop loop;
    HostDisplay host (HostDisplay::Behaviour::tolerant, loop);
    Display* display = host.get();
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display (run under tests/support/run-with-xvfb.sh)\n");
        return 1;
    }

    const int xServer = CpuTimeMeter::findXServerPid (display);
    const auto root = DefaultRootWindow (display);
    XWarpPointer (display, 0, root, 0, 0, 0, 0, DisplayWidth (display, 0) - 20, DisplayHeight (display, 0) - 20);
    XSync (display, False);

    HostContext context;
    std::vector<Situation> situations;

    const auto measure = [&] (const std::string& name)
    {
        Situation s { name, {}, {}, {} };
        for (int r = 0; r < repeats; ++r)
        {
            CpuTimeMeter meter (xServer);
            XRequestCounter requests;
            const auto callsBefore = loop.getNumDispatches();
            meter.start();
            loop.runFor (seconds * 1000);
            s.windows.push_back (meter.stop());
            s.loopCallsPerSecond.push_back ((double) (loop.getNumDispatches() - callsBefore) / seconds);
            std::string breakdown;
            s.xRequestsPerSecond.push_back ((double) requests.count (&breakdown) / seconds);
            const auto& w = s.windows.back();
            std::fprintf (stderr, "  %-44s window %d: host %.3f %%, X server %.3f %%, %.0f wake-ups/s, %.0f loop calls/s, "
                                  "X requests: %s\n",
                          name.c_str(), r + 1, w.process, w.other, w.wakeUps, s.loopCallsPerSecond.back(), breakdown.c_str());
        }
        situations.push_back (s);
    };

    measure ("no plug-in");

    std::string error;
    auto module = Vst3Module::load (bundle, error);
    auto instance = module != nullptr ? Vst3Instance::create (*module, context, error) : nullptr;
    if (instance == nullptr || ! instance->activate (48000.0, 512))
    {
        std::fprintf (stderr, "cannot load the plug-in: %s\n", error.empty() ? "it did not activate" : error.c_str());
        return 1;
    }
    loop.runFor (startupSettleMs);
    measure ("loaded, editor never opened");

    auto frame = std::make_unique<HostFrame> (host, loop, editorLeft, editorTop);
    auto* view = instance->createEditorView();
    if (view == nullptr || ! frame->open (view)
        || ! loop.runUntil ([&] { return showsMainScreen (*frame); }, paintTimeoutMs))
    {
        std::fprintf (stderr, "the editor did not open and paint\n");
        return 1;
    }
    loop.runFor (paintingSettleMs);
    measure ("editor open, idle");

    frame->hide();
    loop.runFor (paintingSettleMs);
    measure ("editor hidden (window unmapped, view kept)");

    frame->show();
    if (! loop.runUntil ([&] { return showsMainScreen (*frame); }, paintTimeoutMs))
        std::fprintf (stderr, "the editor did not paint again after it was shown\n");
    frame->close();
    view->release();
    loop.runFor (settleMs);
    measure ("editor closed");

    frame.reset();
    instance.reset();
    module.reset();

    const auto baseline = medianOf (situations.front(), &CpuTimeMeter::Shares::process);
    std::printf ("\nIdle cost, percent of one core, median of %d windows of %d s (X server pid %d)\n\n",
                 repeats, seconds, xServer);
    std::printf ("%-44s %10s %12s %10s %12s %12s %12s\n", "situation", "host %", "minus none", "X server %", "wake-ups/s",
                 "loop calls/s", "X requests/s");
    for (const auto& s : situations)
    {
        const auto host = medianOf (s, &CpuTimeMeter::Shares::process);
        const auto x = medianOf (s, &CpuTimeMeter::Shares::other);
        const auto wakeUps = medianOf (s, &CpuTimeMeter::Shares::wakeUps);
        std::printf ("%-44s %10.3f %12.3f %10.3f %12.0f %12.0f %12.1f\n", s.name.c_str(), host, host - baseline, x, wakeUps,
                     median (s.loopCallsPerSecond), median (s.xRequestsPerSecond));
    }
    return 0;
}
