// The X error handler of the console hosts that open windows (HostedEditorWindow). Kept
// apart from every JUCE source: Xlib's headers define names (Time, KeyPress) that clash
// with JUCE's.

#include <X11/Xlib.h>

namespace
{
    // Without a window manager JUCE's window hints fail (BadAtom) by the hundred; they are
    // harmless, and Xlib's default handler would end the process on the first.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

void installIgnoringXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
