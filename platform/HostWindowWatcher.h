#pragma once

// Tells whether a window of ours is really on the screen, and when that changes. On Linux an
// X window shows only while it and every window above it up to the root are mapped, and a
// host hides a plug-in's editor by unmapping one of its own windows above it: Ardour unmaps
// its plug-in window when the user closes it and keeps the plug-in's view attached, so
// nothing in the plug-in's own windows changes. The watcher asks the X server for the
// structure events of each of those windows on an X connection of its own, whose socket
// JUCE's event loop watches beside its other descriptors: nothing is polled, and nothing
// happens while nothing changes. Without an X server (or on another system) every window
// counts as shown.
//
// Those windows are the host's (and its window manager's), and any of them may be destroyed
// while we ask about it: a window manager destroys its frame around the host's window when
// the host hides it. The connection is XCB's, not Xlib's: an X error comes back with the
// request that caused it and never reaches Xlib's error handler, which is one per process
// and in a GTK host is GDK's, which ends the host. A window that is gone is simply no longer
// watched.
//
// Message thread only; the callback runs on the message thread, from JUCE's event loop.

#include <functional>
#include <memory>

class HostWindowWatcher
{
public:
    explicit HostWindowWatcher (std::function<void (bool shown)> onShownChanged);
    ~HostWindowWatcher();

    // Watches this native window (an X window id), or nothing when null. Watching a window
    // tells the callback at once when the window is not shown.
    void watch (void* nativeWindow);

    // Raises a top-level window of ours (a dialog) over the other windows, on this
    // watcher's connection (nothing before the first watch). Where a window manager runs, it
    // decides, as for any client's raise; without one (a bare X server) only this raises a
    // window: JUCE's toFront asks a window manager only.
    void raise (void* nativeWindow);

    // True unless the watched window is known not to be on the screen.
    bool isShown() const noexcept { return shown; }

private:
    class Connection;

    void setShown (bool isNowShown);

    std::function<void (bool)> onShownChanged;
    std::unique_ptr<Connection> connection;
    bool shown = true;

    HostWindowWatcher (const HostWindowWatcher&) = delete;
    HostWindowWatcher& operator= (const HostWindowWatcher&) = delete;
};
