#include "engines/SpindownEngineHost.h"
#include "engines/OstrelSpindownClassic.h"
#include "engines/OstrelSpindownDirty.h"
#include "engines/OstrelSpindownMechanical.h"
#include "engines/OstrelSpindownStudio.h"

SpindownEngineHost::SpindownEngineHost()
    : currentEngine (createEngine (classic))
{
}

SpindownEngineHost::~SpindownEngineHost()
{
    nextEngine.reset();
    currentEngine.reset();
    retiredEngine.reset();
}

void SpindownEngineHost::prepare (float newSampleRate, int newNumChannels, int newMaxBlockSize)
{
    retiredEngine.reset();
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    maxBlockSize = newMaxBlockSize;
    prepared = true;

    for (auto* engine : { currentEngine.get(), nextEngine.get() })
    {
        if (engine == nullptr)
            continue;
        engine->prepare (sampleRate, numChannels, maxBlockSize);
        applyHostSettings (*engine);
        applyDirtySettings (*engine);
    }

    sizeCrossfadeBuffers (numChannels, juce::jmax (maxBlockSize, OstrelSpindownBase::minimumScratchSamples));
}

void SpindownEngineHost::setCurve (float sx, float sy, float c1x, float c1y, float c2x, float c2y, float ex, float ey)
{
    startX = sx; startY = sy;
    control1X = c1x; control1Y = c1y;
    control2X = c2x; control2Y = c2y;
    endX = ex; endY = ey;

    for (auto* engine : { currentEngine.get(), nextEngine.get() })
        if (engine != nullptr)
            engine->setCurve (sx, sy, c1x, c1y, c2x, c2y, ex, ey);
}

void SpindownEngineHost::setEngaged (bool on)
{
    engaged = on;
    for (auto* engine : { currentEngine.get(), nextEngine.get() })
        if (engine != nullptr)
            engine->setEngaged (on);
}

void SpindownEngineHost::setShouldFadeOut (bool on)
{
    shouldFadeOut = on;
    for (auto* engine : { currentEngine.get(), nextEngine.get() })
        if (engine != nullptr)
            engine->shouldFadeOut = on;
}

void SpindownEngineHost::setDirection (int mode)
{
    if (mode != 1 && mode != 2)
        return;

    direction = mode == 1 ? 0 : 1;
    for (auto* engine : { currentEngine.get(), nextEngine.get() })
        if (engine != nullptr && engine->direction != direction)
            turnEngine (*engine, direction);
}

void SpindownEngineHost::turnEngine (OstrelSpindownBase& engine, int newDirection)
{
    const bool toSpindown = newDirection == 0;
    const bool finished = engine.direction != newDirection && engine.runPosition >= engine.runLength;
    const bool releasing = ! engine.engaged && engine.releaseFadeRemaining > 0;

    // A run turned around goes on from the mirrored point of the curve.
    if ((engine.engaged || releasing) && engine.runLength > 0)
        engine.runPosition = engine.runLength - engine.runPosition;

    // A finished run turned around starts a new one from its beginning. Its read head has
    // been left where the old run ended (a held spindown's keeps crawling at the curve's end
    // speed, however long the hold), so it starts again three samples behind the newest
    // sample, as at every engagement.
    if (finished)
    {
        engine.resyncReadHead();

        // A finished spinup was playing the live input: hand over from it without a jump.
        // A held spindown was silent, and a spinup starts from there.
        if (toSpindown)
            engine.beginEntryFade();
    }

    engine.direction = newDirection;
}

float SpindownEngineHost::getProgress() const
{
    if (currentEngine == nullptr || ! currentEngine->engaged || currentEngine->runLength <= 0)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float) currentEngine->runPosition / (float) currentEngine->runLength);
}

std::unique_ptr<OstrelSpindownBase> SpindownEngineHost::createEngine (int type)
{
    std::unique_ptr<OstrelSpindownBase> engine;
    switch (type)
    {
        case mechanical: engine = std::make_unique<OstrelSpindownMechanical>(); break;
        case studio:     engine = std::make_unique<OstrelSpindownStudio>(); break;
        case dirty:      engine = std::make_unique<OstrelSpindownDirty>(); break;
        default:         engine = std::make_unique<OstrelSpindownClassic>(); break;
    }

    applyHostSettings (*engine);
    applyDirtySettings (*engine);
    return engine;
}

void SpindownEngineHost::applyHostSettings (OstrelSpindownBase& engine)
{
    if (prepared && (engine.historyLength <= 0 || engine.sampleRate != sampleRate
                     || engine.numChannels != numChannels || engine.maxBlockSize != maxBlockSize))
        engine.prepare (sampleRate, numChannels, maxBlockSize);

    engine.setCurve (startX, startY, control1X, control1Y, control2X, control2Y, endX, endY);

    if (engine.direction != direction)
        turnEngine (engine, direction);

    engine.shouldFadeOut = shouldFadeOut;

    engine.spinupCrossfadeSeconds = juce::jlimit (0.0f, 5.0f, spinupCrossfadeSeconds);
    engine.spinupCrossfadeSamples = roundToSamples ((double) (engine.spinupCrossfadeSeconds * engine.sampleRate));
    engine.spinupCrossfadeEnabled = spinupCrossfadeEnabled;

    const float duration = juce::jmax (maxDurationSeconds, 0.01f);
    if (duration != engine.maxDurationSeconds)
    {
        engine.maxDurationSeconds = duration;
        engine.recomputeLength();
    }

    const float semitones = juce::jlimit (1.0f, 96.0f, maxSemitones);
    if (semitones != engine.maxSemitones)
    {
        engine.maxSemitones = semitones;
        if (engine.numChannels > 0)
            engine.prepare (engine.sampleRate, engine.numChannels, engine.maxBlockSize);
    }

    engine.idle = idle;
    engine.stopFadeRemaining = 0;

    if (engaged)
    {
        if (! engine.engaged)
        {
            engine.reset();
            engine.onEngage();
        }
        engine.engaged = true;
    }
}

void SpindownEngineHost::applyDirtySettings (OstrelSpindownBase& engine)
{
    if (auto* dirtyEngine = dynamic_cast<OstrelSpindownDirty*> (&engine))
    {
        dirtyEngine->drive = juce::jlimit (1.0f, 8.0f, dirtyDrive);
        dirtyEngine->depth1 = juce::jlimit (0.0f, 2.0f, dirtyDepth1);
        dirtyEngine->depth2 = juce::jlimit (0.0f, 1.0f, dirtyDepth2);
        dirtyEngine->rate1 = juce::jlimit (0.01f, 5.0f, dirtyRate1);
        dirtyEngine->rate2 = juce::jlimit (0.1f, 40.0f, dirtyRate2);
    }
}

void SpindownEngineHost::switchEngineNow (int type)
{
    currentEngine = createEngine (type);
    currentType = requestedType = type;
    nextEngine.reset();
    crossfadeRemaining = 0;
}

void SpindownEngineHost::requestEngine (int type)
{
    retiredEngine.reset();
    requestedType = type;

    if (currentType == type && nextEngine == nullptr)
        return;

    if (! engaged || currentEngine == nullptr)
    {
        switchEngineNow (type);
        return;
    }

    nextEngine = createEngine (type);
    handOverRunningState (*currentEngine, *nextEngine);
    applyDirtySettings (*nextEngine);

    crossfadeLength = crossfadeRemaining = maxBlockSize < 1 ? defaultCrossfadeLength
                                                            : juce::jmax (minimumCrossfadeLength, maxBlockSize);
}

void SpindownEngineHost::handOverRunningState (const OstrelSpindownBase& from, OstrelSpindownBase& to)
{
    to.sampleRate = from.sampleRate;
    to.numChannels = from.numChannels;
    to.maxBlockSize = from.maxBlockSize;
    to.startX = from.startX;       to.startY = from.startY;
    to.control1X = from.control1X; to.control1Y = from.control1Y;
    to.control2X = from.control2X; to.control2Y = from.control2Y;
    to.endX = from.endX;           to.endY = from.endY;
    to.maxDurationSeconds = from.maxDurationSeconds;
    to.maxSemitones = from.maxSemitones;
    to.runLength = from.runLength;
    to.runPosition = from.runPosition;
    to.historyLength = from.historyLength;
    to.writeIndex = from.writeIndex;
    to.readPosition = from.readPosition;

    to.history.setSize (from.history.getNumChannels(), from.history.getNumSamples(), false, false, true);
    to.history.clear();
    for (int ch = 0; ch < from.history.getNumChannels(); ++ch)
        to.history.copyFrom (ch, 0, from.history, ch, 0, from.history.getNumSamples());

    to.setMaxBlockSize (from.maxBlockSize);
    to.releaseFadeSamples = from.releaseFadeSamples;
    to.releaseFadeRemaining = from.releaseFadeRemaining;
    to.stopFadeSamples = from.stopFadeSamples;
    to.stopFadeRemaining = from.stopFadeRemaining;
    to.entryFadeSamples = from.entryFadeSamples;
    to.entryFadeRemaining = from.entryFadeRemaining;
    to.shouldFadeOut = from.shouldFadeOut;
    to.fadeOutSamples = from.fadeOutSamples;
    to.fadeOutSeconds = from.fadeOutSeconds;
    to.spinupCrossfadeEnabled = from.spinupCrossfadeEnabled;
    to.spinupCrossfadeSeconds = from.spinupCrossfadeSeconds;
    to.spinupCrossfadeSamples = from.spinupCrossfadeSamples;
    to.idle = from.idle;
    to.engaged = from.engaged;
    to.direction = from.direction;
    to.referenceRendering = from.referenceRendering;
}

void SpindownEngineHost::sizeCrossfadeBuffers (int channels, int numSamples)
{
    crossfadeBufferOld.setSize (channels, numSamples, false, false, true);
    crossfadeBufferNew.setSize (channels, numSamples, false, false, true);
}

void SpindownEngineHost::process (juce::AudioBuffer<float>& buffer)
{
    if (currentEngine == nullptr)
        return;

    if (nextEngine == nullptr || crossfadeRemaining <= 0)
    {
        currentEngine->process (buffer);
        return;
    }

    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    sizeCrossfadeBuffers (channels, n);
    crossfadeBufferOld.makeCopyOf (buffer, true);
    crossfadeBufferNew.makeCopyOf (buffer, true);

    currentEngine->process (crossfadeBufferOld);
    nextEngine->process (crossfadeBufferNew);
    crossfadeEngineOutputs (buffer, crossfadeBufferOld, crossfadeBufferNew, crossfadeRemaining, crossfadeLength);

    crossfadeRemaining = juce::jmax (0, crossfadeRemaining - n);
    if (crossfadeRemaining == 0)
    {
        // The engine that faded out holds megabytes: freeing them here would be a system
        // call in the audio callback. It is parked and freed by the next call that may
        // allocate anyway (prepare or a flavour request) or with the host.
        retiredEngine = std::move (currentEngine);
        currentEngine = std::move (nextEngine);
        currentType = requestedType;
        crossfadeRemaining = 0;
    }
}

void SpindownEngineHost::crossfadeEngineOutputs (juce::AudioBuffer<float>& out,
                                                 const juce::AudioBuffer<float>& oldOutput,
                                                 const juce::AudioBuffer<float>& newOutput,
                                                 int remaining, int length)
{
    const int channels = juce::jmin (out.getNumChannels(), oldOutput.getNumChannels(), newOutput.getNumChannels());
    const int n = juce::jmin (out.getNumSamples(), oldOutput.getNumSamples(), newOutput.getNumSamples());
    const float divisor = (float) juce::jmax (1, length);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* o = out.getWritePointer (ch);
        const float* a = oldOutput.getReadPointer (ch);
        const float* b = newOutput.getReadPointer (ch);

        // Plain loop over independent samples: the compiler vectorises it.
        for (int i = 0; i < n; ++i)
        {
            const float w = juce::jlimit (0.0f, 1.0f, 1.0f - (float) juce::jmax (0, remaining - i) / divisor);
            o[i] = (1.0f - w) * a[i] + w * b[i];
        }
    }
}
