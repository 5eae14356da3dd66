#pragma once

// Small pieces the two dialogs share: fonts from the embedded typefaces, the flat button
// artwork, their buttons, and the Return-key rule. Message thread only.

#include "editor/JuceDialogCustomLookAndFeel.h"
#include "editor/SvgButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace DialogSupport
{
    constexpr float buttonWidth = 211.0f;
    constexpr float buttonHeight = 26.0f;
    constexpr float buttonCornerRadius = 2.0f;

    // A font of the embedded typeface at the given height.
    juce::Font makeEmbeddedFont (const void* data, int size, float height);

    // The dialog window's title and message in the embedded Sofia Sans Regular, so they
    // look the same on every machine (a dialog is a window of its own: the editor's
    // look-and-feel does not reach it).
    void useEmbeddedTextFonts (JuceDialogCustomLookAndFeel& lookAndFeel);

    // Flat rounded-rectangle button artwork: the normal look, or its hover shade.
    std::unique_ptr<juce::Drawable> makeButtonImage (juce::Colour fill, juce::Colour border,
                                                     float borderWidth, bool hover);

    // A dialog button: no name, the caption centred in the given colour, artwork drawn as
    // is (no 3x rendering: the flat rectangles gain nothing from it).
    std::unique_ptr<SvgButton> makeButton (const juce::String& componentId, const juce::String& caption,
                                           const juce::Drawable& image, const juce::Drawable& hoverImage,
                                           const juce::Font& font, juce::Colour captionColour,
                                           std::function<void()> onClick);

    // True when a click on the button would reach it: it exists, is visible and enabled,
    // and its parent is enabled.
    bool canClick (const juce::Button* button);

    // Return without Shift, Ctrl or Alt clicks the dialog's default button (when it can be
    // clicked) and counts as handled either way.
    bool isPlainReturn (const juce::KeyPress& key);

    // The size of a drawable's bounds as placed by its transform, truncated.
    juce::Point<int> getDrawableSize (const juce::Drawable& drawable);
}
