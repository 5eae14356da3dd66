#include "editor/ScalingManager.h"

#include <cmath>

ScalingManager::ScalingManager() = default;
ScalingManager::~ScalingManager() = default;

void ScalingManager::setScale (float scale)
{
    settings.set (SettingsManager::getEditorScaleKey(), juce::String (scale));
    requestedScale = scale;
    currentScale = scale;
}

float ScalingManager::parseStoredScale (const juce::String& storedText)
{
    const auto value = (float) storedText.getDoubleValue();
    constexpr float tolerance = 0.001f;

    if (std::abs (value - normalScale) <= tolerance)
        return normalScale;

    if (std::abs (value - largeScale) <= tolerance)
        return largeScale;

    return normalScale;
}
