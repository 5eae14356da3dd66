#include "tools/render/OfflineRenderer.h"

#include "tools/hostsupport/HostedPlugin.h"
#include "tools/hostsupport/TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace
{
    constexpr int renderChannels = 2;

    // Shorter renders finish before progress would tell anyone anything.
    constexpr double progressFromSeconds = 30.0;

    // The plug-in's stereo buses take the first two channels of the source; a mono source
    // feeds both.
    class SourceReader
    {
    public:
        virtual ~SourceReader() = default;
        virtual juce::int64 length() const = 0;
        virtual void read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples) = 0;
    };

    class FileSource final : public SourceReader
    {
    public:
        explicit FileSource (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}

        juce::int64 length() const override { return reader->lengthInSamples; }

        void read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples) override
        {
            reader->read (&dest, 0, numSamples, start, true, reader->numChannels > 1);

            if (reader->numChannels == 1)
                dest.copyFrom (1, 0, dest, 0, 0, numSamples);
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
    };

    class GeneratedSource final : public SourceReader
    {
    public:
        explicit GeneratedSource (juce::AudioBuffer<float> b) : buffer (std::move (b)) {}

        juce::int64 length() const override { return buffer.getNumSamples(); }

        void read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples) override
        {
            for (int ch = 0; ch < renderChannels; ++ch)
                dest.copyFrom (ch, 0, buffer, juce::jmin (ch, buffer.getNumChannels() - 1), (int) start, numSamples);
        }

    private:
        juce::AudioBuffer<float> buffer;
    };

    juce::int64 toSamples (double seconds, double sampleRate)
    {
        return seconds < 0.0 ? -1 : (juce::int64) std::llround (seconds * sampleRate);
    }
}

OfflineRenderer::OfflineRenderer (const RenderOptions& o) : options (o) {}

bool OfflineRenderer::isSameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());

    if (fs::exists (pa, ec) && fs::exists (pb, ec) && fs::equivalent (pa, pb, ec))
        return true;

    const auto ca = fs::weakly_canonical (pa, ec);
    if (ec) return a == b;
    const auto cb = fs::weakly_canonical (pb, ec);
    if (ec) return a == b;
    return ca == cb;
}

juce::Result OfflineRenderer::run()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<SourceReader> source;
    double sampleRate = options.sampleRate;

    if (options.input != juce::File())
    {
        if (isSameFile (options.input, options.output))
            return juce::Result::fail ("the output would overwrite the input: " + options.output.getFullPathName());

        if (! options.input.existsAsFile())
            return juce::Result::fail ("input not found: " + options.input.getFullPathName());

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0.0)
            return juce::Result::fail ("cannot read the input as audio: " + options.input.getFullPathName());

        sampleRate = reader->sampleRate;
        source = std::make_unique<FileSource> (std::move (reader));
    }
    else
    {
        juce::AudioBuffer<float> generated;

        switch (options.signal)
        {
            case RenderOptions::Signal::sine:  generated = TestSignal::sine (sampleRate, options.seconds, 440.0, 1); break;
            case RenderOptions::Signal::sweep: generated = TestSignal::sweep (sampleRate, options.seconds, 100.0, 4000.0, 1); break;
            case RenderOptions::Signal::chord: generated = TestSignal::chord (sampleRate, options.seconds, 1); break;
        }

        source = std::make_unique<GeneratedSource> (std::move (generated));
    }

    if (options.output.isDirectory())
        return juce::Result::fail ("the output is a folder: " + options.output.getFullPathName());

    if (! options.output.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the output's folder: " + options.output.getParentDirectory().getFullPathName());

    juce::String error;
    auto plugin = HostedPlugin::load (options.plugin, sampleRate, options.blockSize, error);

    if (plugin == nullptr)
        return juce::Result::fail (error);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (! plugin->prepare (sampleRate, options.blockSize, &stereo))
        return juce::Result::fail ("the plug-in refused a stereo layout");

    if (plugin->findParameter ("Spin Down") == nullptr || plugin->findParameter ("Spin Down Mode") == nullptr)
        return juce::Result::fail ("the plug-in has no \"Spin Down\" or \"Spin Down Mode\" parameter: " + options.plugin.getFullPathName());

    plugin->playHead().setPlaying (true);
    plugin->setSpindownMode (options.mode);
    plugin->setSpinDown (false);

    // Write next to the target and move into place at the end, so a failed render never
    // leaves a half-written file under the requested name.
    juce::TemporaryFile temp (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            return juce::Result::fail ("cannot write the output: " + options.output.getFullPathName());

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) renderChannels,
                                           options.floatOutput ? 32 : 24, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");

        stream.release(); // the writer owns it now
    }

    const auto total = source->length();
    const auto onAt = toSamples (options.onSeconds, sampleRate);
    const auto offAt = toSamples (options.offSeconds, sampleRate);
    const int channels = plugin->getNumBufferChannels();
    juce::AudioBuffer<float> block (juce::jmax (channels, renderChannels), options.blockSize);
    int lastReported = -1;

    for (juce::int64 pos = 0; pos < total;)
    {
        // Parameter changes reach the plug-in at the start of a block, so blocks end at the
        // switching times.
        auto blockEnd = juce::jmin (total, pos + options.blockSize);
        if (onAt > pos && onAt < blockEnd) blockEnd = onAt;
        if (offAt > pos && offAt < blockEnd) blockEnd = offAt;

        if (pos == onAt)  plugin->setSpinDown (true);
        if (pos == offAt) plugin->setSpinDown (false);

        const int n = (int) (blockEnd - pos);
        block.setSize (channels, n, false, false, true);
        block.clear();
        source->read (block, pos, n);
        plugin->processBlock (block);

        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            return juce::Result::fail ("writing the output failed (disk full?): " + options.output.getFullPathName());

        pos = blockEnd;

        const int percent = (int) (100 * pos / juce::jmax ((juce::int64) 1, total));
        if (onProgress && total > (juce::int64) (progressFromSeconds * sampleRate)
            && percent / 10 != lastReported / 10)
        {
            lastReported = percent;
            onProgress ((double) pos / (double) total);
        }
    }

    writer.reset();

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished render to " + options.output.getFullPathName());

    return juce::Result::ok();
}
