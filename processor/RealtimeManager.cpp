#include "processor/RealtimeManager.h"

#include "processor/PluginProcessor.h"

//==============================================================================
int RealtimeManager::MessageThreadQueue::getNumPending() const noexcept
{
    const int pending = writeIndex.load() - readIndex.load();
    return pending < 0 ? pending + numSlots : pending;
}

void RealtimeManager::MessageThreadQueue::drain()
{
    consume (true);
}

void RealtimeManager::MessageThreadQueue::discard()
{
    consume (false);
}

void RealtimeManager::MessageThreadQueue::consume (bool run)
{
    int read = readIndex.load();

    while (read != writeIndex.load())
    {
        auto& slot = slots[(std::size_t) read];

        if (run && slot.invoke != nullptr)
        {
            // A throwing item must not stop the queue (or escape into a timer callback).
            try { slot.invoke (slot.storage); }
            catch (...) {}
        }

        if (slot.destroy != nullptr)
            slot.destroy (slot.storage);

        slot.invoke = nullptr;
        slot.destroy = nullptr;
        read = (read + 1) % numSlots;
        readIndex.exchange (read);
    }
}

void RealtimeManager::MessageThreadQueueDrainer::timerCallback()
{
    const bool hadWork = owner.queue.getNumPending() > 0;
    owner.drainMessageThreadQueue();

    if (hadWork)
    {
        emptyDrains = 0;
        if (getTimerInterval() != intervalMs)
            startTimer (intervalMs);
    }
    else if (++emptyDrains >= emptyDrainsBeforeIdle && getTimerInterval() != idleIntervalMs)
    {
        startTimer (idleIntervalMs);
    }
}

//==============================================================================
RealtimeManager::RealtimeManager (PluginProcessor& processorToSync)
    : drainer (*this),
      processor (processorToSync)
{
    for (auto& value : curve)
        value.store (0.0f);

    drainer.startTimer (MessageThreadQueueDrainer::intervalMs);
}

RealtimeManager::~RealtimeManager()
{
    drainer.stopTimer();
    engineHost.reset();
    discardMessageThreadQueue();
}

void RealtimeManager::drainMessageThreadQueue()
{
    queue.drain();
}

void RealtimeManager::discardMessageThreadQueue()
{
    queue.discard();
}

juce::String RealtimeManager::getDebugText() const
{
    // The spindown flag as the audio thread last saw it: it may trail the parameter by a block.
    return juce::String ("-- Manager --")
         + "\nMessage Thread Queue Pending: " + juce::String (queue.getNumPending())
         + (isSpinningDown.load() ? "\nIs Spinning Down: On" : "\nIs Spinning Down: Off")
         + "\n\n-- Debug Log --"
         + "\nNo log data available.";
}

void RealtimeManager::syncFromProcessor()
{
    // 1. Current values.
    const bool spinning = processor.spinDownParameter->get();  // on at 0.5 and above
    const int mode = processor.spinDownModeParameter->get();    // rounded to the nearest integer
    const bool fade = processor.shouldFadeOut.load();
    const auto newCurve = processor.curveExchange.read();
    const float rate = processor.sampleRate.load();
    const int channels = processor.numChannels.load();
    const int prepareBlock = processor.prepareBlockSize.load();
    const int currentBlock = processor.currentBlockSize.load();
    const int maxBlock = processor.maxBlockSize.load();
    const bool playing = processor.isPlaying.load();
    const bool inAudacity = processor.hostIsAudacity.load();

    // 2. Differences from the last synchronisation; a rebuild starts from nothing.
    const bool rebuilding = rebuildEngineHost.load();

    bool curveChanged = false, formatChanged = false, blockChanged = false;
    bool runStarted = false, runStopped = false, modeChanged = false, fadeChanged = false;
    bool transportStopped = false, transportStarted = false;

    if (! rebuilding)
    {
        for (size_t i = 0; i < curve.size(); ++i)
            curveChanged = curveChanged || ! (newCurve[i] == curve[i].load());  // a NaN counts as changed

        formatChanged = rate != sampleRate.load() || channels != numChannels.load();
        blockChanged = ! formatChanged && maxBlock != maxBlockSize.load();

        const bool wasSpinning = isSpinningDown.load();
        runStarted = ! wasSpinning && spinning;
        runStopped = wasSpinning && ! spinning;

        modeChanged = mode != spindownMode.load();
        fadeChanged = fade != shouldFadeOut.load();

        const bool wasPlaying = isPlaying.load();
        transportStopped = wasPlaying && ! playing;
        transportStarted = ! wasPlaying && playing;
    }

    // 3. Snapshot. Only what changed is written: an exchange is a locked instruction, and
    // twenty of them a block were most of this function's cost at small block sizes.
    exchangeIfChanged (sampleRate, rate);
    exchangeIfChanged (numChannels, channels);
    exchangeIfChanged (prepareBlockSize, prepareBlock);
    exchangeIfChanged (currentBlockSize, currentBlock);
    exchangeIfChanged (maxBlockSize, maxBlock);
    for (size_t i = 0; i < curve.size(); ++i)
        exchangeIfChanged (curve[i], newCurve[i]);
    exchangeIfChanged (isSpinningDown, spinning);
    exchangeIfChanged (spindownMode, mode);
    exchangeIfChanged (shouldFadeOut, fade);
    exchangeIfChanged (isPlaying, playing);

    // 4. Engine host: build it, or follow format and run changes.
    if (rebuilding)
    {
        engineHost = std::make_unique<SpindownEngineHost>();

        // The fresh host is not engaged, so Studio replaces the Classic engine at once.
        engineHost->requestEngine (SpindownEngineHost::studio);
        engineHost->prepare (rate, channels, maxBlock);
        engineHost->setCurve (newCurve[0], newCurve[1], newCurve[2], newCurve[3],
                              newCurve[4], newCurve[5], newCurve[6], newCurve[7]);
        engineHost->setShouldFadeOut (fade);
        engineHost->setDirection (mode);

        // "Spin Down" already on (a project reload): the run starts with the first block.
        if (! inAudacity && spinning)
            engineHost->setEngaged (true);
    }
    else
    {
        if (formatChanged)
        {
            engineHost->prepare (rate, channels, maxBlock);
        }
        else if (blockChanged)
        {
            engineHost->maxBlockSize = maxBlock;
            forEachEngine ([maxBlock] (OstrelSpindownBase& engine) { engine.setMaxBlockSize (maxBlock); });
        }

        if (inAudacity)
        {
            // Audacity renders by starting the plug-in anew for every pass; the edges of
            // "Spin Down" mean nothing there, each pass is a fresh run from position 0.
            if (processor.audacityRestartPending.load())
            {
                engineHost->setDirection (mode);
                engineHost->setEngaged (false);
                engineHost->setEngaged (true);
                processor.audacityRestartPending.exchange (false);
            }
        }
        else if (runStarted || runStopped)
        {
            engineHost->setEngaged (spinning);
            processor.progress.exchange (juce::jlimit (0.0f, 1.0f, engineHost->getProgress()));
        }
    }

    // 5. Transport.
    if (transportStopped)
    {
        engineHost->idle = true;
        forEachEngine ([] (OstrelSpindownBase& engine) { engine.stopWithShortFade(); });
    }
    else if (transportStarted)
    {
        engineHost->idle = false;
        forEachEngine ([] (OstrelSpindownBase& engine)
        {
            engine.idle = false;
            engine.stopFadeRemaining = 0;
            engine.reset();
        });
    }

    // 6. Progress of the running run.
    if (spinning || inAudacity)
    {
        float runProgress = 0.0f;
        if (const auto* engine = engineHost->currentEngine.get();
            engine != nullptr && engine->engaged && engine->runLength > 0)
            runProgress = juce::jlimit (0.0f, 1.0f, (float) engine->runPosition / (float) engine->runLength);

        // A running run moves on every block, so this is written every block: a plain
        // release store, not a locked exchange. Only the editor's poll reads it.
        processor.progress.store (runProgress, std::memory_order_release);
    }

    // 7. Settings after engagement: an engagement above uses the engine state from before
    // this block's curve, fade and direction, and a direction change mirrors a running run.
    if (curveChanged)
        engineHost->setCurve (newCurve[0], newCurve[1], newCurve[2], newCurve[3],
                              newCurve[4], newCurve[5], newCurve[6], newCurve[7]);
    if (fadeChanged)
        engineHost->setShouldFadeOut (fade);
    if (modeChanged)
        engineHost->setDirection (mode);

    // 8.
    if (rebuilding)
        rebuildEngineHost.exchange (false);
}
