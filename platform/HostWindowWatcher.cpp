#include "platform/HostWindowWatcher.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    // libxcb, loaded at run time as JUCE loads Xlib, so the plug-in loads where no X library
    // is installed (a host without a display never opens an editor).
    struct Xcb
    {
        decltype (&::xcb_connect) connect = nullptr;
        decltype (&::xcb_connection_has_error) hasError = nullptr;
        decltype (&::xcb_disconnect) disconnect = nullptr;
        decltype (&::xcb_get_file_descriptor) getFileDescriptor = nullptr;
        decltype (&::xcb_flush) flush = nullptr;
        decltype (&::xcb_poll_for_event) pollForEvent = nullptr;
        decltype (&::xcb_query_tree) queryTree = nullptr;
        decltype (&::xcb_query_tree_reply) queryTreeReply = nullptr;
        decltype (&::xcb_get_window_attributes) getWindowAttributes = nullptr;
        decltype (&::xcb_get_window_attributes_reply) getWindowAttributesReply = nullptr;
        decltype (&::xcb_change_window_attributes) changeWindowAttributes = nullptr;
        decltype (&::xcb_configure_window) configureWindow = nullptr;

        // Null when the library or one of its functions is missing.
        static const Xcb* get()
        {
            static const Xcb functions = load();
            return functions.isComplete() ? &functions : nullptr;
        }

    private:
        bool isComplete() const
        {
            return connect != nullptr && hasError != nullptr && disconnect != nullptr
                && getFileDescriptor != nullptr && flush != nullptr && pollForEvent != nullptr
                && queryTree != nullptr && queryTreeReply != nullptr && getWindowAttributes != nullptr
                && getWindowAttributesReply != nullptr && changeWindowAttributes != nullptr
                && configureWindow != nullptr;
        }

        template <typename Function>
        static void bind (void* library, Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (::dlsym (library, name));
        }

        static Xcb load()
        {
            Xcb x;
            void* library = ::dlopen ("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                library = ::dlopen ("libxcb.so", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return x;

            // Kept loaded for the life of the process, as JUCE keeps Xlib.
            bind (library, x.connect, "xcb_connect");
            bind (library, x.hasError, "xcb_connection_has_error");
            bind (library, x.disconnect, "xcb_disconnect");
            bind (library, x.getFileDescriptor, "xcb_get_file_descriptor");
            bind (library, x.flush, "xcb_flush");
            bind (library, x.pollForEvent, "xcb_poll_for_event");
            bind (library, x.queryTree, "xcb_query_tree");
            bind (library, x.queryTreeReply, "xcb_query_tree_reply");
            bind (library, x.getWindowAttributes, "xcb_get_window_attributes");
            bind (library, x.getWindowAttributesReply, "xcb_get_window_attributes_reply");
            bind (library, x.changeWindowAttributes, "xcb_change_window_attributes");
            bind (library, x.configureWindow, "xcb_configure_window");
            return x;
        }
    };

    // XCB hands out replies, errors and events in memory that the caller frees.
    template <typename Reply>
    struct Freed
    {
        explicit Freed (Reply* r) : reply (r) {}
        ~Freed() { std::free (reply); }
        Reply* operator->() const noexcept { return reply; }
        explicit operator bool() const noexcept { return reply != nullptr; }

        Reply* reply;

        Freed (const Freed&) = delete;
        Freed& operator= (const Freed&) = delete;
    };
}

// The watcher's own X connection: the structure events of the watched window and of every
// window above it. Every request that can fail is either asked with its reply, so that its
// error comes back here, or sent without one, so that its error arrives as an event that
// readEvents drops.
class HostWindowWatcher::Connection
{
public:
    Connection (HostWindowWatcher& ownerToTell, const Xcb& functions, xcb_connection_t* connection)
        : owner (ownerToTell), x (functions), xcb (connection), fd (x.getFileDescriptor (xcb))
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { readEvents(); });
    }

    ~Connection()
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        // Closing the connection also drops every event selection it made.
        x.disconnect (xcb);
    }

    void watch (xcb_window_t windowToWatch)
    {
        if (windowToWatch == window)
            return;

        window = windowToWatch;
        selectChain();
        owner.setShown (isViewable());
        readEvents();
    }

    void raise (xcb_window_t other)
    {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        x.configureWindow (xcb, other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        x.flush (xcb);
    }

private:
    void selectEvents (xcb_window_t w, std::uint32_t mask)
    {
        x.changeWindowAttributes (xcb, w, XCB_CW_EVENT_MASK, &mask);
    }

    // Asks for the structure events (map, unmap, reparent, destroy) of the window and of
    // each window above it, and stops those of windows no longer above it (a window that is
    // gone answers with an error, which is dropped).
    void selectChain()
    {
        std::vector<xcb_window_t> chain;

        for (auto w = window; w != XCB_WINDOW_NONE;)
        {
            Freed<xcb_generic_error_t> error (nullptr);
            Freed<xcb_query_tree_reply_t> tree (x.queryTreeReply (xcb, x.queryTree (xcb, w), &error.reply));
            if (! tree)
                break;

            chain.push_back (w);
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
                break;
            w = tree->parent;
        }

        for (auto w : watched)
            if (std::find (chain.begin(), chain.end(), w) == chain.end())
                selectEvents (w, XCB_EVENT_MASK_NO_EVENT);

        for (auto w : chain)
            selectEvents (w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);

        watched = std::move (chain);
        x.flush (xcb);
    }

    // Viewable: the window and everything above it mapped. A window that is gone counts
    // as shown (its editor is going too).
    bool isViewable() const
    {
        if (window == XCB_WINDOW_NONE)
            return true;

        Freed<xcb_generic_error_t> error (nullptr);
        Freed<xcb_get_window_attributes_reply_t> attributes (
            x.getWindowAttributesReply (xcb, x.getWindowAttributes (xcb, window), &error.reply));
        return ! attributes || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    void readEvents()
    {
        // The round trips made here may leave further events queued inside XCB without the
        // socket showing them, so read until nothing is left.
        for (;;)
        {
            bool chainChanged = false, mappingChanged = false;

            while (auto* next = x.pollForEvent (xcb))
            {
                Freed<xcb_generic_event_t> event (next);

                switch (event->response_type & 0x7f)
                {
                    case XCB_MAP_NOTIFY:
                    case XCB_UNMAP_NOTIFY:      mappingChanged = true; break;
                    case XCB_REPARENT_NOTIFY:
                    case XCB_DESTROY_NOTIFY:    chainChanged = true; break;
                    default:                    break;  // errors of requests sent without a reply
                }
            }

            if (! chainChanged && ! mappingChanged)
                return;

            if (chainChanged)
                selectChain();
            owner.setShown (isViewable());
        }
    }

    HostWindowWatcher& owner;
    const Xcb& x;
    xcb_connection_t* xcb;
    int fd;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> watched;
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
        const auto* x = Xcb::get();
        if (x == nullptr)
            return;

        auto* xcb = x->connect (nullptr, nullptr);
        if (x->hasError (xcb) != 0)
        {
            // A failed connection is still an object to free.
            x->disconnect (xcb);
            return;
        }
        connection = std::make_unique<Connection> (*this, *x, xcb);
    }

    connection->watch ((xcb_window_t) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}

void HostWindowWatcher::raise (void* nativeWindow)
{
    if (connection != nullptr && nativeWindow != nullptr)
        connection->raise ((xcb_window_t) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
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
