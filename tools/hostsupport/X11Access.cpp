// The few direct X server calls of the console hosts that open windows (HostedEditorWindow):
// the error handler, reading the screen's pixels, finding windows by their title and giving
// one the keyboard focus. Kept apart from every JUCE source: Xlib's headers define names
// (Time, KeyPress) that clash with JUCE's. Each call opens its own connection, so it works
// whatever JUCE's connections (the host's and the plug-in's) are doing.

#include "tools/hostsupport/XImagePixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // Without a window manager JUCE's window hints fail (BadAtom) by the hundred; they are
    // harmless, and Xlib's default handler would end the process on the first.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    // JUCE writes a window's title as UTF-8 into WM_NAME.
    bool hasTitle (Display* display, Window window, const char* title)
    {
        XTextProperty name {};
        if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
            return false;

        const auto length = std::strlen (title);
        const bool same = name.nitems == length && std::memcmp (name.value, title, length) == 0;
        XFree (name.value);
        return same;
    }

    void collectViewable (Display* display, Window window, const char* title, std::vector<int>& areas)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return;

        if (hasTitle (display, window, title))
        {
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
            areas.insert (areas.end(), { x, y, attributes.width, attributes.height });
        }

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
            collectViewable (display, children[i], title, areas);

        if (children != nullptr)
            XFree (children);
    }
}

void installIgnoringXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}

// Reads the area (clipped to the screen) from the X server's screen, as the user sees it,
// into opaque 0xAARRGGBB pixels row by row. Opens its own connection, so it works whatever
// JUCE's connection is doing. False when there is no display or nothing to read.
bool readXScreenArea (int& x, int& y, int& width, int& height, std::vector<std::uint32_t>& argb)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);
    XWindowAttributes screen {};
    XGetWindowAttributes (display, root, &screen);

    const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    const int right = x + width > screen.width ? screen.width : x + width;
    const int bottom = y + height > screen.height ? screen.height : y + height;
    bool ok = false;

    if (right > left && bottom > top)
    {
        if (auto* image = XGetImage (display, root, left, top, (unsigned) (right - left), (unsigned) (bottom - top),
                                     AllPlanes, ZPixmap))
        {
            x = left;
            y = top;
            width = right - left;
            height = bottom - top;
            argb = XImagePixels::toArgb (*image, width, height);

            XDestroyImage (image);
            ok = true;
        }
    }

    XCloseDisplay (display);
    return ok;
}

// The mapped windows (mapped themselves and all their ancestors) whose title is exactly
// title, as x, y, width, height in screen coordinates, four ints per window. Empty when there
// is no display or no such window.
std::vector<int> findViewableXWindows (const char* title)
{
    std::vector<int> areas;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return areas;

    collectViewable (display, DefaultRootWindow (display), title, areas);
    XCloseDisplay (display);
    return areas;
}

// Whether the top-level window that the screen shows at (x, y), the topmost child of the
// root there, has exactly this title. False when there is no display.
bool isXWindowOnTopAt (int x, int y, const char* title)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);
    int childX = 0, childY = 0;
    Window child = 0;
    const bool onTop = XTranslateCoordinates (display, root, root, x, y, &childX, &childY, &child) != 0
                    && child != 0 && hasTitle (display, child, title);
    XCloseDisplay (display);
    return onTop;
}

// Gives the keyboard focus to the innermost mapped window at (x, y) on the screen, as a
// window manager gives it on a click, and returns once the server has done so: the focus
// change then reaches the window's client before any input sent after this call. False
// when there is no display.
bool focusXWindowAt (int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);
    Window window = root;

    for (;;)
    {
        int childX = 0, childY = 0;
        Window child = 0;
        if (XTranslateCoordinates (display, root, window, x, y, &childX, &childY, &child) == 0 || child == 0)
            break;
        window = child;
    }

    XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
    return window != root;
}
