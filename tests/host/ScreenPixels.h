#pragma once

// Reads pixels of the X server's screen (the root window), as a user would see them: a
// hosted editor is an embedded X11 window, so only the server has its pixels. Kept apart
// from JUCE's headers, which clash with Xlib's names. Any thread with a DISPLAY.

#include <cstdint>

// The pixel's colour as 0xRRGGBB, or -1 when the display or the pixel cannot be read.
std::int64_t readScreenPixel (int x, int y);
