#include "tools/ardourhost/XDesktop.h"
#include "tools/hostsupport/XImagePixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fstream>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    std::vector<::Window> childrenOf (Display* display, ::Window window, ::Window* parent = nullptr)
    {
        ::Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> result;
        if (XQueryTree (display, window, &root, &up, &children, &count) != 0)
        {
            result.assign (children, children + count);
            if (parent != nullptr)
                *parent = up;
        }
        if (children != nullptr)
            XFree (children);
        return result;
    }
}

std::unique_ptr<XDesktop> XDesktop::open()
{
    // This connection asks about other programs' windows, which may go at any time.
    XSetErrorHandler (ignoreXError);
    auto* display = XOpenDisplay (nullptr);
    return display != nullptr ? std::unique_ptr<XDesktop> (new XDesktop (display)) : nullptr;
}

XDesktop::XDesktop (Display* d)
    : display (d)
{
    width = DisplayWidth (display, DefaultScreen (display));
    height = DisplayHeight (display, DefaultScreen (display));
}

XDesktop::~XDesktop()
{
    XCloseDisplay (display);
}

std::string XDesktop::getName (unsigned long window) const
{
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    const auto netName = XInternAtom (display, "_NET_WM_NAME", False);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string name;

    if (XGetWindowProperty (display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && type == utf8 && format == 8)
        name.assign (reinterpret_cast<const char*> (data), count);
    if (data != nullptr)
        XFree (data);

    if (name.empty())
    {
        char* plain = nullptr;
        if (XFetchName (display, window, &plain) != 0 && plain != nullptr)
            name = plain;
        if (plain != nullptr)
            XFree (plain);
    }
    return name;
}

bool XDesktop::isMapped (unsigned long window) const
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool XDesktop::hasKeyboardFocus (unsigned long window) const
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);

    const auto root = DefaultRootWindow (display);
    for (auto w = focus; w != 0 && w != root && w != PointerRoot;)
    {
        if (w == window)
            return true;
        ::Window parent = 0;
        childrenOf (display, w, &parent);
        w = parent;
    }
    return false;
}

std::vector<unsigned long> XDesktop::findWindows (const std::string& nameContains) const
{
    const auto root = DefaultRootWindow (display);
    const auto clientList = XInternAtom (display, "_NET_CLIENT_LIST", False);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> found;

    if (XGetWindowProperty (display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && format == 32)
    {
        const auto* windows = reinterpret_cast<const unsigned long*> (data);
        for (unsigned long i = 0; i < count; ++i)
            if (isMapped (windows[i]) && getName (windows[i]).find (nameContains) != std::string::npos)
                found.push_back (windows[i]);
    }
    if (data != nullptr)
        XFree (data);
    return found;
}

XDesktop::Area XDesktop::getArea (unsigned long window) const
{
    XWindowAttributes attributes {};
    ::Window child = 0;
    Area area;
    if (XGetWindowAttributes (display, window, &attributes) == 0
        || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &area.x, &area.y, &child) == 0)
        return {};
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

unsigned long XDesktop::findFrame (unsigned long window) const
{
    const auto root = DefaultRootWindow (display);
    for (::Window w = window;;)
    {
        ::Window parent = 0;
        childrenOf (display, w, &parent);
        if (parent == 0 || parent == root)
            return w;
        w = parent;
    }
}

XDesktop::Area XDesktop::getFrameArea (unsigned long window) const
{
    const auto frame = findFrame (window);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, frame, &attributes) == 0)
        return {};
    // A top-level window's position is that of its border's outer corner.
    return { attributes.x, attributes.y,
             attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width };
}

unsigned long XDesktop::findDescendantOfSize (unsigned long window, int childWidth, int childHeight) const
{
    unsigned long deepest = 0;
    for (auto child : childrenOf (display, window))
    {
        if (auto inside = findDescendantOfSize (child, childWidth, childHeight))
            return inside;

        XWindowAttributes attributes {};
        if (deepest == 0 && XGetWindowAttributes (display, child, &attributes) != 0
            && attributes.width == childWidth && attributes.height == childHeight)
            deepest = child;
    }
    return deepest;
}

XDesktop::Pixels XDesktop::capture (const Area& area) const
{
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0
        || area.x + area.width > width || area.y + area.height > height)
        return {};

    Pixels argb;
    if (auto* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y,
                                 (unsigned) area.width, (unsigned) area.height, AllPlanes, ZPixmap))
    {
        argb = XImagePixels::toArgb (*image, area.width, area.height);
        XDestroyImage (image);
    }
    return argb;
}

bool XDesktop::saveScreen (const std::string& path) const
{
    return savePicture (capture ({ 0, 0, width, height }), width, path);
}

bool XDesktop::savePicture (const Pixels& pixels, int pictureWidth, const std::string& path)
{
    if (pixels.empty() || pictureWidth <= 0)
        return false;

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << pictureWidth << " " << pixels.size() / (size_t) pictureWidth << "\n255\n";
    for (auto p : pixels)
    {
        const char rgb[3] = { (char) ((p >> 16) & 0xff), (char) ((p >> 8) & 0xff), (char) (p & 0xff) };
        out.write (rgb, 3);
    }
    return static_cast<bool> (out);
}

void XDesktop::moveWindow (unsigned long window, int x, int y)
{
    XMoveWindow (display, window, x, y);
    XSync (display, False);
}

void XDesktop::movePointer (int x, int y)
{
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    XSync (display, False);
}

void XDesktop::click (int x, int y)
{
    movePointer (x, y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

void XDesktop::doubleClick (int x, int y)
{
    movePointer (x, y);
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
    }
    XSync (display, False);
}

void XDesktop::pressChord (const std::vector<std::string>& keys)
{
    std::vector<unsigned int> codes;
    for (const auto& key : keys)
        codes.push_back (XKeysymToKeycode (display, XStringToKeysym (key.c_str())));

    for (auto code : codes)
        XTestFakeKeyEvent (display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent (display, *code, False, CurrentTime);
    XSync (display, False);
}
