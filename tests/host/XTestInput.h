#pragma once

// Real pointer and keyboard input for host tests under an X server (Xvfb): events go through
// the XTest extension into the server, which delivers them to whatever window is under the
// pointer or has the focus, exactly as a user's mouse and keyboard would. Also reads screen
// pixels, so a test can wait for a window's content to appear.
//
// Message thread of the test host. Each call only queues requests to the server and flushes
// them; nothing here waits, so the caller keeps pumping its own message loop.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Xlib's macros clash with JUCE names used after this header.
#undef KeyPress
#undef Time
#undef None
#undef Status
#undef Bool

class XTestInput
{
public:
    XTestInput() : display (XOpenDisplay (nullptr)) {}
    ~XTestInput()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isAvailable() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    void moveTo (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, 0);
        XFlush (display);
    }

    void pressButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? 1 : 0, 0);
        XFlush (display);
    }

    // A key with modifiers held, e.g. control + "z".
    void pressKeyWithModifiers (KeySym key, std::initializer_list<KeySym> modifiers)
    {
        for (auto m : modifiers)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, m), 1, 0);
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, 1, 0);
        XTestFakeKeyEvent (display, code, 0, 0);
        for (auto m : modifiers)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, m), 0, 0);
        XFlush (display);
    }

    // The screen's pixels in an area, as the server has them now.
    juce::Image grab (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        auto* xImage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (xImage == nullptr)
            return image;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                      (juce::uint8) ((pixel >> 8) & 0xff),
                                                      (juce::uint8) (pixel & 0xff)));
            }
        XDestroyImage (xImage);
        return image;
    }

private:
    Display* display;

    JUCE_DECLARE_NON_COPYABLE (XTestInput)
};
