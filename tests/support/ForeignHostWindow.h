#pragma once

// A window of another program on the X server, for editor tests that need the situation of
// a plug-in editor inside a host: a top-level window with a container window inside it,
// made on an X connection of its own, into which a test embeds a component (its native
// parent is getContainer()). The "host" can hide and show its top-level window, as Ardour
// does when its plug-in window is closed and reopened. Also real input: it moves the X
// pointer and presses keys.
//
// One thread (the test's). Kept apart from JUCE's headers: Xlib's clash with them.

#include <cstdint>

struct _XDisplay;

class ForeignHostWindow
{
public:
    // A mapped window of the given size with its top-left corner at (x, y).
    ForeignHostWindow (int x, int y, int width, int height);
    ~ForeignHostWindow();

    bool isValid() const noexcept { return display != nullptr; }
    void* getContainer() const noexcept { return reinterpret_cast<void*> (container); }

    void hide();
    void show();

    // Puts the X pointer at this screen position.
    void movePointerTo (int x, int y);
    // Presses or releases a key (an X keysym name such as "Shift_L") as the keyboard would
    // (XTEST). A key still held is released when the window goes.
    void setKeyDown (const char* keysymName, bool down);

private:
    _XDisplay* display = nullptr;
    unsigned int heldKeycode = 0;
    unsigned long topLevel = 0;
    unsigned long container = 0;

    ForeignHostWindow (const ForeignHostWindow&) = delete;
    ForeignHostWindow& operator= (const ForeignHostWindow&) = delete;
};
