#pragma once

// The top bar of the main screen: the plug-in's logo, the current preset's name between the
// previous and next preset arrows, and at the right edge the controls of a run (fade-out,
// mode, and one trigger button that reads Spindown, Spinup or Cancel). The trigger buttons set
// the host parameter "Spin Down"; mode and fade-out changes go through the editor's undoable
// operations; the arrows load presets through the editor. Each button puts a hint into the
// status line while the mouse rests on it.
//
// Message thread only. The bar polls the processor every 16 ms, keeps its own copy of every
// value it shows and repaints only when one of them changed (a curve drag or an undo that
// changes nothing it shows leaves it alone). The preset list is read from disk only when an
// arrow is clicked.

#include "processor/AtomicText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginProcessorEditor;
class SvgButton;

class TopSection : public juce::Component,
                   public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 16;
    // The bar's height: every vertical position in it is worked out from this.
    static constexpr float barHeight = 31.0f;
    static constexpr const char* unknownPresetName = "Unknown Preset";

    explicit TopSection (PluginProcessorEditor& editor);
    ~TopSection() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Click actions.
    void startSpin();
    void cancelSpin();
    void setModeToSpindown();
    void setModeToSpinup();
    void disableFading();
    void enableFading();
    void loadPreviousPreset();
    void loadNextPreset();

    // Hover hints.
    void showHint (const juce::String& hint);
    void clearHint();

    // The preset name as the bar shows it ("*" marks unsaved changes).
    juce::String getDisplayedPresetName() const;
    const juce::GlyphArrangement& getPresetNameGlyphs() const noexcept { return presetNameGlyphs; }

private:
    void loadDrawables();
    void loadFonts();
    void createSpindownButtons();
    void createPresetSelectorButtons();
    std::unique_ptr<SvgButton> makeButton (const juce::String& name, const juce::String& componentId,
                                           const juce::Drawable& image, const juce::String& hint,
                                           void (TopSection::*action)());
    void updateButtonVisibility();
    void layoutPresetName();
    void stepPreset (int step);

    PluginProcessorEditor& editor;
    juce::Font font;

    std::unique_ptr<juce::Drawable> logoDrawable;
    std::unique_ptr<juce::Drawable> spindownDrawable;
    std::unique_ptr<juce::Drawable> cancelDrawable;
    std::unique_ptr<juce::Drawable> spinupDrawable;
    std::unique_ptr<juce::Drawable> modeSpinupDrawable;
    std::unique_ptr<juce::Drawable> modeSpindownDrawable;
    std::unique_ptr<juce::Drawable> fadeDrawable;
    std::unique_ptr<juce::Drawable> noFadeDrawable;
    std::unique_ptr<juce::Drawable> arrowLeftDrawable;
    std::unique_ptr<juce::Drawable> arrowRightDrawable;

    std::unique_ptr<SvgButton> spindownButton;
    std::unique_ptr<SvgButton> cancelButton;
    std::unique_ptr<SvgButton> spinupButton;
    std::unique_ptr<SvgButton> modeSpinupButton;
    std::unique_ptr<SvgButton> modeSpindownButton;
    std::unique_ptr<SvgButton> fadeButton;
    std::unique_ptr<SvgButton> noFadeButton;
    std::unique_ptr<SvgButton> presetLeftButton;
    std::unique_ptr<SvgButton> presetRightButton;

    bool lastRunActive = false;
    int lastMode = 1;
    bool lastHostIsAudacity = false;
    bool lastShouldFadeOut = false;
    bool lastIsPresetDirty = false;
    AtomicText lastPresetName { unknownPresetName };

    // The preset an arrow failed to load, and the name shown then: the next arrow click
    // steps on from it while that name is still shown.
    juce::String failedStep;
    juce::String shownWhenStepFailed;

    // The preset name laid out for its area whenever the name or the area changes, so paint
    // only draws the glyphs.
    juce::GlyphArrangement presetNameGlyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopSection)
};

// The preset an arrow loads: the entry step places away from the first entry equal to current
// (wrapping around the list); when current is not listed, the first entry going forwards and
// the last going backwards; empty for an empty list.
juce::String findNeighbourPreset (const juce::StringArray& presets, const juce::String& current, int step);
