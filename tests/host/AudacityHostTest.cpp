// Audacity renders effects offline, one pass per prepare, and never moves "Spin Down" while
// it does: the plug-in recognises it by its executable's name and starts a fresh run at the
// first block after every prepare. The build copies this program to a file named
// "audacity", and CTest runs that copy; under any other name the tests fail at once, so a
// wrong setup cannot pass unnoticed.

#include "tests/host/HostTestSupport.h"

using namespace HostTestSupport;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    constexpr double toneHz = 1000.0;

    bool runningAsAudacity()
    {
        return juce::File::getSpecialLocation (juce::File::hostApplicationPath)
                   .getFileName().containsIgnoreCase ("audacity");
    }

    double pitchOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double lengthSeconds)
    {
        return crossingsPerSecond (audio, 0, samplesAt (fromSeconds, rate), samplesAt (lengthSeconds, rate), rate);
    }
}

TEST (AudacityHost, EveryPrepareStartsAFreshRunWithoutTouchingSpinDown)
{
    ASSERT_TRUE (runningAsAudacity()) << "run the copy of this program named \"audacity\"";

    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    ASSERT_LT (plugin->getParameter ("Spin Down"), 0.5f);

    // First pass: the run starts by itself and slows the tone down.
    ASSERT_TRUE (plugin->prepare (rate, block));
    auto pass1 = TestSignal::sine (rate, 7.0, toneHz, 2);
    plugin->processRange (pass1, 0, pass1.getNumSamples(), block);
    ASSERT_TRUE (allFinite (pass1));
    EXPECT_GT (pitchOf (pass1, 0.05, 0.25), 0.9 * toneHz) << "the run does not start at its beginning";
    EXPECT_LT (pitchOf (pass1, 6.5, 0.25), 0.8 * toneHz) << "no run started after the prepare";

    // Second pass: a new prepare puts the run back to its start.
    ASSERT_TRUE (plugin->prepare (rate, block));
    auto pass2 = TestSignal::sine (rate, 7.0, toneHz, 2);
    plugin->processRange (pass2, 0, pass2.getNumSamples(), block);
    EXPECT_GT (pitchOf (pass2, 0.05, 0.25), 0.9 * toneHz) << "the second pass continued the first pass's run";
    EXPECT_LT (pitchOf (pass2, 6.5, 0.25), 0.8 * toneHz);
}

TEST (AudacityHost, SpinDownEdgesDoNotStopTheRun)
{
    ASSERT_TRUE (runningAsAudacity()) << "run the copy of this program named \"audacity\"";

    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->prepare (rate, block));

    auto audio = TestSignal::sine (rate, 7.0, toneHz, 2);
    const auto input = audio;
    const int toggleAt = (samplesAt (3.0, rate) / block) * block;
    plugin->processRange (audio, 0, toggleAt, block);
    plugin->setSpinDown (true);
    plugin->processRange (audio, toggleAt, block, block);
    plugin->setSpinDown (false);
    plugin->processRange (audio, toggleAt + block, audio.getNumSamples() - toggleAt - block, block);

    EXPECT_GT (maxDifference (audio, input, 0, samplesAt (6.0, rate), samplesAt (0.5, rate)), 0.05f)
        << "switching \"Spin Down\" off ended the run in Audacity";
    EXPECT_LT (pitchOf (audio, 6.5, 0.25), 0.8 * toneHz);
}
