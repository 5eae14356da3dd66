#pragma once

// The product logo shown over the whole editor during the plug-in's first second and
// behind the promotional panel. The logo is a large vector drawing: it is rendered once
// into an image at the screen's physical pixel resolution and that image is drawn on every
// paint; a new image is made only when the pixel scale or the size changes.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SplashComponent : public juce::Component
{
public:
    SplashComponent();
    ~SplashComponent() override;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    // For tests: the scale at which the cached image was rendered (0 when there is none).
    float getCachedScale() const noexcept { return cachedScale; }
    const juce::Image& getCachedImage() const noexcept { return cachedImage; }

private:
    std::unique_ptr<juce::Drawable> logo;
    juce::Point<float> logoOffset { -16.0f, -5.0f };
    juce::Image cachedImage;
    float cachedScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashComponent)
};
