#include "processor/UndoableStateCommand.h"

#include "processor/ParameterStateTree.h"
#include "processor/PluginProcessor.h"

namespace UndoableStateCommand
{
namespace
{
Model::PresetState markedDirty (const Model::PresetState& presetState)
{
    return { true, presetState.presetName };
}
} // namespace

SimpleAction::SimpleAction (std::function<void()> performFunctionToUse, std::function<void()> undoFunctionToUse)
    : performFunction (std::move (performFunctionToUse)),
      undoFunction (std::move (undoFunctionToUse))
{
    jassert (performFunction != nullptr && undoFunction != nullptr);
}

SimpleAction::~SimpleAction() = default;

bool SimpleAction::perform()
{
    performFunction();
    return true;
}

bool SimpleAction::undo()
{
    undoFunction();
    return true;
}

int SimpleAction::getSizeInUnits()
{
    return 1;
}

juce::UndoableAction* SimpleAction::createCoalescedAction (juce::UndoableAction*)
{
    return nullptr;
}

void applyCurve (PluginProcessor& processor, const Model::Curve& curve, const Model::PresetState& presetState)
{
    processor.curve = curve;
    processor.curveExchange.publish (processor.curve);
    processor.setPresetState (presetState);
}

void applyFadeout (PluginProcessor& processor, bool shouldFadeOut, const Model::PresetState& presetState)
{
    processor.shouldFadeOut.store (shouldFadeOut);
    processor.setPresetState (presetState);
}

void applySpindownMode (PluginProcessor& processor, const juce::ValueTree& spindownModeTree)
{
    readSpindownModeTree (spindownModeTree, processor.spinDownModeParameter);
}

std::unique_ptr<juce::UndoableAction> makeCurveAction (PluginProcessor& processor,
                                                       const Model::Curve& before,
                                                       const Model::Curve& after)
{
    const auto presetBefore = processor.getPresetState();
    const auto presetAfter = markedDirty (presetBefore);

    return std::make_unique<SimpleAction> ([&processor, after, presetAfter] { applyCurve (processor, after, presetAfter); },
                                           [&processor, before, presetBefore] { applyCurve (processor, before, presetBefore); });
}

std::unique_ptr<juce::UndoableAction> makeFadeoutAction (PluginProcessor& processor,
                                                         const Model::Fadeout& newValue)
{
    const bool fadeOutAfter = newValue.shouldFadeOut.load();
    const bool fadeOutBefore = processor.shouldFadeOut.load();
    const auto presetBefore = processor.getPresetState();
    const auto presetAfter = markedDirty (presetBefore);

    return std::make_unique<SimpleAction> ([&processor, fadeOutAfter, presetAfter] { applyFadeout (processor, fadeOutAfter, presetAfter); },
                                           [&processor, fadeOutBefore, presetBefore] { applyFadeout (processor, fadeOutBefore, presetBefore); });
}

std::unique_ptr<juce::UndoableAction> makeSpindownModeAction (PluginProcessor& processor,
                                                              juce::ValueTree newSpindownModeTree)
{
    auto modeBefore = makeSpindownModeTree (processor.spinDownModeParameter);

    return std::make_unique<SimpleAction> ([&processor, newSpindownModeTree] { applySpindownMode (processor, newSpindownModeTree); },
                                           [&processor, modeBefore] { applySpindownMode (processor, modeBefore); });
}
} // namespace UndoableStateCommand
