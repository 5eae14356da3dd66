#pragma once

// The five presets the plug-in ships. They are built in code, not stored in the binary as
// files: the editor hands the list to PresetManager::installFactoryPresets, which writes
// them into the "Default Presets" folder stamped with the build's version text.
//
// Message thread (the editor's constructor); the functions keep no state.

#include "presets/PresetManager.h"
#include "processor/Model.h"

#include <vector>

// The PLUGINSTATE tree of a factory preset: "InternalState" (curve, fade-out, a clean
// preset status with the name) before an empty "ParameterState", so a factory preset never
// carries host-parameter values. No "pluginVersion": installation adds it.
juce::ValueTree makePresetState (const juce::String& name, const Model::Curve& curve,
                                 const Model::Fadeout& shouldFadeOut);

// The factory presets in their fixed order, "Default Preset" first.
std::vector<PresetManager::FactoryPreset> createFactoryPresets();
