// Runs the hosted-editor tests on the thread that owns JUCE's message manager, as a DAW's
// main thread would. Without a window manager both JUCE copies (the host's and the
// plug-in's) provoke harmless X errors; Xlib's default handler would end the process on
// the first one, so a handler that ignores them is installed before JUCE starts.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
