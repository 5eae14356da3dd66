// Runs the hosted-editor tests on the thread that owns JUCE's message manager, as a DAW's
// main thread would. Without a window manager both the host's and the plug-in's JUCE provoke
// harmless X protocol errors (unknown atoms), and Xlib's default handler would end the
// process at the first one: a handler that ignores them is installed before JUCE starts.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
