// Linked into test programs that open real windows (under Xvfb). Without a window manager
// JUCE triggers many harmless X errors (BadAtom for window-manager hints nobody answers);
// Xlib's default handler would exit the process on the first one, and a JUCE program that
// is not a JUCEApplication installs no handler of its own. This one ignores them. It is
// installed by a static initialiser, so before JUCE opens the display.

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    const bool installed = [] { XSetErrorHandler (ignoreXError); return true; }();
}
