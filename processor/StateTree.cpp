#include "processor/StateTree.h"

#include <cmath>

namespace
{
// Doubles at or beyond this magnitude round to infinity as floats (halfway between FLT_MAX
// and 2^128 rounds to even, i.e. up). Checking before the cast keeps an out-of-range double
// from ever being converted, which the language leaves undefined.
constexpr double firstDoubleRoundingToFloatInfinity = 0x1.ffffffp127;

struct CurveField
{
    const juce::Identifier* property;
    float Model::Curve::* field;
};

// Reading order matters: the first missing property ends the reading.
const CurveField curveFields[] = {
    { &StateTreeIds::startPointX, &Model::Curve::startPointX },
    { &StateTreeIds::startPointY, &Model::Curve::startPointY },
    { &StateTreeIds::control1X, &Model::Curve::control1X },
    { &StateTreeIds::control1Y, &Model::Curve::control1Y },
    { &StateTreeIds::control2X, &Model::Curve::control2X },
    { &StateTreeIds::control2Y, &Model::Curve::control2Y },
    { &StateTreeIds::endPointX, &Model::Curve::endPointX },
    { &StateTreeIds::endPointY, &Model::Curve::endPointY },
};
} // namespace

juce::ValueTree makeVersionedTree (const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    tree.setProperty (StateTreeIds::version, stateTreeVersion, nullptr);
    return tree;
}

bool isReadableStateTree (const juce::ValueTree& tree, const juce::Identifier& type)
{
    return tree.isValid() && tree.getType() == type && tree.hasProperty (StateTreeIds::version);
}

juce::ValueTree makeCurveTree (const Model::Curve& curve)
{
    auto tree = makeVersionedTree (StateTreeIds::curveTree);

    for (const auto& f : curveFields)
        tree.setProperty (*f.property, static_cast<double> (curve.*(f.field)), nullptr);

    return tree;
}

juce::ValueTree makeFadeoutTree (const Model::Fadeout& fadeout)
{
    auto tree = makeVersionedTree (StateTreeIds::fadeoutTree);
    tree.setProperty (StateTreeIds::shouldFadeOut, fadeout.shouldFadeOut.load(), nullptr);
    return tree;
}

juce::ValueTree makePresetTree (const Model::PresetState& presetState)
{
    auto tree = makeVersionedTree (StateTreeIds::presetTree);
    tree.setProperty (StateTreeIds::isPresetDirty, presetState.isPresetDirty.load(), nullptr);
    tree.setProperty (StateTreeIds::presetName, presetState.presetName, nullptr);
    return tree;
}

juce::ValueTree makeSpindownTreeFromFlag (bool isSpinningDown)
{
    auto tree = makeVersionedTree (StateTreeIds::spindownTree);
    tree.setProperty (StateTreeIds::isSpinningDown, isSpinningDown, nullptr);
    return tree;
}

juce::ValueTree makeSpindownModeTreeFromMode (int spindownMode)
{
    auto tree = makeVersionedTree (StateTreeIds::spindownModeTree);
    tree.setProperty (StateTreeIds::spindownMode, spindownMode, nullptr);
    return tree;
}

bool readBoolProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                       std::atomic<bool>& target)
{
    if (! tree.hasProperty (property))
        return false;

    target.store (static_cast<bool> (tree.getProperty (property)));
    return true;
}

bool readFiniteFloatProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                              float& target)
{
    if (! tree.isValid() || ! tree.hasProperty (property))
        return false;

    const auto value = static_cast<double> (tree.getProperty (property));

    if (std::isfinite (value) && std::abs (value) < firstDoubleRoundingToFloatInfinity)
        target = static_cast<float> (value);

    return true;
}

juce::String limitToUtf8Bytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    // Whole characters only: the cut never splits a character's bytes.
    int bytes = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (bytes > maxBytes)
            break;

        ++p;
    }

    return juce::String (text.getCharPointer(), p);
}

bool readCurveTree (const juce::ValueTree& tree, Model::Curve& curve)
{
    if (! isReadableStateTree (tree, StateTreeIds::curveTree))
        return false;

    for (const auto& f : curveFields)
        if (! readFiniteFloatProperty (tree, *f.property, curve.*(f.field)))
            return false;

    return true;
}

bool readFadeoutTree (const juce::ValueTree& tree, Model::Fadeout& fadeout)
{
    if (! isReadableStateTree (tree, StateTreeIds::fadeoutTree))
        return false;

    return readBoolProperty (tree, StateTreeIds::shouldFadeOut, fadeout.shouldFadeOut);
}

bool readPresetTree (const juce::ValueTree& tree, Model::PresetState& presetState)
{
    if (! isReadableStateTree (tree, StateTreeIds::presetTree))
        return false;

    // A name without a dirty flag is not trusted: the pair belongs together.
    if (! readBoolProperty (tree, StateTreeIds::isPresetDirty, presetState.isPresetDirty))
        return false;

    if (! tree.hasProperty (StateTreeIds::presetName))
        return false;

    presetState.presetName = limitToUtf8Bytes (tree.getProperty (StateTreeIds::presetName).toString(),
                                               Model::PresetState::maxNameBytes);
    return true;
}

std::optional<bool> readSpindownTreeFlag (const juce::ValueTree& tree)
{
    if (! isReadableStateTree (tree, StateTreeIds::spindownTree))
        return std::nullopt;

    return static_cast<bool> (tree.getProperty (StateTreeIds::isSpinningDown, false));
}

std::optional<int> readSpindownModeTreeMode (const juce::ValueTree& tree)
{
    if (! isReadableStateTree (tree, StateTreeIds::spindownModeTree))
        return std::nullopt;

    return static_cast<int> (tree.getProperty (StateTreeIds::spindownMode, 0));
}

juce::ValueTree makeInternalStateTree (const Model::Curve& curve, const Model::Fadeout& fadeout,
                                       const Model::PresetState& presetState)
{
    auto tree = makeVersionedTree (StateTreeIds::internalState);
    tree.appendChild (makeCurveTree (curve), nullptr);
    tree.appendChild (makeFadeoutTree (fadeout), nullptr);
    tree.appendChild (makePresetTree (presetState), nullptr);
    return tree;
}

InternalStateParts readInternalStateTree (const juce::ValueTree& internalState)
{
    InternalStateParts parts;

    if (auto curveTree = internalState.getChildWithName (StateTreeIds::curveTree); curveTree.isValid())
    {
        Model::Curve scratch;
        readCurveTree (curveTree, scratch);
        parts.curve = scratch;
    }

    if (auto fadeoutTree = internalState.getChildWithName (StateTreeIds::fadeoutTree); fadeoutTree.isValid())
    {
        Model::Fadeout scratch;
        readFadeoutTree (fadeoutTree, scratch);
        parts.fadeout = scratch;
    }

    if (auto presetTree = internalState.getChildWithName (StateTreeIds::presetTree); presetTree.isValid())
    {
        Model::PresetState scratch;
        readPresetTree (presetTree, scratch);
        parts.presetState = scratch;
    }

    return parts;
}
