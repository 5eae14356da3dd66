// Runs the host tests on the thread that owns JUCE's message manager, as a DAW's main
// thread would: JUCE's VST3 host creates, prepares and destroys instances there.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
