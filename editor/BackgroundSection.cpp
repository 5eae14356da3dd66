#include "editor/BackgroundSection.h"

#include "BinaryData.h"
#include "editor/SvgButton.h"

BackgroundSection::BackgroundSection()
    : backgroundDrawable (juce::Drawable::createFromImageData (BinaryData::plugin_background_svg, BinaryData::plugin_background_svgSize)),
      symbolDrawable (juce::Drawable::createFromImageData (BinaryData::large_spindown_svg, BinaryData::large_spindown_svgSize))
{
    // paint covers every pixel with opaque black first, so the section is opaque: its cached
    // image is then RGB and is copied, not blended, into the window whenever something above
    // it repaints, and nothing behind it is drawn at all.
    setOpaque (true);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

BackgroundSection::~BackgroundSection() = default;

juce::Point<int> BackgroundSection::getBackgroundPosition() const
{
    const auto height = backgroundDrawable != nullptr ? getDrawableHeight (*backgroundDrawable) : 0;
    return { 0, getHeight() - height };
}

juce::Point<int> BackgroundSection::getSymbolPosition() const
{
    if (symbolDrawable == nullptr)
        return {};

    return { (getWidth() - juce::roundToInt (getDrawnBounds (*symbolDrawable).getWidth())) / 2,
             (getHeight() - getDrawableHeight (*symbolDrawable)) / 2 };
}

void BackgroundSection::paint (juce::Graphics& g)
{
    ++renderCount;
    g.fillAll (juce::Colour (0xff000000));

    if (backgroundDrawable != nullptr)
        backgroundDrawable->draw (g, 1.0f, juce::AffineTransform::translation (getBackgroundPosition().toFloat()));

    if (symbolDrawable != nullptr)
        symbolDrawable->draw (g, 1.0f, juce::AffineTransform::translation (getSymbolPosition().toFloat()));
}
