#include "support/SyntheticXEvents.h"

#include <X11/Xlib.h>

bool sendLeftClickToWindow (unsigned long window, int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XEvent event {};
    auto& button = event.xbutton;
    button.display = display;
    button.window = (Window) window;
    button.root = DefaultRootWindow (display);
    button.x = x;
    button.y = y;
    button.same_screen = True;
    button.button = Button1;

    button.type = ButtonPress;
    XSendEvent (display, (Window) window, False, 0, &event);
    button.type = ButtonRelease;
    button.state = Button1Mask;
    XSendEvent (display, (Window) window, False, 0, &event);

    // The server has handled both requests (and queued the events for the window's client)
    // once this connection's round trip returns.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
