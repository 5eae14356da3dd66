// A run as a DAW drives it: "Spin Down" automated on a sine, a spindown that falls in pitch
// into silence and holds it, a release that crossfades back to the live input, a spinup that
// ends in the live input, and the transport stopping and starting under a run.

#include "tests/host/HostTestSupport.h"

using namespace HostTestSupport;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    constexpr double toneHz = 1000.0;
    constexpr double fullRunSeconds = 10.0;       // the default curve spans the full width
    constexpr int releaseCrossfadeSamples = 2048;
    constexpr double transportStopFadeSeconds = 0.003;

    // Whole blocks, so a parameter change lands exactly at a known sample.
    int blockAligned (double seconds)
    {
        return (samplesAt (seconds, rate) / block) * block;
    }

    class SpindownRun : public testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = loadPlugin (rate, block);
            ASSERT_NE (plugin, nullptr);
            ASSERT_NE (plugin->findParameter ("Spin Down"), nullptr);
            ASSERT_NE (plugin->findParameter ("Spin Down Mode"), nullptr);
        }

        void makeInput (double seconds)
        {
            input = TestSignal::sine (rate, seconds, toneHz, 2);
            output = input;
        }

        void render (int from, int to) { plugin->processRange (output, from, to - from, block); }

        double pitchOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double lengthSeconds) const
        {
            return crossingsPerSecond (audio, 0, samplesAt (fromSeconds, rate), samplesAt (lengthSeconds, rate), rate);
        }

        std::unique_ptr<HostedPlugin> plugin;
        juce::AudioBuffer<float> input, output;
    };
}

TEST_F (SpindownRun, WithSpinDownOffTheOutputIsTheInput)
{
    makeInput (2.0);
    render (0, output.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (output, input, ch, 0, output.getNumSamples()), 1.0e-6f) << "channel " << ch;
}

TEST_F (SpindownRun, SpindownFallsInPitchEndsSilentAndHoldsSilence)
{
    // A DAW with the transport stopped (live monitoring): runs follow "Spin Down" alone.
    plugin->playHead().setPlaying (false);
    makeInput (0.5 + fullRunSeconds + 1.5);
    const int engageAt = blockAligned (0.5);
    const double t0 = engageAt / rate;

    render (0, engageAt);
    plugin->setSpinDown (true);
    render (engageAt, output.getNumSamples());

    ASSERT_TRUE (allFinite (output));
    const double checkpoints[] = { 0.5, 3.0, 5.5, 8.0 };
    double previous = pitchOf (input, 0.0, 0.25);

    for (auto t : checkpoints)
    {
        const double pitch = pitchOf (output, t0 + t, 0.25);
        EXPECT_LT (pitch, previous) << "pitch did not fall by " << t << " s into the run";
        previous = pitch;
    }

    EXPECT_LT (pitchOf (output, t0 + 8.0, 0.25), 0.5 * toneHz) << "a spindown slows far below the input";

    // Silent at the run's end, and silent for as long as "Spin Down" stays on.
    const int endOfRun = samplesAt (t0 + fullRunSeconds + 0.05, rate);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (peak (output, ch, endOfRun, output.getNumSamples() - endOfRun), 1.0e-4f)
            << "channel " << ch << " is not silent after the run";
}

TEST_F (SpindownRun, SwitchingOffCrossfadesBackToTheInput)
{
    // A host without a play head at all.
    plugin->instance().setPlayHead (nullptr);
    makeInput (4.0);
    const int engageAt = blockAligned (0.5);
    const int releaseAt = blockAligned (3.0);

    render (0, engageAt);
    plugin->setSpinDown (true);
    render (engageAt, releaseAt);
    plugin->setSpinDown (false);
    render (releaseAt, output.getNumSamples());

    EXPECT_GT (maxDifference (output, input, 0, releaseAt - block, block), 0.05f)
        << "the run had no audible effect before the release";

    const int dryFrom = releaseAt + releaseCrossfadeSamples;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (output, input, ch, dryFrom, output.getNumSamples() - dryFrom), 1.0e-5f)
            << "channel " << ch << " is not the input " << releaseCrossfadeSamples << " samples after the release";

    // A crossfade, not a jump: no sample in the fade leaves the range of the two signals.
    EXPECT_LE (peak (output, 0, releaseAt, releaseCrossfadeSamples), 1.0f);
}

TEST_F (SpindownRun, SpinupStartsSlowAndEndsInTheLiveInput)
{
    plugin->playHead().setPlaying (true);
    plugin->setSpindownMode (2);
    makeInput (0.5 + fullRunSeconds + 2.0);
    const int engageAt = blockAligned (0.5);
    const double t0 = engageAt / rate;

    render (0, engageAt);
    plugin->setSpinDown (true);
    render (engageAt, output.getNumSamples());

    ASSERT_TRUE (allFinite (output));
    EXPECT_LT (pitchOf (output, t0 + 2.0, 0.25), pitchOf (output, t0 + 8.0, 0.25)) << "a spinup rises in pitch";
    EXPECT_LT (pitchOf (output, t0 + 2.0, 0.25), 0.75 * toneHz) << "a spinup starts well below the input";

    // After the run (and its closing crossfade) the output is the live input, while
    // "Spin Down" is still on.
    const int liveFrom = samplesAt (t0 + fullRunSeconds + 1.0, rate);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (output, input, ch, liveFrom, output.getNumSamples() - liveFrom), 1.0e-5f)
            << "channel " << ch << " is not the live input after the spinup";
}

TEST_F (SpindownRun, TransportStopFadesToDryWithinThreeMillisecondsAndStartRestartsTheRun)
{
    plugin->playHead().setPlaying (true);
    makeInput (9.0);
    const int engageAt = blockAligned (0.5);
    const int stopAt = blockAligned (6.5);
    const int startAt = blockAligned (7.0);

    render (0, engageAt);
    plugin->setSpinDown (true);
    render (engageAt, stopAt);

    EXPECT_LT (pitchOf (output, stopAt / rate - 0.25, 0.25), 0.8 * toneHz) << "the run had not slowed before the stop";

    plugin->playHead().setPlaying (false);
    render (stopAt, startAt);

    const int dryFrom = stopAt + (int) std::ceil (transportStopFadeSeconds * rate);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (output, input, ch, dryFrom, startAt - dryFrom), 1.0e-5f)
            << "channel " << ch << " is not dry 3 ms after the transport stopped";

    // The run is still engaged: when the transport starts again it begins from its start,
    // at (nearly) the input's pitch, and slows down again.
    plugin->playHead().setPlaying (true);
    render (startAt, output.getNumSamples());

    const double t1 = startAt / rate;
    EXPECT_GT (pitchOf (output, t1 + 0.05, 0.25), 0.9 * toneHz) << "the run did not start over";
    EXPECT_GT (maxDifference (output, input, 0, output.getNumSamples() - 4 * block, 4 * block), 0.05f)
        << "the restarted run has no effect";
}
