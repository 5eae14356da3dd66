#pragma once

// Undoable changes of the spindown mode, the fade-out option and the curve, for the editor's
// undo manager. An action records no difference: it captures whole before and after values
// when it is made and writes them back into the processor on perform, undo and redo, so
// what it writes never depends on what happened in between. Fade-out and curve actions
// carry the preset status too: perform marks the preset dirty, undo brings back the earlier
// dirty flag and name. Mode actions leave the preset status alone.
//
// Threads: actions are made, performed, undone and destroyed on the message thread.

#include <juce_data_structures/juce_data_structures.h>

#include "processor/Model.h"

#include <functional>
#include <memory>

class PluginProcessor;

namespace UndoableStateCommand
{
// An undoable action made of two callables. Every action costs one unit of the undo
// manager's budget and is never merged with another.
class SimpleAction : public juce::UndoableAction
{
public:
    SimpleAction (std::function<void()> performFunction, std::function<void()> undoFunction);
    ~SimpleAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

private:
    std::function<void()> performFunction;
    std::function<void()> undoFunction;

    JUCE_DECLARE_NON_COPYABLE (SimpleAction)
};

// The closures' bodies.
void applyCurve (PluginProcessor& processor, const Model::Curve& curve, const Model::PresetState& presetState);
void applyFadeout (PluginProcessor& processor, bool shouldFadeOut, const Model::PresetState& presetState);
void applySpindownMode (PluginProcessor& processor, const juce::ValueTree& spindownModeTree);

// The factories change nothing themselves; the undo manager performs the action.
std::unique_ptr<juce::UndoableAction> makeCurveAction (PluginProcessor& processor,
                                                       const Model::Curve& before,
                                                       const Model::Curve& after);

std::unique_ptr<juce::UndoableAction> makeFadeoutAction (PluginProcessor& processor,
                                                         const Model::Fadeout& newValue);

// The action keeps a handle to the given "SpindownModeTree" (not a copy of it).
std::unique_ptr<juce::UndoableAction> makeSpindownModeAction (PluginProcessor& processor,
                                                              juce::ValueTree newSpindownModeTree);
} // namespace UndoableStateCommand
