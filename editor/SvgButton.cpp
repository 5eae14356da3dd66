#include "editor/SvgButton.h"

#include <cmath>

namespace
{
    // Vector artwork is rendered at this multiple of the button's size and scaled down
    // when drawn, which keeps hairlines and small glyphs crisp.
    constexpr float oversampling = 3.0f;

    constexpr float disabledCaptionAlpha = 0.7f;

    // Closest single-precision value to 5/6: hover colours move a sixth of the way.
    constexpr float hoverShadeFactor = 0.8333333f;
    constexpr float hoverDarkenAboveBrightness = 0.9f;
}

//==============================================================================
SvgButtonSpinner::SvgButtonSpinner() = default;

SvgButtonSpinner::~SvgButtonSpinner()
{
    stopTimer();
}

void SvgButtonSpinner::paint (juce::Graphics& g)
{
    getLookAndFeel().drawSpinningWaitAnimation (g, colour, 0, 0, getWidth(), getHeight());
}

void SvgButtonSpinner::visibilityChanged()
{
    if (isVisible())
        startTimer (frameIntervalMs);
    else
        stopTimer();
}

void SvgButtonSpinner::timerCallback()
{
    repaint();
}

//==============================================================================
SvgButton::SvgButton (const juce::String& name,
                      const juce::String& caption,
                      const juce::Drawable& artwork,
                      const juce::Font& captionFont,
                      float fontHeight,
                      const juce::Colour& captionColour,
                      float x,
                      float y,
                      bool disabled,
                      std::function<void()> clickCallback,
                      float paddingToAdd)
    : juce::Button (name),
      padding (paddingToAdd),
      image (artwork.createCopy()),
      font (captionFont.withHeight (fontHeight)),
      text (caption),
      onClick (std::move (clickCallback)),
      textColour (captionColour),
      isDisabled (disabled)
{
    placeAt (x, y);
    // A juce::Button takes the keyboard focus when clicked, and then Return clicks it again:
    // Return after a click on the next-preset arrow would load yet another preset. The
    // editor's keys are undo and redo only (its main screen takes the focus instead), and a
    // dialog's Return is the dialog's.
    setWantsKeyboardFocus (false);
    setEnabled (! isDisabled);
    addAndMakeVisible (spinner);
    spinner.setVisible (isLoading);
    updateMouseCursor();
}

SvgButton::~SvgButton() = default;

void SvgButton::setText (juce::String newText)
{
    text.exchange (newText);
    repaint();
}

void SvgButton::setHoverImage (const juce::Drawable& newHoverImage)
{
    hoverImage = newHoverImage.createCopy();
    ++artworkVersion;
    repaint();
}

void SvgButton::setImages (const juce::Drawable& normal, const juce::Drawable* hover)
{
    image = normal.createCopy();
    hoverImage = hover != nullptr ? hover->createCopy() : nullptr;
    ++artworkVersion;
    repaint();
}

void SvgButton::setTopLeftPosition (float x, float y)
{
    placeAt (x, y);
}

void SvgButton::placeAt (float x, float y)
{
    const auto b = getDrawnBounds (*image);
    setBounds ((int) x, (int) y, (int) (b.getWidth() + padding), (int) (b.getHeight() + padding));
}

void SvgButton::setOnMouseEnter (std::function<void()> callback)
{
    onMouseEnter = std::move (callback);
}

void SvgButton::setOnMouseExit (std::function<void()> callback)
{
    onMouseExit = std::move (callback);
}

void SvgButton::setLoading (bool shouldBeLoading)
{
    isLoading = shouldBeLoading;
    spinner.setVisible (isLoading);
    updateMouseCursor();
    repaint();
}

void SvgButton::setDisabled (bool shouldBeDisabled)
{
    isDisabled = shouldBeDisabled;
    setEnabled (! isDisabled);
    updateMouseCursor();
    repaint();
}

void SvgButton::updateMouseCursor()
{
    setMouseCursor (isDisabled || isLoading ? juce::MouseCursor::NormalCursor
                                            : juce::MouseCursor::PointingHandCursor);
}

void SvgButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);

    if (! isLoading && onMouseEnter)
        onMouseEnter();
}

void SvgButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (! isLoading && onMouseExit)
        onMouseExit();
}

bool SvgButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

void SvgButton::resized()
{
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    const auto side = juce::jmin (w, h) * 0.5;
    spinner.setBounds ((int) ((w - side) * 0.5), (int) ((h - side) * 0.5), (int) side, (int) side);
}

void SvgButton::clicked()
{
    juce::Component::SafePointer<SvgButton> self (this);

    if (! isDisabled && ! isLoading && onClick)
    {
        // The callback may delete this button (a dialog closing itself), which would
        // destroy the std::function while it runs; a copy keeps it alive until it returns.
        const auto callback = onClick;
        callback();
    }

    // The click may have changed the hint text the hover callback set; the mouse still
    // resting on the button puts it back.
    if (self != nullptr && ! isDisabled && ! isLoading && onMouseEnter && isMouseOver (true))
        onMouseEnter();
}

void SvgButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool showHover = shouldDrawButtonAsHighlighted && ! isLoading && hoverImage != nullptr;
    const auto& artwork = showHover ? *hoverImage : *image;

    if (render3x)
        drawArtworkAt3x (g, artwork, showHover ? renderedHoverImage : renderedImage);
    else
        artwork.draw (g, 1.0f, getTransform());

    const auto caption = text.get();

    if (isLoading || caption.isEmpty())
        return;

    g.setColour (textColour.withAlpha (isDisabled ? disabledCaptionAlpha : 1.0f));
    g.setFont (font);
    g.drawText (caption, getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void SvgButton::drawArtworkAt3x (juce::Graphics& g, const juce::Drawable& artwork, RenderedArtwork& rendered)
{
    if (g.getClipBounds().isEmpty())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (rendered.image.isNull() || rendered.artworkVersion != artworkVersion
        || rendered.buttonSize != getLocalBounds() || rendered.physicalScale != physicalScale)
    {
        rendered = {};
        const auto imageWidth = (int) (oversampling * w);
        const auto imageHeight = (int) (oversampling * h);

        if (imageWidth <= 0 || imageHeight <= 0)
            return;

        juce::Image oversampled (juce::Image::ARGB, imageWidth, imageHeight, true, juce::NativeImageType());
        const auto b = getDrawnBounds (artwork);

        if (! b.isEmpty())
        {
            const auto scale = juce::jmin (oversampling * w / b.getWidth(), oversampling * h / b.getHeight());
            juce::Graphics imageGraphics (oversampled);
            artwork.draw (imageGraphics, 1.0f,
                          juce::AffineTransform::translation (-b.getX(), -b.getY()).scaled (scale));
        }

        rendered = { oversampled, artworkVersion, getLocalBounds(), physicalScale };
    }

    g.setOpacity (1.0f);
    g.drawImage (rendered.image, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
std::unique_ptr<juce::Drawable> makeRoundedButtonImage (float width, float height, float cornerRadius,
                                                        juce::Colour fillColour, juce::Colour borderColour,
                                                        float borderWidth, const juce::Drawable* icon,
                                                        float iconAnchorY, float iconTargetY)
{
    auto composite = std::make_unique<juce::DrawableComposite>();

    auto base = std::make_unique<juce::DrawableRectangle>();
    base->setRectangle (juce::Parallelogram<float> ({ 0.0f, 0.0f, width, height }));
    base->setCornerSize ({ cornerRadius, cornerRadius });
    base->setFill (fillColour);
    base->setStrokeFill (juce::Colours::transparentBlack);
    base->setStrokeThickness (0.0f);
    composite->addAndMakeVisible (base.release());

    if (borderWidth > 0.0f)
    {
        // Inset by half the stroke so the whole border lies inside the filled shape.
        const auto half = borderWidth * 0.5f;
        auto border = std::make_unique<juce::DrawableRectangle>();
        border->setRectangle (juce::Parallelogram<float> ({ half, half, width - borderWidth, height - borderWidth }));
        border->setCornerSize ({ cornerRadius - half, cornerRadius - half });
        border->setFill (juce::Colours::transparentBlack);
        border->setStrokeFill (borderColour);
        border->setStrokeThickness (borderWidth);
        composite->addAndMakeVisible (border.release());
    }

    if (icon != nullptr)
    {
        auto iconCopy = icon->createCopy();
        const auto c = getDrawnBounds (*iconCopy);
        const auto x = (width - c.getWidth()) * 0.5f;
        const auto y = iconTargetY > 0.0f ? iconTargetY - (iconAnchorY - c.getY())
                                          : (height - c.getHeight()) * 0.5f;

        if (c.getWidth() > 0.0f && c.getHeight() > 0.0f)
            iconCopy->setTransformToFit ({ x, y, c.getWidth(), c.getHeight() }, juce::RectanglePlacement::centred);

        composite->addAndMakeVisible (iconCopy.release());
    }

    composite->setContentArea ({ 0.0f, 0.0f, width, height });
    composite->resetBoundingBoxToContentArea();
    return composite;
}

juce::Colour hoverShade (juce::Colour colour)
{
    const auto largest = juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue());
    const auto brightness = (float) largest / 255.0f;

    const auto shade = [brightness] (juce::uint8 c) -> juce::uint8
    {
        if (brightness > hoverDarkenAboveBrightness)
            return (juce::uint8) (int) ((float) c * hoverShadeFactor);

        return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * hoverShadeFactor);
    };

    return juce::Colour (shade (colour.getRed()), shade (colour.getGreen()), shade (colour.getBlue()),
                         colour.getAlpha());
}

juce::Rectangle<float> getDrawnBounds (const juce::Drawable& drawable)
{
    return drawable.getDrawableBounds().transformedBy (drawable.getTransform());
}

int getDrawableHeight (const juce::Drawable& drawable)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return (int) std::nearbyint (getDrawnBounds (drawable).getHeight());
}
