// The plug-in's state through the real VST3 path, as a DAW saves and reopens a project: the
// curve, the fade-out option, the mode and the preset status survive a save and a restore
// into a new instance, the restored instance sounds exactly like the first, a restore does
// not mark the project as modified nor send parameter edits back, and a damaged state is
// refused without harm.
//
// JUCE's VST3 host wraps each instance's state in its own "VST3PluginState" XML; the
// plug-in's blob is the "IComponent" part, followed by the JUCE client's private trailer.
// On Linux the client runs its own message thread, so the host's restore arrives off it and
// the plug-in applies the model part a moment later: tests wait for that with a timeout.

#include "tests/host/HostPluginState.h"
#include "tests/host/HostTestSupport.h"

#include "processor/StateBlob.h"
#include "processor/StateTree.h"

#include <atomic>

using namespace HostTestSupport;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    constexpr int restoreTimeoutMs = 5000;

    // The component state split into the plug-in's blob and the client's trailer (empty when
    // there is none).
    struct ComponentState
    {
        juce::MemoryBlock pluginBlob;
        juce::MemoryBlock clientTrailer;
    };

    ComponentState componentStateOf (const juce::MemoryBlock& hostState)
    {
        ComponentState result;
        HostPluginState::splitComponentState (hostState, result.pluginBlob, result.clientTrailer);
        return result;
    }

    using HostPluginState::pluginTreeOf;

    // A host state whose component part is the given bytes, the rest as in the template.
    juce::MemoryBlock withComponentBytes (const juce::MemoryBlock& hostStateTemplate, const juce::MemoryBlock& componentBytes)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostStateTemplate.getData(), (int) hostStateTemplate.getSize());
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (componentBytes.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        return state;
    }

    juce::MemoryBlock withPluginTree (const juce::MemoryBlock& hostStateTemplate, const juce::ValueTree& tree)
    {
        juce::MemoryBlock component;
        StateBlob::writeXml (*tree.createXml(), component);
        component.append (componentStateOf (hostStateTemplate).clientTrailer.getData(),
                          componentStateOf (hostStateTemplate).clientTrailer.getSize());
        return withComponentBytes (hostStateTemplate, component);
    }

    Model::Curve tapeStopCurve()
    {
        Model::Curve c;
        c.startPointX = 0.0f;  c.startPointY = 0.0f;
        c.control1X = 5.0f;    c.control1Y = 70.0f;
        c.control2X = 25.0f;   c.control2Y = 95.0f;
        c.endPointX = 40.0f;   c.endPointY = 100.0f;
        return c;
    }

    juce::ValueTree makeState (int mode, bool spinDown, const Model::Curve& curve, bool fadeOut,
                               bool presetDirty, const juce::String& presetName)
    {
        auto root = makeVersionedTree (StateTreeIds::pluginState);
        auto parameters = makeVersionedTree (StateTreeIds::parameterState);
        parameters.appendChild (makeSpindownModeTreeFromMode (mode), nullptr);
        parameters.appendChild (makeSpindownTreeFromFlag (spinDown), nullptr);
        root.appendChild (parameters, nullptr);
        root.appendChild (makeInternalStateTree (curve, Model::Fadeout (fadeOut), Model::PresetState (presetDirty, presetName)),
                          nullptr);
        return root;
    }

    // A property that the plug-in's readers ignore and its writers never write (preset files
    // from other versions carry it). A restored tree with it differs from every tree the
    // plug-in saves, so its disappearance from the saved state shows that the deferred
    // restore has run.
    juce::ValueTree withMarker (juce::ValueTree tree)
    {
        tree = tree.createCopy();
        tree.setProperty ("pluginVersion", "0.0.0-test", nullptr);
        return tree;
    }

    bool waitForSavedTree (HostedPlugin& plugin, const juce::ValueTree& expected)
    {
        return HostedPlugin::waitUntil ([&] { return pluginTreeOf (plugin.getState()).isEquivalentTo (expected); },
                                        restoreTimeoutMs);
    }

    // What the instance tells its host; called on the client's message thread.
    struct HostNotifications final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterEdits; }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++projectModified;
        }

        std::atomic<int> parameterEdits { 0 }, projectModified { 0 };
    };

    // A spindown of a chord, engaged half a second in, rendered to its end and a little more.
    juce::AudioBuffer<float> renderSpindown (HostedPlugin& plugin)
    {
        plugin.playHead().setPlaying (false);
        auto audio = TestSignal::chord (rate, 6.0, 2);
        const int engageAt = (samplesAt (0.5, rate) / block) * block;

        plugin.processRange (audio, 0, engageAt, block);
        plugin.setSpinDown (true);
        plugin.processRange (audio, engageAt, audio.getNumSamples() - engageAt, block);
        return audio;
    }
}

TEST (StateRoundTrip, ModelAndParametersSurviveASaveAndARestoreIntoANewInstance)
{
    const auto wanted = makeState (2, false, tapeStopCurve(), false, true, juce::String::fromUTF8 ("Tape Stöp"));

    auto first = loadPlugin (rate, block);
    ASSERT_NE (first, nullptr);
    first->setState (withPluginTree (first->getState(), withMarker (wanted)));
    ASSERT_TRUE (waitForSavedTree (*first, wanted)) << pluginTreeOf (first->getState()).toXmlString();
    EXPECT_GT (first->getParameter ("Spin Down Mode"), 0.5f);

    const auto saved = first->getState();

    auto second = loadPlugin (rate, block);
    ASSERT_NE (second, nullptr);
    ASSERT_FALSE (pluginTreeOf (second->getState()).isEquivalentTo (wanted));
    second->setState (withPluginTree (saved, withMarker (pluginTreeOf (saved))));
    ASSERT_TRUE (waitForSavedTree (*second, wanted)) << pluginTreeOf (second->getState()).toXmlString();

    EXPECT_EQ (componentStateOf (second->getState()).pluginBlob, componentStateOf (saved).pluginBlob)
        << "the second instance saves exactly what the first saved";
    EXPECT_GT (second->getParameter ("Spin Down Mode"), 0.5f);
    EXPECT_LT (second->getParameter ("Spin Down"), 0.5f);
}

TEST (StateRoundTrip, RestoredInstanceSoundsExactlyLikeTheOriginal)
{
    const auto wanted = makeState (1, false, tapeStopCurve(), false, false, "Tape Stop");

    auto first = loadPlugin (rate, block);
    ASSERT_NE (first, nullptr);
    first->setState (withPluginTree (first->getState(), withMarker (wanted)));
    ASSERT_TRUE (waitForSavedTree (*first, wanted));

    auto second = loadPlugin (rate, block);
    ASSERT_NE (second, nullptr);
    second->setState (withPluginTree (first->getState(), withMarker (wanted)));
    ASSERT_TRUE (waitForSavedTree (*second, wanted));

    auto untouched = loadPlugin (rate, block);
    ASSERT_NE (untouched, nullptr);

    const auto fromFirst = renderSpindown (*first);
    const auto fromSecond = renderSpindown (*second);
    const auto withDefaults = renderSpindown (*untouched);
    ASSERT_TRUE (allFinite (fromFirst));

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (fromFirst, fromSecond, ch, 0, fromFirst.getNumSamples()), 0.0f) << "channel " << ch;

    // The restored curve ends the run at 40 % of the longest one; the default curve runs on.
    EXPECT_GT (maxDifference (fromFirst, withDefaults, 0, 0, fromFirst.getNumSamples()), 0.05f)
        << "the restored state had no effect on the sound";
    const int afterShortRun = samplesAt (0.5 + 4.0 + 0.2, rate);
    EXPECT_LT (peak (fromSecond, 0, afterShortRun, fromSecond.getNumSamples() - afterShortRun), 1.0e-4f)
        << "the restored curve's shorter run did not end in silence";
}

TEST (StateRoundTrip, RestoreNeitherMarksTheProjectModifiedNorSendsParameterEdits)
{
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    HostNotifications host;
    plugin->instance().addListener (&host);

    const auto wanted = makeState (2, true, tapeStopCurve(), false, true, "Loaded");
    plugin->setState (withPluginTree (plugin->getState(), withMarker (wanted)));

    // The host reads the parameters back inside its restore; what counts is what follows.
    host.parameterEdits = 0;
    host.projectModified = 0;
    // The client tells the host on its own message thread, inside the job that applies the
    // restore and before that job lets go of the restored bytes: once the saved state is no
    // longer those bytes, every notification the restore causes has arrived.
    EXPECT_TRUE (waitForSavedTree (*plugin, wanted));

    EXPECT_EQ (host.projectModified.load(), 0) << "opening a project must not mark it as modified";
    EXPECT_EQ (host.parameterEdits.load(), 0) << "the restore must not come back as parameter edits";
    EXPECT_GT (plugin->getParameter ("Spin Down Mode"), 0.5f);
    EXPECT_GT (plugin->getParameter ("Spin Down"), 0.5f);

    plugin->instance().removeListener (&host);
}

TEST (StateRoundTrip, DamagedStatesAreRefusedAndTheInstanceKeepsItsState)
{
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto wanted = makeState (2, false, tapeStopCurve(), false, true, "Kept");
    plugin->setState (withPluginTree (plugin->getState(), withMarker (wanted)));
    ASSERT_TRUE (waitForSavedTree (*plugin, wanted));

    const auto good = plugin->getState();
    const auto goodComponent = componentStateOf (good);

    juce::MemoryBlock truncated (goodComponent.pluginBlob.getData(), goodComponent.pluginBlob.getSize() / 2);
    juce::MemoryBlock random (777);
    juce::Random (42).fillBitsRandomly (random.getData(), random.getSize());
    juce::MemoryBlock notAState;
    StateBlob::writeXml (juce::XmlElement ("Something"), notAState);

    const std::pair<const char*, juce::MemoryBlock> damaged[] = {
        { "truncated", truncated },
        { "random bytes", random },
        { "XML of another kind", notAState },
        { "a single byte", juce::MemoryBlock (1, true) },
    };

    for (const auto& [name, component] : damaged)
    {
        plugin->setState (withComponentBytes (good, component));
        // Nothing is left pending and nothing changes: the next save is the kept state.
        EXPECT_TRUE (pluginTreeOf (plugin->getState()).isEquivalentTo (wanted)) << name;
        EXPECT_GT (plugin->getParameter ("Spin Down Mode"), 0.5f) << name;
    }
}
