// The audio formats hosts use: common sample rates, block sizes from a single sample to
// 8192 and block sizes that change from call to call, mono outputs and mono inputs. Each run
// engages, runs a second and releases; the output must stay finite and bounded, show the
// run, and return to the input after the release.

#include "tests/host/HostTestSupport.h"

using namespace HostTestSupport;

namespace
{
    constexpr int maxBlock = 8192;
    constexpr int releaseCrossfadeSamples = 2048;

    // Host block pattern: a fixed size, or (0) a sequence that changes every call.
    struct FormatCase
    {
        double sampleRate;
        int blockSize;
    };

    std::string describe (const FormatCase& c)
    {
        return std::to_string ((int) c.sampleRate) + "Hz_"
             + (c.blockSize > 0 ? std::to_string (c.blockSize) : std::string ("Changing")) + "Samples";
    }

    std::string caseName (const testing::TestParamInfo<FormatCase>& info) { return describe (info.param); }

    void PrintTo (const FormatCase& c, std::ostream* os) { *os << describe (c); }

    int nextBlockSize (int pattern, int& step)
    {
        static constexpr int changing[] = { 1, 7, 64, 500, 4096, 8192, 33, 1024, 2, 511 };
        if (pattern > 0)
            return pattern;
        return changing[step++ % (int) std::size (changing)];
    }

    // Renders [from, to) in host blocks; parameter changes land between calls.
    void renderBlocks (HostedPlugin& plugin, juce::AudioBuffer<float>& audio, int from, int to, int pattern, int& step)
    {
        for (int pos = from; pos < to;)
        {
            const int n = juce::jmin (nextBlockSize (pattern, step), to - pos);
            plugin.processRange (audio, pos, n, n);
            pos += n;
        }
    }
}

class AudioFormats : public testing::TestWithParam<FormatCase> {};

TEST_P (AudioFormats, RunAndReleaseStaySane)
{
    const auto [rate, pattern] = GetParam();
    auto plugin = loadPlugin (rate, maxBlock);
    ASSERT_NE (plugin, nullptr);
    plugin->playHead().setPlaying (true);

    auto input = TestSignal::sine (rate, 1.6, 440.0, 2);
    auto output = input;
    const int engageAt = samplesAt (0.1, rate);
    const int releaseAt = samplesAt (1.1, rate);
    int step = 0;

    renderBlocks (*plugin, output, 0, engageAt, pattern, step);
    plugin->setSpinDown (true);
    renderBlocks (*plugin, output, engageAt, releaseAt, pattern, step);
    plugin->setSpinDown (false);
    renderBlocks (*plugin, output, releaseAt, output.getNumSamples(), pattern, step);

    ASSERT_TRUE (allFinite (output));
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.5f);
    EXPECT_GT (maxDifference (output, input, 0, engageAt, releaseAt - engageAt), 0.05f) << "the run had no effect";

    // With one-sample blocks the release may land anywhere in the host's block sequence, so
    // allow one largest block after the crossfade.
    const int dryFrom = releaseAt + releaseCrossfadeSamples + (pattern > 0 ? pattern : maxBlock);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (output, input, ch, dryFrom, output.getNumSamples() - dryFrom), 1.0e-5f)
            << "channel " << ch << " did not return to the input";
}

INSTANTIATE_TEST_SUITE_P (HostFormats, AudioFormats, testing::Values (
    FormatCase { 44100.0, 1 }, FormatCase { 44100.0, 64 }, FormatCase { 44100.0, 8192 }, FormatCase { 44100.0, 0 },
    FormatCase { 48000.0, 32 }, FormatCase { 48000.0, 512 }, FormatCase { 48000.0, 0 },
    FormatCase { 96000.0, 1 }, FormatCase { 96000.0, 480 }, FormatCase { 96000.0, 8192 }, FormatCase { 96000.0, 0 }),
    caseName);

TEST (HostFormats, SampleRateChangeUnderARunKeepsTheOutputSane)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto first = TestSignal::sine (44100.0, 1.0, 440.0, 2);
    plugin->processRange (first, 0, first.getNumSamples() / 2, 512);
    plugin->setSpinDown (true);
    plugin->processRange (first, first.getNumSamples() / 2, first.getNumSamples() / 2, 512);

    ASSERT_TRUE (plugin->prepare (96000.0, 1024));
    auto second = TestSignal::sine (96000.0, 2.0, 440.0, 2);
    const auto input = second;
    plugin->processRange (second, 0, second.getNumSamples(), 1024);

    ASSERT_TRUE (allFinite (second));
    EXPECT_LT (second.getMagnitude (0, second.getNumSamples()), 1.5f);
    EXPECT_GT (maxDifference (second, input, 0, second.getNumSamples() / 2, 4096), 0.05f)
        << "the run that was on before the new rate no longer runs";
}

TEST (HostFormats, MonoOutputCarriesTheRun)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessor::BusesLayout monoOut;
    monoOut.inputBuses.add (juce::AudioChannelSet::stereo());
    monoOut.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (plugin->prepare (48000.0, 512, &monoOut));

    auto audio = TestSignal::sine (48000.0, 3.0, 440.0, plugin->getNumBufferChannels());
    const auto input = audio;
    plugin->setSpinDown (true);
    plugin->processRange (audio, 0, audio.getNumSamples(), 512);

    ASSERT_TRUE (allFinite (audio));
    EXPECT_GT (audio.getMagnitude (0, samplesAt (2.5, 48000.0), 4800), 0.01f) << "the mono output is silent";
    EXPECT_LT (crossingsPerSecond (audio, 0, samplesAt (2.5, 48000.0), 12000, 48000.0),
               crossingsPerSecond (input, 0, samplesAt (2.5, 48000.0), 12000, 48000.0));
}

TEST (HostFormats, MonoInputSoundsOnBothOutputChannels)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->prepare (48000.0, 512, &monoIn));
    ASSERT_EQ (plugin->getNumBufferChannels(), 2);

    // Only the input's one channel carries signal; the host hands the second output channel
    // over holding garbage that the plug-in must replace.
    auto audio = TestSignal::sine (48000.0, 2.0, 440.0, 2);
    audio.applyGain (1, 0, audio.getNumSamples(), -0.3f);
    plugin->setSpinDown (true);
    plugin->processRange (audio, 0, audio.getNumSamples(), 512);

    ASSERT_TRUE (allFinite (audio));
    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.05f);

    float worst = 0.0f;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        worst = juce::jmax (worst, std::abs (audio.getSample (0, i) - audio.getSample (1, i)));
    EXPECT_LT (worst, 1.0e-6f) << "the mono input does not sound the same on both sides";
}
