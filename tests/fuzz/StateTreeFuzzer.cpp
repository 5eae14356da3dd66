// Fuzzes the path a host's state blob takes: bytes -> StateBlob::readXml -> value tree ->
// tree readers, and checks that whatever the readers accept survives a write and a read.
// Runs in libFuzzer's single thread.
//
// Input: the first byte picks the mode. Even: the rest is a raw blob, header included.
// Odd: the rest is XML text and gets a correct header, so the fuzzer spends its time on
// the parser and the readers instead of on finding the magic number.

#include "processor/StateBlob.h"
#include "processor/StateTree.h"

#include <cstdint>
#include <cstdlib>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;

    const bool wrapText = (data[0] & 1) != 0;
    const auto* payload = data + 1;
    const auto payloadSize = static_cast<int> (size - 1);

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
