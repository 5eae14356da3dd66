#pragma once

// The PLUGINSTATE value tree: one state format for the host's project and for preset files.
// Writers build each leaf tree from plain values; readers put a tree's values back into a
// model record. Nothing here needs a processor, so state restore, preset loading, the tests
// and the fuzzer all run the same code. The host-parameter trees that need the parameter
// objects themselves are in ParameterStateTree.h.
//
// Threads: any. The functions only touch the trees and records they are given; callers make
// sure that the records they pass are not written elsewhere at the same time (the live
// model is only written on the message thread).
//
// Reading rules shared by every reader: a tree of another type (compared case-sensitively),
// an invalid tree or a tree without "version" is ignored; the version's value is not
// compared, so newer files still load. Properties that are missing leave their target
// alone; callers that want defaults read into a default-constructed scratch record.

#include <juce_data_structures/juce_data_structures.h>

#include "processor/Model.h"

#include <atomic>
#include <optional>

namespace StateTreeIds
{
// Tree types.
inline const juce::Identifier pluginState { "PLUGINSTATE" };
inline const juce::Identifier parameterState { "ParameterState" };
inline const juce::Identifier spindownModeTree { "SpindownModeTree" };
inline const juce::Identifier spindownTree { "SpindownTree" };
inline const juce::Identifier internalState { "InternalState" };
inline const juce::Identifier curveTree { "CurveTree" };
inline const juce::Identifier fadeoutTree { "FadeoutTree" };
inline const juce::Identifier presetTree { "PresetTree" };

// Properties.
inline const juce::Identifier version { "version" };
inline const juce::Identifier spindownMode { "spindownMode" };
inline const juce::Identifier isSpinningDown { "isSpinningDown" };
inline const juce::Identifier startPointX { "startPointX" };
inline const juce::Identifier startPointY { "startPointY" };
inline const juce::Identifier control1X { "control1X" };
inline const juce::Identifier control1Y { "control1Y" };
inline const juce::Identifier control2X { "control2X" };
inline const juce::Identifier control2Y { "control2Y" };
inline const juce::Identifier endPointX { "endPointX" };
inline const juce::Identifier endPointY { "endPointY" };
inline const juce::Identifier shouldFadeOut { "shouldFadeOut" };
inline const juce::Identifier isPresetDirty { "isPresetDirty" };
inline const juce::Identifier presetName { "presetName" };
} // namespace StateTreeIds

// Every tree of the format carries this as its first property.
constexpr int stateTreeVersion = 1;

// A new, empty tree of the given type with "version" = 1 as its first property.
juce::ValueTree makeVersionedTree (const juce::Identifier& type);

// True when the tree is valid, of exactly this type and has a "version" property.
bool isReadableStateTree (const juce::ValueTree& tree, const juce::Identifier& type);

//==============================================================================
// Leaf writers.
juce::ValueTree makeCurveTree (const Model::Curve& curve);
juce::ValueTree makeFadeoutTree (const Model::Fadeout& fadeout);
juce::ValueTree makePresetTree (const Model::PresetState& presetState);

// The host-parameter leaves from the parameters' values (ParameterStateTree.h reads the
// parameter objects and calls these).
juce::ValueTree makeSpindownTreeFromFlag (bool isSpinningDown);
juce::ValueTree makeSpindownModeTreeFromMode (int spindownMode);

//==============================================================================
// Single-property readers.

// Stores the property as a flag and returns true when the tree has it; otherwise false and
// the flag is left alone.
bool readBoolProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                       std::atomic<bool>& target);

// False (target untouched) when the tree is invalid or lacks the property. Otherwise true;
// the value is stored only when it is finite as a single-precision float, so NaN, infinity
// and numbers beyond the float range never reach the model.
bool readFiniteFloatProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                              float& target);

// The longest start of the text that takes at most maxBytes in UTF-8, in whole characters.
juce::String limitToUtf8Bytes (const juce::String& text, int maxBytes);

//==============================================================================
// Leaf readers.

// Reads the eight coordinates in order; the first missing one ends the reading (it and the
// later fields keep their values). True only when all eight were present.
bool readCurveTree (const juce::ValueTree& tree, Model::Curve& curve);

bool readFadeoutTree (const juce::ValueTree& tree, Model::Fadeout& fadeout);

// The name is looked at only when the dirty flag was present, and cut to
// Model::PresetState::maxNameBytes. True when both were present.
bool readPresetTree (const juce::ValueTree& tree, Model::PresetState& presetState);

// The value a "SpindownTree" asks for, or nothing when the tree is not readable. A missing
// "isSpinningDown" reads as false.
std::optional<bool> readSpindownTreeFlag (const juce::ValueTree& tree);

// The raw mode a "SpindownModeTree" asks for (not yet limited to the parameter's range), or
// nothing when the tree is not readable. A missing "spindownMode" reads as 0.
std::optional<int> readSpindownModeTreeMode (const juce::ValueTree& tree);

//==============================================================================
// The model part of the state.

juce::ValueTree makeInternalStateTree (const Model::Curve& curve, const Model::Fadeout& fadeout,
                                       const Model::PresetState& presetState);

// What an "InternalState" tree asks to change. Each part is set only when its sub-tree is
// present; a present sub-tree is read into a record at its defaults, so the properties it
// lacks come out as defaults rather than as the previous live values.
struct InternalStateParts
{
    std::optional<Model::Curve> curve;
    std::optional<Model::Fadeout> fadeout;
    std::optional<Model::PresetState> presetState;
};

// Looks at the first child of each type. The tree's own type is not examined: callers pick
// the "InternalState" child by type.
InternalStateParts readInternalStateTree (const juce::ValueTree& internalState);
