#include "presets/FactoryPresets.h"

#include "processor/StateTree.h"

namespace
{
struct FactoryCurve
{
    const char* name;
    Model::Curve curve;
    bool fadeOut;
};

// Points in percent of the curve area, x then y: start, first control, second control, end.
const FactoryCurve factoryCurves[] = {
    { "Default Preset",         { 0.0f, 0.0f, 33.0f,      20.0f,      66.0f,      80.0f,      100.0f,     100.0f }, true },
    { "Classic Vinyl Spindown", { 0.0f, 0.0f, 59.83828f,  19.94819f,  26.54986f,  59.32642f,  71.15903f,  100.0f }, true },
    { "LA Stopover",            { 0.0f, 0.0f, 5.66038f,   28.23834f,  2.42588f,   89.89638f,  5.66038f,   100.0f }, false },
    { "Rio Sunset",             { 0.0f, 0.0f, 100.0f,     0.0f,       100.0f,     0.0f,       100.0f,     100.0f }, true },
    { "Toronto Outro",          { 0.0f, 0.0f, 20.3504f,   50.51814f,  0.0f,       32.12435f,  49.73045f,  100.0f }, true },
};
} // namespace

juce::ValueTree makePresetState (const juce::String& name, const Model::Curve& curve,
                                 const Model::Fadeout& shouldFadeOut)
{
    auto root = makeVersionedTree (StateTreeIds::pluginState);
    root.appendChild (makeInternalStateTree (curve, shouldFadeOut, Model::PresetState (false, name)), nullptr);
    root.appendChild (makeVersionedTree (StateTreeIds::parameterState), nullptr);
    return root;
}

std::vector<PresetManager::FactoryPreset> createFactoryPresets()
{
    std::vector<PresetManager::FactoryPreset> presets;
    presets.reserve (std::size (factoryCurves));

    for (const auto& factory : factoryCurves)
        presets.push_back ({ factory.name, makePresetState (factory.name, factory.curve, Model::Fadeout (factory.fadeOut)) });

    return presets;
}
