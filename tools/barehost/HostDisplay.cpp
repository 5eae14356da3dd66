#include "tools/barehost/HostDisplay.h"
#include "tools/barehost/HostFrame.h"
#include "tools/barehost/SharedRunLoop.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
    // The process's handler is one for all connections: so is what it knows.
    int trapDepth = 0;

    int ignoreError (Display*, XErrorEvent*)
    {
        return 0;
    }

    // What GDK's handler does with an error it did not trap: say so and end the program.
    int endOnUntrappedError (Display* display, XErrorEvent* error)
    {
        if (trapDepth > 0)
            return 0;

        char text[128] = {};
        XGetErrorText (display, error->error_code, text, (int) sizeof (text) - 1);
        std::fprintf (stderr,
                      "The host received an X error that it did not trap, and ends (as a GTK host does): "
                      "%s (serial %lu, error code %d, request code %d, minor code %d)\n",
                      text, error->serial, (int) error->error_code, (int) error->request_code,
                      (int) error->minor_code);
        std::fflush (stderr);
        std::_Exit (1);
    }
}

HostDisplay::HostDisplay (Behaviour b, SharedRunLoop& runLoop)
    : behaviour (b), loop (runLoop)
{
    // Installed before any connection exists, as a toolkit installs it at start-up.
    XSetErrorHandler (behaviour == Behaviour::gtk ? endOnUntrappedError : ignoreError);

    display = XOpenDisplay (nullptr);
    if (display != nullptr)
        loop.setHostConnection (ConnectionNumber (display), [this] { readEvents(); });
}

HostDisplay::~HostDisplay()
{
    if (display == nullptr)
        return;

    loop.setHostConnection (-1, nullptr);
    XCloseDisplay (display);
}

void HostDisplay::addFrame (HostFrame& frame)
{
    frames.push_back (&frame);
}

void HostDisplay::removeFrame (HostFrame& frame)
{
    frames.erase (std::remove (frames.begin(), frames.end(), &frame), frames.end());
}

void HostDisplay::readEvents()
{
    // Also what Xlib already read while the host waited for a reply.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        for (auto* frame : frames)
            if (frame->handleHostEvent (event))
                break;
    }
}

HostDisplay::ErrorTrap::ErrorTrap (HostDisplay& d)
    : owner (d)
{
    ++trapDepth;
}

HostDisplay::ErrorTrap::~ErrorTrap()
{
    // The errors of the requests made under the trap arrive by this round trip at the latest.
    XSync (owner.display, False);
    --trapDepth;
}
