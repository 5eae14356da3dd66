#include "processor/Model.h"

namespace Model
{

bool Curve::operator== (const Curve& other) const noexcept
{
    return startPointX == other.startPointX && startPointY == other.startPointY
        && control1X == other.control1X && control1Y == other.control1Y
        && control2X == other.control2X && control2Y == other.control2Y
        && endPointX == other.endPointX && endPointY == other.endPointY;
}

Fadeout::Fadeout (const Fadeout& other) noexcept
{
    shouldFadeOut.store (other.shouldFadeOut.load());
}

Fadeout& Fadeout::operator= (const Fadeout& other) noexcept
{
    shouldFadeOut.store (other.shouldFadeOut.load());
    return *this;
}

PresetState::PresetState (bool dirty, const juce::String& name)
{
    isPresetDirty.store (dirty);
    presetName = name;
}

PresetState::PresetState (const PresetState& other)
{
    isPresetDirty.store (other.isPresetDirty.load());
    presetName = other.presetName;
}

PresetState& PresetState::operator= (const PresetState& other)
{
    isPresetDirty.store (other.isPresetDirty.load());
    presetName = other.presetName;
    return *this;
}

} // namespace Model
