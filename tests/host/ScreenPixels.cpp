#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::int64_t readScreenPixel (int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;

    std::int64_t result = -1;
    if (XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap))
    {
        result = (std::int64_t) (XGetPixel (image, 0, 0) & 0xffffff);
        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return result;
}
