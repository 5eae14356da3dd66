#pragma once

// The X desktop that a test shares with a program it drives (a DAW under a window manager),
// seen as a user sees it: the program's top-level windows found by their names, where they
// and the window manager's frames around them are, what the screen shows there, and real
// input through the X server (XTest: pointer moves, clicks, double-clicks, keys), which the
// program cannot tell from a user's.
//
// Its own X connection; a window may vanish between two requests about it, so the
// connection's X errors are ignored. Input returns once the X server has it, before the
// program has handled it: callers wait for the effect they need.
//
// One thread (the test's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

class XDesktop
{
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;

        bool contains (int px, int py) const noexcept
        {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };

    using Pixels = std::vector<std::uint32_t>;   // 0xAARRGGBB, row by row

    // Null when there is no X display (DISPLAY).
    static std::unique_ptr<XDesktop> open();
    ~XDesktop();

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    // The window manager's client windows whose names contain the text, mapped ones only.
    std::vector<unsigned long> findWindows (const std::string& nameContains) const;
    std::string getName (unsigned long window) const;
    bool isMapped (unsigned long window) const;
    // Whether the keyboard goes to this window or a window inside it (the window manager
    // gives it the focus some time after a click).
    bool hasKeyboardFocus (unsigned long window) const;

    // A window's area on the screen, and that of the window manager's frame around it (the
    // window's own when it has none). Empty when the window is gone.
    Area getArea (unsigned long window) const;
    Area getFrameArea (unsigned long window) const;
    // The deepest window inside this one that has exactly this size: an embedded child such
    // as a plug-in's view; 0 when there is none.
    unsigned long findDescendantOfSize (unsigned long window, int childWidth, int childHeight) const;

    // What the screen shows in the area (empty when it is not all on the screen).
    Pixels capture (const Area& area) const;
    // The whole screen, or a picture of that width, into a PPM image file, to look at when
    // a test fails.
    bool saveScreen (const std::string& path) const;
    static bool savePicture (const Pixels& pixels, int pictureWidth, const std::string& path);

    // Asks the window manager to move the window (its top-left corner) there.
    void moveWindow (unsigned long window, int x, int y);

    void movePointer (int x, int y);
    void click (int x, int y);
    void doubleClick (int x, int y);
    // Presses the keys (X key symbol names, e.g. "Control_L", "z") in order and lets them go
    // in reverse order.
    void pressChord (const std::vector<std::string>& keys);

private:
    explicit XDesktop (_XDisplay* display);

    unsigned long findFrame (unsigned long window) const;

    _XDisplay* display;
    int width = 0, height = 0;

    XDesktop (const XDesktop&) = delete;
    XDesktop& operator= (const XDesktop&) = delete;
};
