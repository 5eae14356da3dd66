#pragma once

// The host-parameter part of the PLUGINSTATE tree: "SpindownTree" for "Spin Down",
// "SpindownModeTree" for "Spin Down Mode" and the "ParameterState" tree that holds both.
// The functions take the processor's parameter pointers, which are null until the
// parameters are created; a null parameter writes the neutral value and reads nothing.
//
// Threads: any. Writers read only the parameters' atomic values; readers hand the new value
// to the host with setValueNotifyingHost on the calling thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/StateTree.h"

// "isSpinningDown" is true when the parameter's value is 0.5 or more; false without one.
juce::ValueTree makeSpindownTree (const juce::AudioParameterBool* spinDownParameter);

// "spindownMode" is the parameter's value as the nearest integer; 0 without one.
juce::ValueTree makeSpindownModeTree (const juce::AudioParameterInt* spinDownModeParameter);

// Sets "Spin Down" on or off from the tree (a missing property means off). Returns false,
// changing nothing, when there is no parameter or the tree is not a readable "SpindownTree".
bool readSpindownTree (const juce::ValueTree& tree, juce::AudioParameterBool* spinDownParameter);

// Sets "Spin Down Mode" from the tree, with the mode limited to the parameter's legal values
// (missing, 0 or negative select mode 1; 3 or more mode 2). Returns false, changing nothing,
// when there is no parameter or the tree is not a readable "SpindownModeTree".
bool readSpindownModeTree (const juce::ValueTree& tree, juce::AudioParameterInt* spinDownModeParameter);

// "ParameterState" with "version" 1 and the mode tree, then the spindown tree.
juce::ValueTree makeParameterStateTree (const juce::AudioParameterInt* spinDownModeParameter,
                                        const juce::AudioParameterBool* spinDownParameter);

// Applies the first "SpindownModeTree" child, then the first "SpindownTree" child, each only
// when present. The tree's own type is not examined: callers pick the child by type.
void readParameterStateTree (const juce::ValueTree& parameterState,
                             juce::AudioParameterInt* spinDownModeParameter,
                             juce::AudioParameterBool* spinDownParameter);
