#pragma once

// X events sent to a window from the test's own connection to the X server, for tests of
// how a JUCE window reads its events. Kept apart from JUCE's sources: Xlib's headers define
// names (Time, KeyPress) that clash with JUCE's. Any thread; each call opens and closes its
// own connection.

// Sends a left-button press and release at (x, y) inside the window (the window system's id,
// e.g. ComponentPeer::getNativeHandle()) to the client that made it, and returns once the
// server has handled both, so the events are on their way to that client. False when there
// is no display.
bool sendLeftClickToWindow (unsigned long window, int x, int y);
