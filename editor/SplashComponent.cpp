#include "editor/SplashComponent.h"

#include "BinaryData.h"

#include <cmath>

SplashComponent::SplashComponent()
    : logo (juce::Drawable::createFromImageData (BinaryData::splash_ostrel_bg_svg, BinaryData::splash_ostrel_bg_svgSize))
{
    setOpaque (true);
}

SplashComponent::~SplashComponent() = default;

void SplashComponent::paint (juce::Graphics& g)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::roundToInt ((float) getWidth() * pixelScale);
    const auto pixelHeight = juce::roundToInt ((float) getHeight() * pixelScale);

    if (pixelWidth > 0 && pixelHeight > 0
        && (std::abs (pixelScale - cachedScale) >= 0.001f
            || ! cachedImage.isValid()
            || cachedImage.getWidth() != pixelWidth
            || cachedImage.getHeight() != pixelHeight))
    {
        cachedScale = pixelScale;
        cachedImage = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false, juce::NativeImageType());

        juce::Graphics imageGraphics (cachedImage);
        imageGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        imageGraphics.fillAll (juce::Colours::white);

        if (logo != nullptr)
            logo->draw (imageGraphics, 1.0f, juce::AffineTransform::translation (logoOffset));
    }

    if (cachedImage.isValid())
        g.drawImageTransformed (cachedImage, juce::AffineTransform::scale (1.0f / cachedScale));
    else
        g.fillAll (juce::Colours::white);
}

void SplashComponent::visibilityChanged()
{
    if (! isVisible())
    {
        cachedImage = juce::Image();
        cachedScale = 0.0f;
    }
}
