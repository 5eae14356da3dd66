#include "editor/DialogSupport.h"

#include <BinaryData.h>

namespace DialogSupport
{
    juce::Font makeEmbeddedFont (const void* data, int size, float height)
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (height);
    }

    void useEmbeddedTextFonts (JuceDialogCustomLookAndFeel& lookAndFeel)
    {
        const auto font = makeEmbeddedFont (BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize,
                                            JuceDialogCustomLookAndFeel::messageHeight);
        lookAndFeel.titleFont = font;
        lookAndFeel.messageFont = font;
    }

    std::unique_ptr<juce::Drawable> makeButtonImage (juce::Colour fill, juce::Colour border, float borderWidth, bool hover)
    {
        return makeRoundedButtonImage (buttonWidth, buttonHeight, buttonCornerRadius,
                                       hover ? hoverShade (fill) : fill, border, borderWidth, nullptr, 0.0f, 0.0f);
    }

    std::unique_ptr<SvgButton> makeButton (const juce::String& componentId, const juce::String& caption,
                                           const juce::Drawable& image, const juce::Drawable& hoverImage,
                                           const juce::Font& font, juce::Colour captionColour,
                                           std::function<void()> onClick)
    {
        auto button = std::make_unique<SvgButton> (juce::String(), caption, image, font, font.getHeight(),
                                                   captionColour, 0.0f, 0.0f, false, std::move (onClick), 0.0f);
        button->render3x = false;
        button->setHoverImage (hoverImage);
        button->setComponentID (componentId);
        return button;
    }

    bool canClick (const juce::Button* button)
    {
        if (button == nullptr || ! button->isVisible() || ! button->isEnabled())
            return false;
        const auto* parent = button->getParentComponent();
        return parent == nullptr || parent->isEnabled();
    }

    bool isPlainReturn (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return key.getKeyCode() == juce::KeyPress::returnKey
               && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }

    juce::Point<int> getDrawableSize (const juce::Drawable& drawable)
    {
        const auto bounds = getDrawnBounds (drawable);
        return { (int) bounds.getWidth(), (int) bounds.getHeight() };
    }
}
