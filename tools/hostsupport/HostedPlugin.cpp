#include "tools/hostsupport/HostedPlugin.h"

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance,
                            juce::PluginDescription desc)
    : plugin (std::move (instance)), pluginDescription (std::move (desc))
{
    plugin->setPlayHead (&transport);
}

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr)
    {
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, double sampleRate,
                                                  int maxBlockSize, juce::String& error)
{
    juce::PluginDescription description;
    return describe (bundle, description, error) ? load (description, sampleRate, maxBlockSize, error) : nullptr;
}

bool HostedPlugin::describe (const juce::File& bundle, juce::PluginDescription& description, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "plug-in not found: " + bundle.getFullPathName();
        return false;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return false;
    }

    description = *found.getFirst();
    return true;
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::PluginDescription& description, double sampleRate,
                                                  int maxBlockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::String reason;
    auto instance = format.createInstanceFromDescription (description, sampleRate, maxBlockSize, reason);

    if (instance == nullptr)
    {
        error = "the plug-in failed to load: " + (reason.isNotEmpty() ? reason : description.fileOrIdentifier);
        return nullptr;
    }

    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin (std::move (instance), description));

    if (! hosted->prepare (sampleRate, maxBlockSize))
    {
        error = "the plug-in failed to prepare";
        return nullptr;
    }

    return hosted;
}

bool HostedPlugin::prepare (double sampleRate, int maxBlockSize,
                            const juce::AudioProcessor::BusesLayout* layout)
{
    plugin->releaseResources();
    bool accepted = true;

    if (layout != nullptr)
        accepted = plugin->setBusesLayout (*layout);

    currentSampleRate = sampleRate;
    currentMaxBlockSize = juce::jmax (1, maxBlockSize);
    transport.setSampleRate (sampleRate);
    plugin->setRateAndBufferSizeDetails (sampleRate, currentMaxBlockSize);
    plugin->prepareToPlay (sampleRate, currentMaxBlockSize);

    blockBuffer.setSize (getNumBufferChannels(), currentMaxBlockSize, false, true, false);
    midi.ensureSize (256);
    return accepted;
}

int HostedPlugin::getNumBufferChannels() const
{
    return juce::jmax (1, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& name) const
{
    for (auto* p : plugin->getParameters())
        if (p->getName (256) == name)
            return p;

    return nullptr;
}

bool HostedPlugin::setParameter (const juce::String& name, float normalisedValue)
{
    if (auto* p = findParameter (name))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalisedValue);
        p->endChangeGesture();
        return true;
    }

    return false;
}

float HostedPlugin::getParameter (const juce::String& name) const
{
    if (auto* p = findParameter (name))
        return p->getValue();

    return -1.0f;
}

void HostedPlugin::setSpinDown (bool on) { setParameter ("Spin Down", on ? 1.0f : 0.0f); }

void HostedPlugin::setSpindownMode (int mode) { setParameter ("Spin Down Mode", mode >= 2 ? 1.0f : 0.0f); }

void HostedPlugin::processBlock (juce::AudioBuffer<float>& buffer)
{
    midi.clear();
    plugin->processBlock (buffer, midi);
    transport.advance (buffer.getNumSamples());
}

void HostedPlugin::processRange (juce::AudioBuffer<float>& audio, int start, int numSamples, int blockSize)
{
    blockSize = juce::jlimit (1, currentMaxBlockSize, blockSize);
    const int channels = getNumBufferChannels();
    const int end = juce::jmin (audio.getNumSamples(), start + numSamples);

    for (int pos = start; pos < end; pos += blockSize)
    {
        const int n = juce::jmin (blockSize, end - pos);
        // The block buffer keeps its allocation; only its visible size follows the block.
        blockBuffer.setSize (channels, n, false, false, true);

        for (int ch = 0; ch < channels; ++ch)
        {
            if (ch < audio.getNumChannels())
                blockBuffer.copyFrom (ch, 0, audio, ch, pos, n);
            else
                blockBuffer.clear (ch, 0, n);
        }

        processBlock (blockBuffer);

        for (int ch = 0; ch < audio.getNumChannels() && ch < channels; ++ch)
            audio.copyFrom (ch, pos, blockBuffer, ch, 0, n);
    }
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

bool HostedPlugin::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->runDispatchLoopUntil (5);
        else
            juce::Thread::sleep (5);
    }

    return true;
}
