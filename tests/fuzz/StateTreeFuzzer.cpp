// Fuzzes the paths a host's state takes into the plug-in. Two of them go straight to the
// processor's readers: bytes -> StateBlob::readXml -> value tree -> tree readers, checking that
// whatever the readers accept survives a write and a read. The third is the whole component
// state as a VST3 host hands it over: IComponent::setState of the real VST3 client (its reading
// of the host's stream and of its own trailer at the end of the state), then the processor's
// restore, then a save. Runs in libFuzzer's thread; the VST3 client runs its own message
// thread, on which the processor applies a restore that came from another thread.
//
// Input: the first byte picks the mode.
// - Bit 1 clear, bit 0 clear: the rest is a raw blob, header included.
// - Bit 1 clear, bit 0 set: the rest is XML text and gets a correct header, so the fuzzer
//   spends its time on the parser and the readers instead of on finding the magic number.
// - Bit 1 set: the rest is a component state; bits 2 and 3 pick how the host's stream
//   answers for its size: truthfully, not at all, four gigabytes, or half the real size.

#include "processor/StateBlob.h"
#include "processor/StateTree.h"
#include "tests/support/ComponentStateStream.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

// The VST3 client's entry point, linked into this program.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}

juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    StateBlob::writeXml (*tree.createXml(), blob);
    return StateBlob::readTree (blob.getData(), static_cast<int> (blob.getSize()));
}

void checkRoundTrips (const InternalStateParts& parts)
{
    if (parts.curve.has_value())
    {
        Model::Curve restored { -1, -1, -1, -1, -1, -1, -1, -1 };
        check (readCurveTree (throughXml (makeCurveTree (*parts.curve)), restored));
        check (restored == *parts.curve);
    }

    if (parts.fadeout.has_value())
    {
        Model::Fadeout restored (! parts.fadeout->shouldFadeOut.load());
        check (readFadeoutTree (throughXml (makeFadeoutTree (*parts.fadeout)), restored));
        check (restored.shouldFadeOut.load() == parts.fadeout->shouldFadeOut.load());
    }

    if (parts.presetState.has_value())
    {
        Model::PresetState restored (! parts.presetState->isPresetDirty.load(), "x");
        check (readPresetTree (throughXml (makePresetTree (*parts.presetState)), restored));
        check (restored.isPresetDirty.load() == parts.presetState->isPresetDirty.load());
        // The XML writer cannot carry every code point (for example control characters),
        // so only names made of printable text must come back unchanged.
        const auto& name = parts.presetState->presetName;
        if (name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.<>&\"'"))
            check (restored.presetName == name);
    }
}

// Every reader on every tree: the readers must cope with trees of any shape.
void readEverything (const juce::ValueTree& tree, int depth)
{
    Model::Curve curve;
    readCurveTree (tree, curve);
    Model::Fadeout fadeout;
    readFadeoutTree (tree, fadeout);
    Model::PresetState preset;
    readPresetTree (tree, preset);
    (void) readSpindownTreeFlag (tree);
    (void) readSpindownModeTreeMode (tree);
    checkRoundTrips (readInternalStateTree (tree));

    if (depth < 16)
        for (const auto& child : tree)
            readEverything (child, depth + 1);
}

// One instance of the plug-in's audio component for the whole run, made through the VST3
// client's factory as a host makes it.
Steinberg::Vst::IComponent& theComponent()
{
    static Steinberg::Vst::IComponent* const component = []
    {
        using namespace Steinberg;
        auto* factory = GetPluginFactory();
        check (factory != nullptr);

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;

            void* instance = nullptr;
            check (factory->createInstance (info.cid, Vst::IComponent::iid, &instance) == kResultOk);
            auto* created = static_cast<Vst::IComponent*> (instance);
            check (created->initialize (nullptr) == kResultOk);
            return created;
        }

        std::abort();
    }();

    return *component;
}

// Runs whatever the processor has posted to its message thread so far (a restore from a host
// thread is applied there), so each input starts from a settled instance and that work is
// fuzzed too.
void settleMessageThread()
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void*) -> void* { return nullptr; }, nullptr);
}

void restoreComponentState (const std::uint8_t* state, size_t size, int streamSizeAnswer)
{
    std::optional<Steinberg::int64> claim;

    switch (streamSizeAnswer)
    {
        case 0:  claim = (Steinberg::int64) size; break;
        case 1:  break;
        case 2:  claim = Steinberg::int64 (4) << 30; break;
        default: claim = (Steinberg::int64) size / 2; break;
    }

    auto& component = theComponent();
    ComponentStateStream restored (state, size, claim);
    component.setState (&restored);
    settleMessageThread();

    // Whatever it took, the instance still saves a state, and takes that state back.
    ComponentStateStream saved (nullptr, 0, std::nullopt);
    check (component.getState (&saved) == Steinberg::kResultOk);
    check (saved.getData().getSize() > 0);

    ComponentStateStream again (saved.getData().getData(), saved.getData().getSize(), (Steinberg::int64) saved.getData().getSize());
    check (component.setState (&again) == Steinberg::kResultOk);
    settleMessageThread();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;

    const auto* payload = data + 1;
    const auto payloadSize = static_cast<int> (size - 1);

    if ((data[0] & 2) != 0)
    {
        restoreComponentState (payload, size - 1, (data[0] >> 2) & 3);
        return 0;
    }

    const bool wrapText = (data[0] & 1) != 0;

    juce::ValueTree tree;

    if (wrapText)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (static_cast<int> (StateBlob::magicXmlNumber));
        out.writeInt (payloadSize);
        out.write (payload, static_cast<size_t> (payloadSize));
        out.writeByte (0);
        out.flush();
        tree = StateBlob::readTree (blob.getData(), static_cast<int> (blob.getSize()));
    }
    else
    {
        tree = StateBlob::readTree (payload, payloadSize);
    }

    if (! tree.isValid())
        return 0;

    // The path a restore takes: the first "ParameterState" and "InternalState" children.
    const auto parameterState = tree.getChildWithName (StateTreeIds::parameterState);
    (void) readSpindownModeTreeMode (parameterState.getChildWithName (StateTreeIds::spindownModeTree));
    (void) readSpindownTreeFlag (parameterState.getChildWithName (StateTreeIds::spindownTree));
    checkRoundTrips (readInternalStateTree (tree.getChildWithName (StateTreeIds::internalState)));

    readEverything (tree, 0);
    return 0;
}
