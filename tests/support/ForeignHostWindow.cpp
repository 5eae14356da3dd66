#include "support/ForeignHostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

ForeignHostWindow::ForeignHostWindow (int x, int y, int width, int height)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto root = DefaultRootWindow (display);
    const auto black = BlackPixel (display, DefaultScreen (display));
    topLevel = XCreateSimpleWindow (display, root, x, y, (unsigned) width, (unsigned) height, 0, black, black);
    container = XCreateSimpleWindow (display, topLevel, 0, 0, (unsigned) width, (unsigned) height, 0, black, black);
    XMapWindow (display, container);
    XMapWindow (display, topLevel);
    XSync (display, False);
}

ForeignHostWindow::~ForeignHostWindow()
{
    if (display == nullptr)
        return;

    if (heldKeycode != 0)
        XTestFakeKeyEvent (display, heldKeycode, False, 0);
    XDestroyWindow (display, topLevel);
    XCloseDisplay (display);
}

void ForeignHostWindow::hide()
{
    XUnmapWindow (display, topLevel);
    XSync (display, False);
}

void ForeignHostWindow::show()
{
    XMapWindow (display, topLevel);
    XSync (display, False);
}

void ForeignHostWindow::movePointerTo (int x, int y)
{
    XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
    XSync (display, False);
}

void ForeignHostWindow::setKeyDown (const char* keysymName, bool down)
{
    const auto keycode = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    if (keycode == 0)
        return;

    XTestFakeKeyEvent (display, keycode, down ? True : False, 0);
    heldKeycode = down ? keycode : 0;
    XSync (display, False);
}
