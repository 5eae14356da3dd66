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
#include "tests/support/ComponentStateStream.h"

#include "processor/StateBlob.h"
#include "processor/StateTree.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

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

// The component state reaches the JUCE client through IComponent::setState as the host's
// stream; the client reads it into a block and splits off its own trailer (8 zero bytes, its
// private data, the private data's size as 8 bytes and the identifier "JUCEPrivateData")
// before the plug-in sees the rest. A damaged project must not take the host down there.
namespace
{
    // What a stream that never ends hands out before it stops after all, so the test stays
    // bounded even when the client reads on.
    constexpr juce::int64 endlessStreamLimit = 64 * 1024 * 1024;

    // The instance's IComponent, which the host hands its streams.
    Steinberg::Vst::IComponent* componentInterfaceOf (HostedPlugin& plugin)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
            }

            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        plugin.instance().getExtensions (visitor);
        return visitor.component;
    }

    // A restore straight through IComponent::setState with a stream of exactly the state's
    // bytes, as hosts give it: the client reads it into a block of that size, so whatever
    // it reads past the state lies outside the block.
    Steinberg::tresult setComponentState (HostedPlugin& plugin, const juce::MemoryBlock& component)
    {
        auto* icomponent = componentInterfaceOf (plugin);

        if (icomponent == nullptr)
            return Steinberg::kInternalError;

        ComponentStateStream stream (component.getData(), component.getSize(), (Steinberg::int64) component.getSize());
        return icomponent->setState (&stream);
    }

    juce::MemoryBlock componentBytesOf (const ComponentState& parts)
    {
        juce::MemoryBlock bytes (parts.pluginBlob);
        bytes.append (parts.clientTrailer.getData(), parts.clientTrailer.getSize());
        return bytes;
    }

    constexpr size_t trailerIdLength = std::char_traits<char>::length (HostPluginState::clientTrailerIdentifier);
    constexpr size_t trailerFixedBytes = 8 + 8 + trailerIdLength;

    struct TrailerSizeCase
    {
        const char* name;
        // The size field's value, from the length of the whole component state.
        juce::uint64 (*sizeFor) (juce::uint64 componentBytes);
        bool pluginStateRestored;
    };

    void PrintTo (const TrailerSizeCase& c, std::ostream* os) { *os << c.name; }

    juce::MemoryBlock withTrailerSize (const ComponentState& parts, juce::uint64 (*sizeFor) (juce::uint64))
    {
        auto bytes = componentBytesOf (parts);
        const auto size = juce::ByteOrder::swapIfBigEndian (sizeFor (bytes.getSize()));
        std::memcpy (static_cast<char*> (bytes.getData()) + bytes.getSize() - trailerIdLength - 8, &size, 8);
        return bytes;
    }

    // A size that fits the bytes before it is taken as it is; one that does not is ignored,
    // and the plug-in's own blob, which carries its own length, is restored.
    const TrailerSizeCase trailerSizeCases[] = {
        { "Zero", [] (juce::uint64) -> juce::uint64 { return 0; }, true },
        { "One", [] (juce::uint64) -> juce::uint64 { return 1; }, true },
        { "OneLessThanWritten", [] (juce::uint64) -> juce::uint64 { return 28; }, true },
        // The private data then starts at the component's first byte: the plug-in gets none.
        { "LargestThatFits", [] (juce::uint64 n) { return n - trailerFixedBytes; }, false },
        { "OneMoreThanFits", [] (juce::uint64 n) { return n - trailerFixedBytes + 1; }, true },
        { "AllBytesBeforeTheSizeField", [] (juce::uint64 n) { return n - 8 - trailerIdLength; }, true },
        { "OneMoreThanTheData", [] (juce::uint64 n) { return n - 8 - trailerIdLength + 1; }, true },
        { "HundredsMoreThanTheData", [] (juce::uint64 n) { return n + 500; }, true },
        { "Bit33Flipped", [] (juce::uint64) -> juce::uint64 { return (juce::uint64 (1) << 33) + 29; }, true },
        { "HighestBitSet", [] (juce::uint64) -> juce::uint64 { return (juce::uint64 (1) << 63) + 29; }, true },
        { "AllOnes", [] (juce::uint64) -> juce::uint64 { return ~juce::uint64 (0); }, true },
    };

    class DamagedTrailerSize : public ::testing::TestWithParam<TrailerSizeCase> {};

    // The component state with the client's private data replaced by other bytes, its size
    // field set to match: the client reads them as a value tree.
    juce::MemoryBlock withPrivateData (const ComponentState& parts, const juce::MemoryBlock& privateData)
    {
        juce::MemoryOutputStream out;
        out.write (parts.pluginBlob.getData(), parts.pluginBlob.getSize());
        out.writeInt64 (0);
        out.write (privateData.getData(), privateData.getSize());
        out.writeInt64 ((juce::int64) privateData.getSize());
        out.write (HostPluginState::clientTrailerIdentifier, trailerIdLength);
        return out.getMemoryBlock();
    }

    // Value trees in JUCE's binary form whose counts and nesting no real one has.
    juce::MemoryBlock binaryTree (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    constexpr int deeperThanAnyStack = 200000;

    struct PrivateDataCase
    {
        const char* name;
        juce::MemoryBlock (*privateData)();
    };

    void PrintTo (const PrivateDataCase& c, std::ostream* os) { *os << c.name; }

    const PrivateDataCase privateDataCases[] = {
        // Two billion properties in 21 bytes: read one by one long after the data has ended.
        { "PropertyCountBeyondTheData", []
          {
              return binaryTree ([] (auto& out)
              {
                  out.writeString ("JUCEPrivateData");
                  out.writeCompressedInt (std::numeric_limits<int>::max());
              });
          } },
        // Each child a level deeper: one recursion per five bytes.
        { "TreesNestedBeyondTheStack", []
          {
              return binaryTree ([] (auto& out)
              {
                  for (int i = 0; i < deeperThanAnyStack; ++i)
                  {
                      out.writeString ("a");
                      out.writeCompressedInt (0);   // properties
                      out.writeCompressedInt (1);   // children
                  }
              });
          } },
        // The bypass property as an array of an array of ...: one recursion per five bytes.
        { "ArraysNestedBeyondTheStack", []
          {
              return binaryTree ([] (auto& out)
              {
                  out.writeString ("JUCEPrivateData");
                  out.writeCompressedInt (1);
                  out.writeString ("Bypass");

                  for (int i = 0; i < deeperThanAnyStack; ++i)
                  {
                      out.writeCompressedInt (1);   // the value's size, as the writer gives it for arrays
                      out.writeByte (7);            // an array ...
                      out.writeCompressedInt (1);   // ... of one element
                  }
              });
          } },
    };

    class DamagedPrivateData : public ::testing::TestWithParam<PrivateDataCase> {};

    // IComponent::setState on a thread of its own, as some hosts restore: false when it has not
    // returned within the time. The instance is then left to that thread (and to the process's
    // end), since it is still inside the call.
    bool setComponentStateWithin (std::unique_ptr<HostedPlugin>& plugin, const juce::MemoryBlock& component,
                                  int timeoutMs)
    {
        auto finished = std::make_shared<juce::WaitableEvent>();
        std::thread restore ([&plugin, component, finished]
        {
            setComponentState (*plugin, component);
            finished->signal();
        });

        if (finished->wait (timeoutMs))
        {
            restore.join();
            return true;
        }

        restore.detach();
        (void) plugin.release();
        return false;
    }

    struct HostStreamCase
    {
        const char* name;
        bool endless;
        std::optional<Steinberg::int64> claimedSize;
    };

    void PrintTo (const HostStreamCase& c, std::ostream* os) { *os << c.name; }

    // Far above the largest state the plug-in takes, far below what the stream can hand out.
    constexpr juce::int64 mostBytesReadFromALongStream = 16 * 1024 * 1024;
    constexpr Steinberg::int64 fourGigabytes = Steinberg::int64 (4) << 30;
    constexpr Steinberg::int64 itsOwnSize = -1;

    const HostStreamCase hostStreamCases[] = {
        { "EndlessWithoutASize", true, std::nullopt },
        { "EndlessClaimingFourGigabytes", true, fourGigabytes },
        // JUCE reads a stream claiming less than 100 MB into a block of the claimed size.
        { "EndlessClaimingJustUnderAHundredMegabytes", true, 100 * 1024 * 1024 - 1 },
        { "StateWithoutASize", false, std::nullopt },
        { "StateClaimingFourGigabytes", false, fourGigabytes },
        { "StateClaimingItsOwnSize", false, itsOwnSize },
    };

    class HostStateStreams : public ::testing::TestWithParam<HostStreamCase> {};
}

TEST_P (DamagedTrailerSize, NeverReadsPastTheStateAndKeepsThePluginsBlobUsable)
{
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto kept = makeState (2, false, tapeStopCurve(), false, true, "Kept");
    plugin->setState (withPluginTree (plugin->getState(), withMarker (kept)));
    ASSERT_TRUE (waitForSavedTree (*plugin, kept));

    const auto good = plugin->getState();
    const auto wanted = makeState (1, false, Model::Curve(), true, false, "From The Project");
    const auto parts = componentStateOf (withPluginTree (good, withMarker (wanted)));
    ASSERT_EQ (parts.clientTrailer.getSize(), trailerFixedBytes + 29) << "the trailer this test damages";

    const auto result = setComponentState (*plugin, withTrailerSize (parts, GetParam().sizeFor));

    if (GetParam().pluginStateRestored)
    {
        EXPECT_EQ (result, Steinberg::kResultOk);
        EXPECT_TRUE (waitForSavedTree (*plugin, wanted)) << pluginTreeOf (plugin->getState()).toXmlString();
    }
    else
    {
        EXPECT_TRUE (pluginTreeOf (plugin->getState()).isEquivalentTo (kept));
    }

    // The instance still works: it restores a whole state.
    plugin->setState (withPluginTree (good, withMarker (kept)));
    EXPECT_TRUE (waitForSavedTree (*plugin, kept));
}

INSTANTIATE_TEST_SUITE_P (StateRoundTrip, DamagedTrailerSize, ::testing::ValuesIn (trailerSizeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The client reads its private data with JUCE's value tree reader, which took counts and
// nesting from the data: a damaged project hung the host or overflowed its stack there.
TEST_P (DamagedPrivateData, IsReadWithinTheDataAndThePluginsBlobRestores)
{
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto wanted = makeState (1, false, tapeStopCurve(), false, false, "From The Project");
    const auto parts = componentStateOf (withPluginTree (plugin->getState(), withMarker (wanted)));

    ASSERT_TRUE (setComponentStateWithin (plugin, withPrivateData (parts, GetParam().privateData()), restoreTimeoutMs))
        << "the restore did not return within " << restoreTimeoutMs << " ms";
    EXPECT_TRUE (waitForSavedTree (*plugin, wanted)) << pluginTreeOf (plugin->getState()).toXmlString();
}

INSTANTIATE_TEST_SUITE_P (StateRoundTrip, DamagedPrivateData, ::testing::ValuesIn (privateDataCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The host's stream may claim any size or never end (a damaged project, a broken host): the
// client reads no more of it than the largest state it takes, and refuses a longer one. A
// real state in a stream that claims too much or nothing is restored.
TEST_P (HostStateStreams, AreReadNoFurtherThanTheLargestStateAndRealStatesRestore)
{
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto kept = makeState (2, false, tapeStopCurve(), false, true, "Kept");
    plugin->setState (withPluginTree (plugin->getState(), withMarker (kept)));
    ASSERT_TRUE (waitForSavedTree (*plugin, kept));

    const auto wanted = makeState (1, false, Model::Curve(), true, false, "From The Project");
    const auto component = componentBytesOf (componentStateOf (withPluginTree (plugin->getState(), withMarker (wanted))));

    const auto& c = GetParam();
    const auto claim = c.claimedSize == itsOwnSize ? std::optional<Steinberg::int64> ((Steinberg::int64) component.getSize())
                                                   : c.claimedSize;
    ComponentStateStream stream (component.getData(), c.endless ? 0 : component.getSize(), claim,
                                 c.endless ? endlessStreamLimit : 0);

    auto* icomponent = componentInterfaceOf (*plugin);
    ASSERT_NE (icomponent, nullptr);
    const auto result = icomponent->setState (&stream);

    if (c.endless)
    {
        EXPECT_LE (stream.getPosition(), mostBytesReadFromALongStream);
        EXPECT_NE (result, Steinberg::kResultOk) << "a state longer than any the plug-in takes is refused";
        EXPECT_TRUE (pluginTreeOf (plugin->getState()).isEquivalentTo (kept));
    }
    else
    {
        EXPECT_EQ (result, Steinberg::kResultOk);
        EXPECT_TRUE (waitForSavedTree (*plugin, wanted)) << pluginTreeOf (plugin->getState()).toXmlString();
    }
}

INSTANTIATE_TEST_SUITE_P (StateRoundTrip, HostStateStreams, ::testing::ValuesIn (hostStreamCases),
                          [] (const auto& info) { return std::string (info.param.name); });
