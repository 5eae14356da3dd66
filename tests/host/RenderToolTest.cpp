// The offline render tool as a user runs it: wrong command lines and unusable files end
// with one line on the terminal and a non-zero exit, the input is never overwritten (under
// any spelling of its path), and a short render comes out as a spindown.

#include "tests/host/HostTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

using namespace HostTestSupport;

#ifndef OSTREL_RENDER_TOOL
 #error "the build passes the render tool's path in OSTREL_RENDER_TOOL"
#endif

namespace
{
    struct ToolRun
    {
        int exitCode = -1;
        juce::String output;
    };

    ToolRun runTool (const juce::StringArray& args)
    {
        juce::StringArray command { OSTREL_RENDER_TOOL };
        command.addArray (args);
        ToolRun run;
        juce::ChildProcess child;

        if (! child.start (command))
            return run;

        run.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (60000))
            run.exitCode = (int) child.getExitCode();
        return run;
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate,
            (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    class RenderTool : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.getFile().createDirectory());
        }

        juce::File file (const char* name) const { return folder.getFile().getChildFile (name); }

        juce::TemporaryFile folder { "render-tool" };
    };

    struct BadCommand
    {
        const char* name;
        std::vector<std::string> args;       // "@" stands for the scratch folder
        int exitCode;
        const char* message;
    };

    void PrintTo (const BadCommand& c, std::ostream* os) { *os << c.name; }
}

class RenderToolErrors : public RenderTool, public testing::WithParamInterface<BadCommand> {};

TEST_P (RenderToolErrors, FailWithOneLineAndNoOutputFile)
{
    const auto& c = GetParam();
    ASSERT_TRUE (file ("junk.wav").replaceWithText ("this is not audio"));

    juce::StringArray args;
    for (const auto& a : c.args)
        args.add (juce::String (a).replace ("@", folder.getFile().getFullPathName()));

    const auto run = runTool (args);
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
    EXPECT_FALSE (file ("out.wav").exists());
}

INSTANTIATE_TEST_SUITE_P (RenderTool, RenderToolErrors, testing::Values (
    BadCommand { "UnknownOption", { "--speed", "2", "-o", "@/out.wav" }, 2, "unknown option: --speed" },
    BadCommand { "MissingOutput", { "--on", "1" }, 2, "no output file" },
    BadCommand { "OptionWithoutValue", { "-o", "@/out.wav", "--on" }, 2, "needs a value" },
    BadCommand { "BadNumber", { "-o", "@/out.wav", "--block", "lots" }, 2, "invalid value for --block" },
    BadCommand { "BlockTooLarge", { "-o", "@/out.wav", "--block", "100000" }, 2, "invalid value for --block" },
    BadCommand { "OffBeforeOn", { "-o", "@/out.wav", "--on", "3", "--off", "2" }, 2, "--off must come after --on" },
    BadCommand { "UnknownMode", { "-o", "@/out.wav", "--mode", "sideways" }, 2, "invalid value for --mode" },
    BadCommand { "MissingInput", { "@/nothing-here.wav", "-o", "@/out.wav" }, 1, "input not found" },
    BadCommand { "UnreadableInput", { "@/junk.wav", "-o", "@/out.wav" }, 1, "cannot read the input as audio" },
    BadCommand { "PluginMissing", { "-o", "@/out.wav", "--plugin", "@/none.vst3" }, 1, "plug-in not found" },
    BadCommand { "PluginNotAPlugin", { "-o", "@/out.wav", "--plugin", "@/junk.wav" }, 1, "not a loadable VST3 plug-in" }),
    [] (const testing::TestParamInfo<BadCommand>& info) { return std::string (info.param.name); });

TEST_F (RenderTool, NeverOverwritesTheInputWhateverItsPathLooksLike)
{
    const auto input = file ("in.wav");
    ASSERT_TRUE (writeWav (input, TestSignal::sine (48000.0, 0.5, 440.0, 2), 48000.0));
    juce::MemoryBlock before;
    ASSERT_TRUE (input.loadFileAsData (before));

    ASSERT_TRUE (file ("sub").createDirectory());
    ASSERT_TRUE (input.createSymbolicLink (file ("link.wav"), true));
    std::error_code ec;
    std::filesystem::create_hard_link (input.getFullPathName().toStdString(),
                                       file ("hard.wav").getFullPathName().toStdString(), ec);
    ASSERT_FALSE (ec) << ec.message();

    const juce::String spellings[] = {
        input.getFullPathName(),
        folder.getFile().getFullPathName() + "/sub/../in.wav",
        folder.getFile().getFullPathName() + "/./in.wav",
        file ("link.wav").getFullPathName(),
        file ("hard.wav").getFullPathName(),
    };

    for (const auto& out : spellings)
    {
        const auto run = runTool ({ input.getFullPathName(), "-o", out });
        EXPECT_EQ (run.exitCode, 1) << out << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("would overwrite the input")) << run.output;
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (input.loadFileAsData (after));
    EXPECT_EQ (before, after) << "the input file changed";
}

TEST_F (RenderTool, ShortRenderOfAGeneratedSineIsASpindown)
{
    const auto out = file ("render.wav");
    const auto run = runTool ({ "-o", out.getFullPathName(), "--signal", "sine", "--seconds", "4",
                                                  "--rate", "48000", "--on", "0.5", "--block", "256" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (out.getFullPathName())) << run.output;

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    ASSERT_EQ (reader->lengthInSamples, 4 * 48000);

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const double before = crossingsPerSecond (audio, 0, 0, 24000, 48000.0);
    const double late = crossingsPerSecond (audio, 0, 3 * 48000, 48000, 48000.0);
    EXPECT_NEAR (before, 440.0, 5.0) << "before \"Spin Down\" the input passes unchanged";
    EXPECT_LT (late, 0.8 * before) << "the render did not slow down";
}

TEST_F (RenderTool, RendersAMonoFileToStereoFloatAndBackToTheInputAfterOff)
{
    const auto input = file ("mono.wav");
    const auto source = TestSignal::sine (44100.0, 3.0, 440.0, 1);
    ASSERT_TRUE (writeWav (input, source, 44100.0));
    const auto out = file ("out-float.wav");

    const auto run = runTool ({ input.getFullPathName(), "-o", out.getFullPathName(), "--float",
                                                  "--on", "0.5", "--off", "1.5", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_TRUE (reader->usesFloatingPointData);
    ASSERT_EQ (reader->lengthInSamples, source.getNumSamples());

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    auto original = openWav (input);
    juce::AudioBuffer<float> dry (1, source.getNumSamples());
    original->read (&dry, 0, dry.getNumSamples(), 0, true, false);

    // Both sides carry the mono input; after "Spin Down" goes off and the crossfade ends,
    // the render is the input again (to 24-bit precision of the source file).
    const int liveFrom = samplesAt (1.5, 44100.0) + 2048 + 512;
    for (int ch = 0; ch < 2; ++ch)
    {
        float worst = 0.0f;
        for (int i = liveFrom; i < audio.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (audio.getSample (ch, i) - dry.getSample (0, i)));
        EXPECT_LT (worst, 1.0e-5f) << "channel " << ch;
    }
}
