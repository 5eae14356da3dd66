#include "tools/barehost/HostFrame.h"
#include "tools/hostsupport/XImagePixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Steinberg;

HostFrame::HostFrame (_XDisplay* d, SharedRunLoop& loop, int left, int top)
    : display (d), runLoop (loop), x (left), y (top)
{
    const auto root = DefaultRootWindow (display);
    const auto black = BlackPixel (display, DefaultScreen (display));
    topLevel = XCreateSimpleWindow (display, root, x, y, (unsigned) width, (unsigned) height, 0, black, black);
    container = XCreateSimpleWindow (display, topLevel, 0, 0, (unsigned) width, (unsigned) height, 0, black, black);
    XMapWindow (display, container);
    XSync (display, False);
}

HostFrame::~HostFrame()
{
    close();
    XDestroyWindow (display, topLevel);
    XSync (display, False);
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
    XMapWindow (display, topLevel);
    XSync (display, False);
}

void HostFrame::hide()
{
    XUnmapWindow (display, topLevel);
    XSync (display, False);
}

void HostFrame::setSize (int newWidth, int newHeight)
{
    width = newWidth > 0 ? newWidth : 1;
    height = newHeight > 0 ? newHeight : 1;
    XResizeWindow (display, topLevel, (unsigned) width, (unsigned) height);
    XResizeWindow (display, container, (unsigned) width, (unsigned) height);
    XSync (display, False);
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

std::vector<std::uint32_t> HostFrame::capture() const
{
    std::vector<std::uint32_t> argb;
    const auto root = DefaultRootWindow (display);
    XWindowAttributes screen {};
    XGetWindowAttributes (display, root, &screen);

    if (x < 0 || y < 0 || x + width > screen.width || y + height > screen.height)
        return argb;

    if (auto* image = XGetImage (display, root, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        argb = XImagePixels::toArgb (*image, width, height);
        XDestroyImage (image);
    }
    return argb;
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
