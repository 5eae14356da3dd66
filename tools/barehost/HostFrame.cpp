#include "tools/barehost/HostFrame.h"
#include "tools/barehost/HostDisplay.h"
#include "tools/hostsupport/XImagePixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Steinberg;

HostFrame::HostFrame (HostDisplay& hostDisplay, SharedRunLoop& loop, int left, int top)
    : host (hostDisplay), runLoop (loop), x (left), y (top)
{
    auto* display = host.get();
    const auto root = DefaultRootWindow (display);
    const auto black = BlackPixel (display, DefaultScreen (display));
    topLevel = XCreateSimpleWindow (display, root, x, y, (unsigned) width, (unsigned) height, 0, black, black);
    container = XCreateSimpleWindow (display, topLevel, 0, 0, (unsigned) width, (unsigned) height, 0, black, black);

    // A window manager places a window where its program asks only when asked to.
    XSizeHints hints {};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints (display, topLevel, &hints);
    XStoreName (display, topLevel, "Bare host plug-in window");

    // GTK's plug-in socket takes the keys that reach it.
    if (host.getBehaviour() == HostDisplay::Behaviour::gtk)
        XSelectInput (display, container, KeyPressMask | KeyReleaseMask);

    XMapWindow (display, container);
    XSync (display, False);
    host.addFrame (*this);
}

HostFrame::~HostFrame()
{
    host.removeFrame (*this);
    close();
    XDestroyWindow (host.get(), topLevel);
    XSync (host.get(), False);
}

bool HostFrame::open (IPlugView* viewToOpen)
{
    if (viewToOpen == nullptr || view != nullptr
        || viewToOpen->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;

    view = viewToOpen;
    view->setFrame (this);

    ViewRect size {};
    if (view->getSize (&size) == kResultOk)
        setSize (size.getWidth(), size.getHeight());

    show();

    if (view->attached (reinterpret_cast<void*> (container), kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->setFrame (nullptr);
        view = nullptr;
        return false;
    }
    return true;
}

void HostFrame::close()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame (nullptr);
    view = nullptr;
}

void HostFrame::show()
{
    XMapWindow (host.get(), topLevel);
    XSync (host.get(), False);
}

void HostFrame::hide()
{
    // A window manager gives a hidden window up (ICCCM withdrawal): it destroys the frame it
    // had put around it.
    XWithdrawWindow (host.get(), topLevel, DefaultScreen (host.get()));
    XSync (host.get(), False);
}

void HostFrame::setSize (int newWidth, int newHeight)
{
    width = newWidth > 0 ? newWidth : 1;
    height = newHeight > 0 ? newHeight : 1;
    XResizeWindow (host.get(), topLevel, (unsigned) width, (unsigned) height);
    XResizeWindow (host.get(), container, (unsigned) width, (unsigned) height);
    XSync (host.get(), False);
}

tresult PLUGIN_API HostFrame::resizeView (IPlugView* requester, ViewRect* newSize)
{
    if (requester == nullptr || requester != view || newSize == nullptr)
        return kInvalidArgument;

    setSize (newSize->getWidth(), newSize->getHeight());

    // A host confirms a size the view asked for; not again from inside that confirmation.
    if (! inOnSize)
    {
        inOnSize = true;
        ViewRect confirmed (0, 0, width, height);
        view->onSize (&confirmed);
        inOnSize = false;
    }
    return kResultTrue;
}

bool HostFrame::screenPosition (int& screenX, int& screenY) const
{
    ::Window child = 0;
    return XTranslateCoordinates (host.get(), container, DefaultRootWindow (host.get()), 0, 0,
                                  &screenX, &screenY, &child) != 0;
}

int HostFrame::getScreenX() const
{
    int sx = x, sy = y;
    screenPosition (sx, sy);
    return sx;
}

int HostFrame::getScreenY() const
{
    int sx = x, sy = y;
    screenPosition (sx, sy);
    return sy;
}

bool HostFrame::isFramedByWindowManager() const
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree (host.get(), topLevel, &root, &parent, &children, &numChildren) == 0)
        return false;
    if (children != nullptr)
        XFree (children);
    return parent != root;
}

std::vector<std::uint32_t> HostFrame::capture() const
{
    std::vector<std::uint32_t> argb;
    auto* display = host.get();
    const auto root = DefaultRootWindow (display);
    XWindowAttributes screen {};
    XGetWindowAttributes (display, root, &screen);

    int left = 0, top = 0;
    if (! screenPosition (left, top)
        || left < 0 || top < 0 || left + width > screen.width || top + height > screen.height)
        return argb;

    if (auto* image = XGetImage (display, root, left, top, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        argb = XImagePixels::toArgb (*image, width, height);
        XDestroyImage (image);
    }
    return argb;
}

bool HostFrame::handleHostEvent (const XEvent& event)
{
    if (event.xany.window != container && event.xany.window != topLevel)
        return false;

    if (event.type == KeyPress || event.type == KeyRelease)
    {
        receivedKeys.push_back ({ event.type, event.xkey.keycode, event.xkey.state, event.xkey.send_event != 0 });
        passKeyToView (event);
    }
    return true;
}

void HostFrame::passKeyToView (const XEvent& event)
{
    auto* display = host.get();

    // The plug-in's window: the container's child, as GTK's socket knows its plug.
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    ::Window plug = 0;
    {
        HostDisplay::ErrorTrap trap (host);
        if (XQueryTree (display, container, &root, &parent, &children, &numChildren) != 0 && numChildren > 0)
            plug = children[numChildren - 1];
        if (children != nullptr)
            XFree (children);
    }
    if (plug == 0)
        return;

    // What GTK's socket sends: the key, its time and modifiers, and nothing of where it was.
    XEvent key {};
    key.xkey.type = event.type;
    key.xkey.display = display;
    key.xkey.window = plug;
    key.xkey.root = root;
    key.xkey.subwindow = None;
    key.xkey.time = event.xkey.time;
    key.xkey.state = event.xkey.state;
    key.xkey.keycode = event.xkey.keycode;
    key.xkey.same_screen = True;

    HostDisplay::ErrorTrap trap (host);
    XSendEvent (display, plug, False, NoEventMask, &key);
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
    {
        addRef();
        *obj = static_cast<IPlugFrame*> (this);
        return kResultTrue;
    }

    // Every frame hands out the same loop.
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop_iid))
        return runLoop.queryInterface (iid, obj);

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostFrame::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API HostFrame::release()
{
    return refCount > 1 ? --refCount : refCount;
}
