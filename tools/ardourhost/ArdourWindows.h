#pragma once

// What a user of Ardour 7 sees of it on the desktop, found at run time from window names,
// window geometry and colours, never from fixed positions: the session's main window, the
// plug-in entries in its mixer strip (the mixer shown in the main window), a plug-in's
// window with the plug-in's own view inside it, and the title-bar close button that the
// window manager drew above a window.
//
// One thread (the test's).

#include "tools/ardourhost/XDesktop.h"

#include <string>
#include <vector>

class ArdourWindows
{
public:
    struct Point
    {
        int x = 0, y = 0;
    };

    ArdourWindows (XDesktop& desktop, std::string mainWindowTitle, std::string pluginWindowTitlePart);

    // 0 when the window is not on the screen.
    unsigned long findMainWindow() const;
    unsigned long findPluginWindow() const;

    // The centres of the plug-in entries in the main window's mixer strips, top to bottom
    // (Ardour draws a plug-in before the fader as a dark red bar with the plug-in's name).
    std::vector<Point> findPluginEntries() const;
    // Whether that entry is selected (Ardour frames a selected entry in bright red).
    bool isPluginEntrySelected (Point entry) const;

    // The plug-in's own view (an embedded window of that size) inside the plug-in window;
    // empty when there is none.
    XDesktop::Area findPluginView (int viewWidth, int viewHeight) const;

    // The centre of the close button at the right end of the window manager's title bar
    // above the window.
    Point findCloseButton (unsigned long window) const;
    // A place on the title bar that is no button (a click there only gives the window the
    // keyboard).
    Point findTitleBar (unsigned long window) const;

private:
    XDesktop& desktop;
    std::string mainTitle, pluginTitlePart;
};
