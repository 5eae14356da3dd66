// The few direct X server calls of the console hosts that open windows (HostedEditorWindow):
// the error handler and reading the screen's pixels. Kept apart from every JUCE source:
// Xlib's headers define names (Time, KeyPress) that clash with JUCE's.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace
{
    // Without a window manager JUCE's window hints fail (BadAtom) by the hundred; they are
    // harmless, and Xlib's default handler would end the process on the first.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    int shiftOf (unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        const auto value = (pixel & mask) >> shiftOf (mask);
        const auto maximum = mask >> shiftOf (mask);
        return maximum > 0 ? (std::uint32_t) (value * 255 / maximum) : 0;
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
            argb.resize ((size_t) width * (size_t) height);

            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                {
                    const auto p = XGetPixel (image, column, row);
                    argb[(size_t) row * (size_t) width + (size_t) column]
                        = 0xff000000u | (channel (p, image->red_mask) << 16)
                          | (channel (p, image->green_mask) << 8) | channel (p, image->blue_mask);
                }

            XDestroyImage (image);
            ok = true;
        }
    }

    XCloseDisplay (display);
    return ok;
}
