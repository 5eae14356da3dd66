#include "processor/ProcessorTestSupport.h"

#include "support/MessageLoop.h"

using PluginProcessorTest = ProcessorFixture;

TEST_F (PluginProcessorTest, BootGivesTheStartUpValues)
{
    auto& p = *processor;
    EXPECT_TRUE (p.booted.load());
    EXPECT_EQ (p.sampleRate.load(), 44100.0f);
    EXPECT_EQ (p.numChannels.load(), 2);
    EXPECT_EQ (p.prepareBlockSize.load(), 512);
    EXPECT_EQ (p.currentBlockSize.load(), 512);
    EXPECT_EQ (p.maxBlockSize.load(), 512);
    EXPECT_EQ (p.presetName.get(), "Default Preset");
    EXPECT_FALSE (p.isPresetDirty.load());
    EXPECT_TRUE (p.shouldFadeOut.load());
    EXPECT_TRUE (p.curve == PluginProcessor::makeDefaultCurve());
    EXPECT_EQ (p.curveExchange.read(), CurveExchange::defaultValues);
    EXPECT_EQ (p.stateCounter.load(), 0);
    EXPECT_FALSE (p.insideBoot);
    ASSERT_NE (p.restoreLink, nullptr);
    EXPECT_EQ (p.restoreLink->processor, &p);
    ASSERT_NE (p.realtimeManager, nullptr);
    EXPECT_EQ (p.realtimeManager->engineHost, nullptr) << "the engine host is built on the audio side";
}

TEST_F (PluginProcessorTest, HostParametersAreSpinDownThenSpinDownMode)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 2);

    auto* spin = dynamic_cast<juce::AudioParameterBool*> (params[0]);
    auto* mode = dynamic_cast<juce::AudioParameterInt*> (params[1]);
    ASSERT_NE (spin, nullptr);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (spin, processor->spinDownParameter);
    EXPECT_EQ (mode, processor->spinDownModeParameter);

    EXPECT_EQ (spin->paramID, "Spindown_isSpinningDown");
    EXPECT_EQ (spin->getName (100), "Spin Down");
    EXPECT_FALSE (spin->get());
    spin->setValueNotifyingHost (0.49f);
    EXPECT_FALSE (spin->get());
    spin->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (spin->get());

    EXPECT_EQ (mode->paramID, "Spindown_spindownMode");
    EXPECT_EQ (mode->getName (100), "Spin Down Mode");
    EXPECT_EQ (mode->getRange().getStart(), 1);
    EXPECT_EQ (mode->getRange().getEnd(), 2);
    EXPECT_EQ (mode->get(), 1);
}

TEST_F (PluginProcessorTest, ReportsTailNoLatencyAndOneDefaultProgram)
{
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 10.1);
    EXPECT_EQ (processor->getName(), "Ostrel Spindown");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_EQ (processor->getProgramName (5), "Default");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());

    prepare (48000.0, 256);
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST_F (PluginProcessorTest, MonoInputOnStereoOutputSoundsOnBothChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (layout));
    prepare (48000.0, 256);

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> in (1, 256);
        fillSine (in, block * 256, rate);

        juce::AudioBuffer<float> io (2, 256);
        io.copyFrom (0, 0, in, 0, 0, 256);
        for (int i = 0; i < 256; ++i)
            io.setSample (1, i, 0.9f);  // whatever the host left in the output-only channel

        processor->processBlock (io, midi);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (io.getSample (0, i), in.getSample (0, i)) << "block " << block << " sample " << i;
            ASSERT_EQ (io.getSample (1, i), in.getSample (0, i)) << "block " << block << " sample " << i;
        }
    }
}

// A host may hand fewer channels than the buses declare: only channels the buffer has
// may be touched.
TEST_F (PluginProcessorTest, BufferWithFewerChannelsThanTheBusesIsLeftInRange)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (layout));
    prepare (48000.0, 128);

    juce::AudioBuffer<float> in (1, 128);
    fillSine (in, 0, rate);
    juce::AudioBuffer<float> io;
    io.makeCopyOf (in);

    processor->processBlock (io, midi);

    ASSERT_EQ (io.getNumChannels(), 1);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (io.getSample (0, i), in.getSample (0, i));
}

TEST_F (PluginProcessorTest, ZeroSampleBlockOnlyReadsThePlayHeadAndTheRate)
{
    prepare (48000.0, 256);
    playHead.playing = true;
    processor->setRateAndBufferSizeDetails (96000.0, 256);

    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);

    EXPECT_TRUE (processor->isPlaying.load());
    EXPECT_EQ (processor->sampleRate.load(), 96000.0f);
    EXPECT_EQ (processor->currentBlockSize.load(), 512) << "the block itself must not count";
    EXPECT_EQ (processor->realtimeManager->sampleRate.load(), 48000.0f) << "the engines must not be touched";
    EXPECT_FALSE (processor->realtimeManager->isPlaying.load());
}

namespace
{
    struct LayoutCase
    {
        const char* name;
        juce::AudioChannelSet input, output;
        bool accepted;
    };

    const LayoutCase layoutCases[] = {
        { "stereo to stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { "mono to mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { "stereo to mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true },
        { "5.1 to mono", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::mono(), true },
        { "no input to mono", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), true },
        { "stereo to 5.1", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), false },
        { "stereo to quad", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic(), false },
        { "stereo to nothing", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
    };
}

TEST_F (PluginProcessorTest, AcceptsOnlyMonoOrStereoOutputWhateverTheInput)
{
    for (const auto& c : layoutCases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

TEST_F (PluginProcessorTest, LargerBlocksThanAnnouncedRaiseMaxBlockSizeAndGrowTheEngines)
{
    prepare (48000.0, 256);
    const int historyBefore = engine().historyLength;

    setSpinDown (true);
    renderBlocks (4, 256);
    const int positionBefore = engine().runPosition;
    ASSERT_GT (positionBefore, 0);

    renderBlocks (1, 9000);  // larger than the engines' minimum scratch
    EXPECT_EQ (processor->maxBlockSize.load(), 9000);
    EXPECT_EQ (processor->currentBlockSize.load(), 9000);
    EXPECT_EQ (engineHost().maxBlockSize, 9000);
    EXPECT_EQ (engine().maxBlockSize, 9000);
    EXPECT_GE (engine().wetBuffer.getNumSamples(), 9000);
    EXPECT_EQ (engine().historyLength, historyBefore) << "the ring must stay";
    EXPECT_TRUE (engine().engaged);
    EXPECT_GT (engine().runPosition, positionBefore) << "the run must go on";
}

TEST_F (PluginProcessorTest, ShrinkingBlocksKeepTheLargestMaxBlockSizeUntilTheNextPrepare)
{
    prepare (48000.0, 256);
    renderBlocks (1, 1024);
    renderBlocks (1, 64);

    EXPECT_EQ (processor->currentBlockSize.load(), 64);
    EXPECT_EQ (processor->maxBlockSize.load(), 1024);
    EXPECT_EQ (processor->prepareBlockSize.load(), 256);

    prepare (48000.0, 128);
    EXPECT_EQ (processor->maxBlockSize.load(), 128);
}

TEST_F (PluginProcessorTest, NewSampleRateInTheCallbackReprepares)
{
    prepare (48000.0, 256);
    setSpinDown (true);
    renderBlocks (8, 256);
    ASSERT_GT (engine().runPosition, 256);

    processor->setRateAndBufferSizeDetails (44100.0, 256);
    juce::AudioBuffer<float> out;
    render (out, 256);

    EXPECT_EQ (processor->sampleRate.load(), 44100.0f);
    EXPECT_EQ (engine().sampleRate, 44100.0f);
    EXPECT_LE (engine().runPosition, 256) << "a re-prepared engine starts its run over";
}

TEST_F (PluginProcessorTest, StartupSplashEndsAboutOneSecondAfterConstruction)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (processor->startupSplashPending.load());

    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! processor->startupSplashPending.load(); }, 5000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_GE (elapsed, 900.0);
    EXPECT_FALSE (processor->isTimerRunning()) << "the start-up timer fires once";
}

TEST_F (PluginProcessorTest, FirstConstructionCreatesTheSettingsFileWithAnIdentifier)
{
    const auto file = SettingsManager::getOptions().getDefaultFile();
    ASSERT_TRUE (file.existsAsFile());

    const auto id = processor->settings.get (SettingsManager::getInstanceIdentifierKey());
    EXPECT_EQ (id.length(), 32);

    PluginProcessor second;
    EXPECT_EQ (second.settings.get (SettingsManager::getInstanceIdentifierKey()), id);
}

TEST_F (PluginProcessorTest, DestructionClearsTheRestoreLink)
{
    const auto link = processor->restoreLink;
    ASSERT_EQ (link->processor, processor.get());
    processor.reset();
    EXPECT_EQ (link->processor, nullptr);
}

TEST_F (PluginProcessorTest, PresetStateRoundTripsAsARecord)
{
    processor->setPresetState (Model::PresetState (true, juce::String::fromUTF8 ("Bänd")));
    const auto state = processor->getPresetState();
    EXPECT_TRUE (state.isPresetDirty.load());
    EXPECT_EQ (state.presetName, juce::String::fromUTF8 ("Bänd"));
}

//==============================================================================
namespace
{
    struct HostPathCase
    {
        const char* path;
        bool isAudacity;
    };

    const HostPathCase hostPathCases[] = {
        { "C:\\Program Files\\Audacity\\Audacity.exe", true },
        { "D:\\Tools\\Audacity.exe", true },
        { "Audacity.exe", true },
        { "C:\\Apps\\x\\AUDACITY.EXE", true },
        { "C:\\Apps\\x\\audacity-portable.exe", true },
        { "C:\\Apps\\x\\MyAudacityBuild.exe", true },
        { "/usr/bin/audacity", true },
        { "/usr/bin/Audacity.AppImage", true },
        { "/Applications/Audacity.app/Contents/MacOS/Audacity", true },
        // Only the executable's own name counts, never the folders it lies in.
        { "/opt/Audacity/bin/tenacity", false },
        { "C:\\audacity\\bin\\host.exe", false },
        { "/home/me/audacity-3.4/bin/host", false },
        { "/home/me/audacity-tools/bin/reaper", false },
        { "C:\\audacity-tools\\Bitwig Studio.exe", false },
        { "/Applications/Audacity.app/Contents/MacOS/Wrapper", false },
        { "C:\\Program Files\\REAPER (x64)\\reaper.exe", false },
        { "/usr/bin/ardour8", false },
        { "/opt/bitwig-studio/BitwigStudio", false },
        { "C:\\Tools\\Audacious\\audacious.exe", false },
        { "C:\\Tools\\audacit.exe", false },
        { "", false },
    };
}

TEST (HostTest, RecognisesAudacityByTheExecutablesOwnName)
{
    for (const auto& c : hostPathCases)
    {
        EXPECT_EQ (isAudacityPath (c.path), c.isAudacity) << c.path;
    }
}

TEST (HostTest, ThisTestProgramIsNotAudacity)
{
    EXPECT_FALSE (isHostAudacity());
}
