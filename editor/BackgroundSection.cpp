#include "editor/BackgroundSection.h"

#include "BinaryData.h"
#include "editor/PluginProcessorEditor.h"
#include "editor/SvgButton.h"
#include "processor/PluginProcessor.h"


BackgroundSection::BackgroundSection (PluginProcessorEditor& e)
    : editor (e),
      backgroundDrawable (juce::Drawable::createFromImageData (BinaryData::plugin_background_svg, BinaryData::plugin_background_svgSize)),
      symbolDrawable (juce::Drawable::createFromImageData (BinaryData::large_spindown_svg, BinaryData::large_spindown_svgSize))
{
    setOpaque (false);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
    editor.sectionTimers.add (*this, timerIntervalMs);
}

BackgroundSection::~BackgroundSection()
{
    editor.sectionTimers.remove (*this);
}

void BackgroundSection::timerCallback()
{
    const auto counter = editor.processor.stateCounter.load();
    if (counter != lastStateCounter)
    {
        lastStateCounter = counter;
        repaint();
    }
}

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
    g.fillAll (juce::Colour (0xff000000));

    if (backgroundDrawable != nullptr)
        backgroundDrawable->draw (g, 1.0f, juce::AffineTransform::translation (getBackgroundPosition().toFloat()));

    if (symbolDrawable != nullptr)
        symbolDrawable->draw (g, 1.0f, juce::AffineTransform::translation (getSymbolPosition().toFloat()));
}
