// What a DAW learns about the plug-in when it scans and loads the bundle: names, version,
// category, class id, buses, parameters, latency, tail and programs. Hosts store several
// of these in projects (class id, parameter ids), so they must never drift.

#include "tests/host/HostTestSupport.h"

using namespace HostTestSupport;

namespace
{
    juce::uint32 fourCharCode (const char* code)
    {
        return ((juce::uint32) (juce::uint8) code[0] << 24) | ((juce::uint32) (juce::uint8) code[1] << 16)
             | ((juce::uint32) (juce::uint8) code[2] << 8) | (juce::uint32) (juce::uint8) code[3];
    }

    // JUCE's VST3 host derives PluginDescription::uniqueId from the component's class id, which
    // JUCE's VST3 client builds from two fixed words and the manufacturer and plug-in codes.
    int expectedUniqueId()
    {
        const juce::uint32 words[] = { 0xABCDEF01u, 0x9182FAEBu, fourCharCode ("Ossp"), fourCharCode ("SP01") };
        juce::uint32 hash = 0;

        for (auto w : words)
            hash = hash * 31u + w;

        return (int) hash;
    }

    // The VST3 parameter id a host saves automation under: the string id's hash with the
    // sign bit cleared.
    juce::String expectedVst3ParameterId (const char* stringId)
    {
        return juce::String ((juce::uint32) juce::String (stringId).hashCode() & 0x7fffffffu);
    }

    juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }
}

TEST (PluginIdentity, ScanReportsNameVendorVersionAndCategory)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& desc = plugin->description();

    EXPECT_EQ (desc.name, "Ostrel Spindown");
    EXPECT_EQ (desc.manufacturerName, "Quorin DSP");
    EXPECT_EQ (desc.version, "3.0.0");
    EXPECT_EQ (desc.category, "Fx|Pitch Shift");
    EXPECT_EQ (desc.pluginFormatName, "VST3");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);
}

TEST (PluginIdentity, ClassIdComesFromManufacturerAndPluginCodes)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->description().uniqueId, expectedUniqueId());
}

TEST (PluginIdentity, InstanceReportsNoLatencyTenPointOneSecondTailAndNoMidi)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto& p = plugin->instance();

    EXPECT_EQ (p.getName(), "Ostrel Spindown");
    EXPECT_EQ (p.getLatencySamples(), 0);
    // VST3 carries the tail in whole samples.
    EXPECT_NEAR (p.getTailLengthSeconds(), 10.1, 1.0 / 48000.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
}

TEST (PluginIdentity, OneProgramNamedDefault)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto& p = plugin->instance();

    // JUCE's VST3 host learns program names through a program-change parameter, which
    // JUCE's VST3 client adds only for more than one program: a host sees no list, or the
    // single program "Default", never a second one.
    ASSERT_LE (p.getNumPrograms(), 1);

    if (p.getNumPrograms() == 1)
    {
        EXPECT_EQ (p.getProgramName (0), "Default");
    }
}

TEST (PluginIdentity, BusesAreStereoInputAndOutput)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto& p = plugin->instance();

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input, output;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BusLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, MonoOrStereoOutputIsAcceptedOthersRefused)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& c = GetParam();
    const auto requested = layout (c.input, c.output);

    EXPECT_EQ (plugin->prepare (44100.0, 512, &requested), c.accepted);

    if (c.accepted)
        EXPECT_EQ (plugin->instance().getBusesLayout(), requested);
    else
        EXPECT_NE (plugin->instance().getBus (false, 0)->getCurrentLayout(), c.output);
}

INSTANTIATE_TEST_SUITE_P (PluginIdentity, BusLayouts, testing::Values (
    LayoutCase { "StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    LayoutCase { "StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true },
    LayoutCase { "MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
    LayoutCase { "MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
    LayoutCase { "StereoToFivePointOne", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), false },
    LayoutCase { "FivePointOneToFivePointOne", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false }),
    [] (const testing::TestParamInfo<LayoutCase>& info) { return std::string (info.param.name); });

TEST (PluginIdentity, ParametersAreFoundByNameWithStableIds)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* spinDown = plugin->findParameter ("Spin Down");
    auto* mode = plugin->findParameter ("Spin Down Mode");
    ASSERT_NE (spinDown, nullptr);
    ASSERT_NE (mode, nullptr);

    const auto& params = plugin->instance().getParameters();
    ASSERT_GE (params.size(), 2);
    EXPECT_EQ (params[0], spinDown) << "\"Spin Down\" is the first parameter";
    EXPECT_EQ (params[1], mode);

    auto* spinDownHosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (spinDown);
    auto* modeHosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (mode);
    ASSERT_NE (spinDownHosted, nullptr);
    ASSERT_NE (modeHosted, nullptr);
    EXPECT_EQ (spinDownHosted->getParameterID(), expectedVst3ParameterId ("Spindown_isSpinningDown"));
    EXPECT_EQ (modeHosted->getParameterID(), expectedVst3ParameterId ("Spindown_spindownMode"));

    // The VST3 client adds its own bypass parameter; the plug-in has no other parameters.
    EXPECT_NE (plugin->findParameter ("Bypass"), nullptr);
    EXPECT_EQ (params.size(), 3);
}

TEST (PluginIdentity, SpinDownIsAnOffOnSwitchThatStartsOff)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* p = plugin->findParameter ("Spin Down");
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getNumSteps(), 2);
    EXPECT_FLOAT_EQ (p->getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (p->getValue(), 0.0f);
    EXPECT_TRUE (p->isAutomatable());
    EXPECT_EQ (p->getText (0.0f, 16), "Off");
    EXPECT_EQ (p->getText (1.0f, 16), "On");
}

TEST (PluginIdentity, SpinDownModeRunsFromOneToTwoAndStartsAtOne)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* p = plugin->findParameter ("Spin Down Mode");
    ASSERT_NE (p, nullptr);

    // An integer parameter is not discrete to JUCE's VST3 client, so a VST3 host sees a
    // continuous range; the value's text carries the two steps.
    EXPECT_FLOAT_EQ (p->getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (p->getValue(), 0.0f);
    EXPECT_EQ (p->getText (0.0f, 16), "1");
    EXPECT_EQ (p->getText (0.4f, 16), "1");
    EXPECT_EQ (p->getText (0.6f, 16), "2");
    EXPECT_EQ (p->getText (1.0f, 16), "2");
}

TEST (PluginIdentity, StateCarriesTheModeIntoANewInstance)
{
    juce::MemoryBlock state;
    {
        auto first = loadPlugin();
        ASSERT_NE (first, nullptr);
        first->setSpindownMode (2);
        ASSERT_TRUE (HostedPlugin::waitUntil ([&] { return first->getParameter ("Spin Down Mode") > 0.5f; }, 2000));
        state = first->getState();
        ASSERT_GT (state.getSize(), 0u);
    }

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    ASSERT_LT (second->getParameter ("Spin Down Mode"), 0.5f);
    second->setState (state);

    // The plug-in may apply parts of a restored state later on its message thread.
    EXPECT_TRUE (HostedPlugin::waitUntil ([&] { return second->getParameter ("Spin Down Mode") > 0.5f; }, 3000))
        << "\"Spin Down Mode\" 2 did not survive a save and restore";
}
