#include "processor/ParameterStateTree.h"

juce::ValueTree makeSpindownTree (const juce::AudioParameterBool* spinDownParameter)
{
    return makeSpindownTreeFromFlag (spinDownParameter != nullptr && spinDownParameter->get());
}

juce::ValueTree makeSpindownModeTree (const juce::AudioParameterInt* spinDownModeParameter)
{
    return makeSpindownModeTreeFromMode (spinDownModeParameter != nullptr ? spinDownModeParameter->get() : 0);
}

bool readSpindownTree (const juce::ValueTree& tree, juce::AudioParameterBool* spinDownParameter)
{
    if (spinDownParameter == nullptr)
        return false;

    const auto isOn = readSpindownTreeFlag (tree);

    if (! isOn.has_value())
        return false;

    spinDownParameter->setValueNotifyingHost (*isOn ? 1.0f : 0.0f);
    return true;
}

bool readSpindownModeTree (const juce::ValueTree& tree, juce::AudioParameterInt* spinDownModeParameter)
{
    if (spinDownModeParameter == nullptr)
        return false;

    const auto mode = readSpindownModeTreeMode (tree);

    if (! mode.has_value())
        return false;

    const auto& range = spinDownModeParameter->getNormalisableRange();
    const auto legalMode = range.snapToLegalValue (static_cast<float> (*mode));
    spinDownModeParameter->setValueNotifyingHost (range.convertTo0to1 (legalMode));
    return true;
}

juce::ValueTree makeParameterStateTree (const juce::AudioParameterInt* spinDownModeParameter,
                                        const juce::AudioParameterBool* spinDownParameter)
{
    auto tree = makeVersionedTree (StateTreeIds::parameterState);
    tree.appendChild (makeSpindownModeTree (spinDownModeParameter), nullptr);
    tree.appendChild (makeSpindownTree (spinDownParameter), nullptr);
    return tree;
}

void readParameterStateTree (const juce::ValueTree& parameterState,
                             juce::AudioParameterInt* spinDownModeParameter,
                             juce::AudioParameterBool* spinDownParameter)
{
    if (auto modeTree = parameterState.getChildWithName (StateTreeIds::spindownModeTree); modeTree.isValid())
        readSpindownModeTree (modeTree, spinDownModeParameter);

    if (auto spindownTree = parameterState.getChildWithName (StateTreeIds::spindownTree); spindownTree.isValid())
        readSpindownTree (spindownTree, spinDownParameter);
}
