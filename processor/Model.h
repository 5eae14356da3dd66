#pragma once

// The plug-in's editable model: the speed curve, the fade-out option and the preset status.
// The processor holds one of each as its live model; undo commands and the curve editor
// copy them as before/after snapshots.
//
// Threads: the records themselves take no locks. A Curve is written and read on the message
// thread only (the audio thread receives curves through CurveExchange). The flags are atomic
// because the audio thread polls the processor's fade-out flag and editor timers poll the
// dirty flag; copying a record is a message-thread operation.

#include <juce_core/juce_core.h>

#include <atomic>

namespace Model
{

// A cubic Bezier curve in percent (0..100) of the curve area: x is the time position
// (100 = the engine's longest run), y the pitch drop (100 = the deepest drop). The record
// neither validates nor clamps; the curve editor keeps the handles in range.
struct Curve
{
    float startPointX = 0.0f;
    float startPointY = 0.0f;
    float control1X = 33.0f;
    float control1Y = 20.0f;
    float control2X = 66.0f;
    float control2Y = 80.0f;
    float endPointX = 100.0f;
    float endPointY = 100.0f;

    bool operator== (const Curve& other) const noexcept;
    bool operator!= (const Curve& other) const noexcept { return ! operator== (other); }
};

// Whether a spindown fades out over its whole length (true) or only over its last
// 0.3 seconds (false).
struct Fadeout
{
    std::atomic<bool> shouldFadeOut { true };

    Fadeout() = default;
    Fadeout (bool fadeOut) noexcept : shouldFadeOut (fadeOut) {}
    Fadeout (const Fadeout& other) noexcept;
    Fadeout& operator= (const Fadeout& other) noexcept;
};

// The preset status carried with every fade-out and curve change, so that undo brings back
// the earlier dirty flag and name together with the value.
struct PresetState
{
    static constexpr const char* defaultPresetName = "Unnamed Preset";

    // Longest name, in UTF-8 bytes, that a state or preset carries: a preset file's name
    // (the preset name and its extension) can be no longer, so every name that can be saved
    // fits. A longer name read from a state is cut to it, which also keeps every state that
    // is read small enough to be written back and read again.
    static constexpr int maxNameBytes = 255;

    std::atomic<bool> isPresetDirty { false };
    juce::String presetName { defaultPresetName };

    PresetState() = default;
    PresetState (bool dirty, const juce::String& name);
    PresetState (const PresetState& other);
    PresetState& operator= (const PresetState& other);
};

} // namespace Model
