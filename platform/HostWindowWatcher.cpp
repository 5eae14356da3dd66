#include "platform/HostWindowWatcher.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace
{
    // Xlib, loaded the way JUCE loads it, so the plug-in loads where no X library is
    // installed (a host without a display never opens an editor).
    struct Xlib
    {
        decltype (&::XOpenDisplay) openDisplay = nullptr;
        decltype (&::XCloseDisplay) closeDisplay = nullptr;
        decltype (&::XSelectInput) selectInput = nullptr;
        decltype (&::XQueryTree) queryTree = nullptr;
        decltype (&::XFree) free = nullptr;
        decltype (&::XGetWindowAttributes) getWindowAttributes = nullptr;
        decltype (&::XPending) pending = nullptr;
        decltype (&::XNextEvent) nextEvent = nullptr;
        decltype (&::XFlush) flush = nullptr;
        decltype (&::XRaiseWindow) raiseWindow = nullptr;

        // Null when the library or one of its functions is missing.
        static const Xlib* get()
        {
            static const Xlib functions = load();
            return functions.isComplete() ? &functions : nullptr;
        }

    private:
        bool isComplete() const
        {
            return openDisplay != nullptr && closeDisplay != nullptr && selectInput != nullptr
                && queryTree != nullptr && free != nullptr && getWindowAttributes != nullptr
                && pending != nullptr && nextEvent != nullptr && flush != nullptr && raiseWindow != nullptr;
        }

        template <typename Function>
        static void bind (void* library, Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (::dlsym (library, name));
        }

        static Xlib load()
        {
            Xlib x;
            void* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                library = ::dlopen ("libX11.so", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return x;

            // Kept loaded for the life of the process, as JUCE keeps it.
            bind (library, x.openDisplay, "XOpenDisplay");
            bind (library, x.closeDisplay, "XCloseDisplay");
            bind (library, x.selectInput, "XSelectInput");
            bind (library, x.queryTree, "XQueryTree");
            bind (library, x.free, "XFree");
            bind (library, x.getWindowAttributes, "XGetWindowAttributes");
            bind (library, x.pending, "XPending");
            bind (library, x.nextEvent, "XNextEvent");
            bind (library, x.flush, "XFlush");
            bind (library, x.raiseWindow, "XRaiseWindow");
            return x;
        }
    };
}

// The watcher's own X connection: the structure events of the watched window and of every
// window above it.
class HostWindowWatcher::Connection
{
public:
    Connection (HostWindowWatcher& ownerToTell, const Xlib& functions, Display* connection)
        : owner (ownerToTell), x (functions), display (connection)
    {
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
    }

    ~Connection()
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        // Closing the connection also drops every event selection it made.
        x.closeDisplay (display);
    }

    void watch (::Window windowToWatch)
    {
        if (windowToWatch == window)
            return;

        window = windowToWatch;
        selectChain();
        owner.setShown (isViewable());
        readEvents();
    }

    void raise (::Window other)
    {
        x.raiseWindow (display, other);
        x.flush (display);
    }

private:
    // Asks for the structure events (map, unmap, reparent, destroy) of the window and of
    // each window above it, and stops those of windows no longer above it.
    void selectChain()
    {
        std::vector<::Window> chain;

        for (auto w = window; w != 0;)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int numChildren = 0;
            if (x.queryTree (display, w, &root, &parent, &children, &numChildren) == 0)
                break;
            if (children != nullptr)
                x.free (children);

            chain.push_back (w);
            if (parent == root)
                break;
            w = parent;
        }

        for (auto w : watched)
            if (std::find (chain.begin(), chain.end(), w) == chain.end())
                x.selectInput (display, w, NoEventMask);

        for (auto w : chain)
            x.selectInput (display, w, StructureNotifyMask);

        watched = std::move (chain);
        x.flush (display);
    }

    // Viewable: the window and everything above it mapped. A window that is gone counts
    // as shown (its editor is going too).
    bool isViewable() const
    {
        XWindowAttributes attributes {};
        if (window == 0 || x.getWindowAttributes (display, window, &attributes) == 0)
            return true;
        return attributes.map_state == IsViewable;
    }

    void readEvents()
    {
        // The round trips made here may leave further events queued inside Xlib without the
        // socket showing them, so read until nothing is pending.
        while (x.pending (display) > 0)
        {
            bool chainChanged = false, mappingChanged = false;

            while (x.pending (display) > 0)
            {
                XEvent event;
                x.nextEvent (display, &event);

                if (event.type == MapNotify || event.type == UnmapNotify)
                    mappingChanged = true;
                else if (event.type == ReparentNotify || event.type == DestroyNotify)
                    chainChanged = true;
            }

            if (chainChanged)
                selectChain();
            if (chainChanged || mappingChanged)
                owner.setShown (isViewable());
        }
    }

    HostWindowWatcher& owner;
    const Xlib& x;
    Display* display;
    ::Window window = 0;
    std::vector<::Window> watched;
};

HostWindowWatcher::HostWindowWatcher (std::function<void (bool)> callback)
    : onShownChanged (std::move (callback))
{
}

HostWindowWatcher::~HostWindowWatcher() = default;

void HostWindowWatcher::watch (void* nativeWindow)
{
    if (nativeWindow == nullptr)
    {
        connection.reset();
        setShown (true);
        return;
    }

    if (connection == nullptr)
    {
        const auto* x = Xlib::get();
        Display* display = x != nullptr ? x->openDisplay (nullptr) : nullptr;
        if (display == nullptr)
            return;
        connection = std::make_unique<Connection> (*this, *x, display);
    }

    connection->watch ((::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}

void HostWindowWatcher::raise (void* nativeWindow)
{
    if (connection != nullptr && nativeWindow != nullptr)
        connection->raise ((::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}

#else

// Elsewhere every window counts as shown.
class HostWindowWatcher::Connection {};

void HostWindowWatcher::raise (void*) {}

HostWindowWatcher::HostWindowWatcher (std::function<void (bool)> callback)
    : onShownChanged (std::move (callback))
{
}

HostWindowWatcher::~HostWindowWatcher() = default;

void HostWindowWatcher::watch (void*) {}

#endif

void HostWindowWatcher::setShown (bool isNowShown)
{
    if (shown == isNowShown)
        return;

    shown = isNowShown;
    if (onShownChanged != nullptr)
        onShownChanged (shown);
}
