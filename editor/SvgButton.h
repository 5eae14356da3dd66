#pragma once

// The editor's buttons (top bar, info bar, dialogs, promotional panel): a juce::Button
// drawn from a vector drawable instead of a look-and-feel, with an optional artwork for
// the hovered state, an optional centred caption and a busy spinner. Its size is the
// artwork's size plus a padding. Besides the click it reports the mouse entering and
// leaving, which the sections use for the info bar's hint texts.
//
// Also here: the small drawing helpers used beside the buttons (rounded-rectangle
// artwork, its hover colour, the rounded height of a drawable).
//
// Message thread only.

#include "processor/AtomicText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The spinner drawn over a loading button: the look-and-feel's spinning wait animation,
// repainted every 20 ms. The timer runs only while the spinner is visible: a hidden
// spinner's repaint draws nothing, so an idle editor with many buttons costs no wake-ups.
class SvgButtonSpinner : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int frameIntervalMs = 20;

    SvgButtonSpinner();
    ~SvgButtonSpinner() override;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    bool isAnimating() const noexcept { return isTimerRunning(); }

    const juce::Colour colour { 0xffffffff };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (SvgButtonSpinner)
};

class SvgButton : public juce::Button
{
public:
    SvgButton (const juce::String& name,
               const juce::String& text,
               const juce::Drawable& image,
               const juce::Font& font,
               float fontHeight,
               const juce::Colour& textColour,
               float x,
               float y,
               bool disabled,
               std::function<void()> onClick,
               float padding);
    ~SvgButton() override;

    void setText (juce::String newText);
    juce::String getText() const { return text.get(); }

    void setHoverImage (const juce::Drawable& newHoverImage);
    void setImages (const juce::Drawable& normal, const juce::Drawable* hover);

    // Places the button and sizes it from its current artwork plus the padding.
    void setTopLeftPosition (float x, float y);

    void setOnMouseEnter (std::function<void()> callback);
    void setOnMouseExit (std::function<void()> callback);

    void setLoading (bool shouldBeLoading);
    void setDisabled (bool shouldBeDisabled);
    bool getIsLoading() const noexcept { return isLoading; }
    bool getIsDisabled() const noexcept { return isDisabled; }

    void updateMouseCursor();

    const SvgButtonSpinner& getSpinner() const noexcept { return spinner; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    // Keys are not a button's: a button never holds the keyboard focus, and Return never
    // clicks it.
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws the artwork through an image of three times the button's size, which keeps
    // thin strokes sharp after scaling; the dialogs switch it off for their flat artwork.
    bool render3x = true;

private:
    // The artwork rendered at three times the button's size, kept between paints: it is
    // made again only when what it shows or the size it is drawn for changes.
    struct RenderedArtwork
    {
        juce::Image image;
        int artworkVersion = -1;
        juce::Rectangle<int> buttonSize;
        float physicalScale = 0.0f;
    };

    void placeAt (float x, float y);
    void drawArtworkAt3x (juce::Graphics& g, const juce::Drawable& artwork, RenderedArtwork& cache);

    const float padding;
    std::unique_ptr<juce::Drawable> image;
    std::unique_ptr<juce::Drawable> hoverImage;
    SvgButtonSpinner spinner;
    juce::Font font;
    AtomicText text;
    std::function<void()> onClick;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    juce::Colour textColour;
    bool isLoading = false;
    bool isDisabled;

    // Counts every replacement of the artwork, so a cached image never outlives the
    // drawable it was rendered from (a new drawable may reuse the old one's address).
    int artworkVersion = 0;
    RenderedArtwork renderedImage;
    RenderedArtwork renderedHoverImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgButton)
};

// Button artwork without an SVG file: a filled rounded rectangle, an optional border
// inside its edge and an optional icon, centred horizontally and either centred
// vertically or placed so that the icon's own y coordinate iconAnchorY lands on
// iconTargetY (when iconTargetY > 0).
std::unique_ptr<juce::Drawable> makeRoundedButtonImage (float width, float height, float cornerRadius,
                                                        juce::Colour fillColour, juce::Colour borderColour,
                                                        float borderWidth, const juce::Drawable* icon,
                                                        float iconAnchorY, float iconTargetY);

// The hover colour of a flat button colour: bright colours get darker, all others
// lighter, by a sixth of their distance to black or white; alpha is kept.
juce::Colour hoverShade (juce::Colour colour);

// The drawable's area as it is drawn: its own bounds mapped through its transform.
juce::Rectangle<float> getDrawnBounds (const juce::Drawable& drawable);

// The drawable's height as it is drawn (its bounds through its transform), rounded.
int getDrawableHeight (const juce::Drawable& drawable);
