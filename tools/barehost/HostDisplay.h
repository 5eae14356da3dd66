#pragma once

// The bare host's own X connection, and how the host takes X errors and keys, in one of two
// behaviours:
//  - tolerant: X errors are ignored, as a forgiving host does (without a window manager a
//    plug-in's toolkit causes harmless ones), and the host selects no keys on its windows;
//  - gtk: as a GTK host such as Ardour. GDK installs Xlib's error handler (one per process)
//    and it ends the program, with a report, on any X error that GDK did not trap, whichever
//    connection of the process it came from: the plug-in's included. And a key that reaches
//    the host's window around a plug-in's view is handed to the plug-in's window inside it
//    as a synthetic event (send_event set, no position), as GTK's plug-in socket does with
//    the keys the host's window passes to it.
// The host's run loop reads this connection's events (the loop serves it beside the
// plug-in's descriptors); the frames made on it get the events of their windows.
//
// Host main thread only. One per process: the error handler is the process's.

#include <vector>

class HostFrame;
class SharedRunLoop;
struct _XDisplay;

class HostDisplay
{
public:
    enum class Behaviour
    {
        tolerant,
        gtk
    };

    // Opens the display named by DISPLAY; isOpen() says whether that worked.
    HostDisplay (Behaviour behaviour, SharedRunLoop& loop);
    ~HostDisplay();

    bool isOpen() const noexcept { return display != nullptr; }
    _XDisplay* get() const noexcept { return display; }
    Behaviour getBehaviour() const noexcept { return behaviour; }

    // Frames register the windows whose events they take.
    void addFrame (HostFrame& frame);
    void removeFrame (HostFrame& frame);

    // GDK's error trap, for the host's own requests that may fail (a window that another
    // client may have destroyed): while one exists, X errors are counted, not fatal.
    class ErrorTrap
    {
    public:
        explicit ErrorTrap (HostDisplay& display);
        ~ErrorTrap();

    private:
        HostDisplay& owner;

        ErrorTrap (const ErrorTrap&) = delete;
        ErrorTrap& operator= (const ErrorTrap&) = delete;
    };

private:
    void readEvents();

    Behaviour behaviour;
    SharedRunLoop& loop;
    _XDisplay* display = nullptr;
    std::vector<HostFrame*> frames;

    HostDisplay (const HostDisplay&) = delete;
    HostDisplay& operator= (const HostDisplay&) = delete;
};
