#include "editor/AdComponent.h"

#include "BinaryData.h"
#include "editor/SvgButton.h"
#include "platform/BrowserLauncher.h"

#include <cmath>

namespace
{
    juce::Font fontFrom (const void* data, int size)
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }

    std::unique_ptr<juce::Drawable> flatButtonImage (float width, juce::Colour colour)
    {
        return makeRoundedButtonImage (width, AdComponent::buttonHeight, AdComponent::buttonCornerRadius,
                                       colour, juce::Colours::transparentBlack, 0.0f, nullptr, 0.0f, 0.0f);
    }
}

AdComponent::AdComponent()
    : adManager (std::make_unique<AdManager>())
{
    loadImages();
    loadFonts();
    createButtons();

    // While the panel shows, no click reaches the editor behind it.
    setInterceptsMouseClicks (true, true);

    juce::Component::SafePointer<AdComponent> self (this);
    adManager->onAdReady = [self]
    {
        if (auto* panel = self.getComponent())
            panel->handleAdReady();
    };

    // A request that ends without an advertisement closes the panel that never showed, so
    // the owner drops anything it keeps for it.
    adManager->onNoAdvertisement = [self]
    {
        if (auto* panel = self.getComponent())
            if (panel->onClose != nullptr)
                panel->onClose();
    };
}

AdComponent::~AdComponent() = default;

void AdComponent::loadImages()
{
    const auto closeFill = juce::Colour (closeColour);
    const auto linkFill = juce::Colour (linkColour);

    closeImage = flatButtonImage (wideButtonWidth, closeFill);
    closeHoverImage = flatButtonImage (wideButtonWidth, hoverShade (closeFill));
    iconDrawable = juce::Drawable::createFromImageData (BinaryData::ad_new_icon_svg, BinaryData::ad_new_icon_svgSize);
    nameDrawable = juce::Drawable::createFromImageData (BinaryData::large_logo_name_svg, BinaryData::large_logo_name_svgSize);
    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::ad_background_png, (size_t) BinaryData::ad_background_pngSize);
    smallCloseImage = flatButtonImage (smallButtonWidth, closeFill);
    smallCloseHoverImage = flatButtonImage (smallButtonWidth, hoverShade (closeFill));
    linkImage = flatButtonImage (smallButtonWidth, linkFill);
    linkHoverImage = flatButtonImage (smallButtonWidth, hoverShade (linkFill));
}

void AdComponent::loadFonts()
{
    boldFont = fontFrom (BinaryData::SofiaSansBold_ttf, BinaryData::SofiaSansBold_ttfSize);
    regularFont = fontFrom (BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize);
    lightFont = fontFrom (BinaryData::SofiaSansLight_ttf, BinaryData::SofiaSansLight_ttfSize);

    // The text line's height, set once here rather than on every paint.
    boldFont.setHeight (textHeight);
    regularFont.setHeight (textHeight);
}

void AdComponent::createButtons()
{
    juce::Component::SafePointer<AdComponent> self (this);
    const auto close = [self] { if (auto* panel = self.getComponent()) panel->closePanel(); };
    const auto link = [self] { if (auto* panel = self.getComponent()) panel->openLink(); };

    const auto makeButton = [this] (const juce::String& name, const juce::String& id, const juce::String& caption,
                                    const juce::Drawable& image, const juce::Drawable& hover, std::function<void()> onClick)
    {
        auto button = std::make_unique<SvgButton> (name, caption, image, lightFont, captionHeight,
                                                   juce::Colour (captionColour), 0.0f, 0.0f, false, std::move (onClick), 0.0f);
        button->setComponentID (id);
        button->setHoverImage (hover);
        addChildComponent (*button);
        return button;
    };

    closeButton = makeButton ("Close Button", "adCloseButton", "Close", *closeImage, *closeHoverImage, close);
    smallCloseButton = makeButton ("Close Button Small", "adCloseButtonSmall", "Close", *smallCloseImage,
                                   *smallCloseHoverImage, close);
    linkButton = makeButton ("Ad Link Button", "adLinkButton", {}, *linkImage, *linkHoverImage, link);
}

void AdComponent::handleAdReady()
{
    adShown = true;
    layoutButtons();
    textRuns = layoutText();

    if (onAdReady != nullptr)
        onAdReady();
}

void AdComponent::closePanel()
{
    adManager->registerAdView();
    adShown = false;

    if (onClose != nullptr)
        onClose();
}

void AdComponent::openLink()
{
    // Only an http or https address, as one argument of the launcher; anything else from
    // the network (file:, javascript:, a local program's path) is ignored.
    BrowserLauncher::openWebAddress (adManager->linkUrl);
}

juce::Point<float> AdComponent::getCardOrigin() const
{
    return { ((float) getWidth() - (float) cardWidth) * 0.5f, ((float) getHeight() - (float) cardHeight) * 0.5f };
}

std::array<AdComponent::TextRun, 3> AdComponent::layoutText() const
{
    const auto& copy = adManager->adCopy;
    auto highlight = adManager->adCopyHighlighted;
    int index = highlight.isEmpty() ? 0 : copy.indexOf (highlight);

    if (index < 0)
    {
        highlight.clear();
        index = 0;
    }

    std::array<TextRun, 3> runs { TextRun { copy.substring (0, index), false, {} },
                                  TextRun { highlight, true, {} },
                                  TextRun { copy.substring (index + highlight.length()), false, {} } };

    float widths[3];
    for (size_t i = 0; i < runs.size(); ++i)
        widths[i] = std::ceil ((runs[i].bold ? boldFont : regularFont).getStringWidthFloat (runs[i].text));

    const auto origin = getCardOrigin();
    const auto x0 = origin.x + cardCentreX - (widths[0] + widths[1] + widths[2]) * 0.5f;
    const auto y = (int) (origin.y + textTop);
    float x = x0;

    for (size_t i = 0; i < runs.size(); ++i)
    {
        runs[i].area = { (int) x, y, (int) widths[i], (int) textHeight };
        x += widths[i];
    }

    return runs;
}

void AdComponent::paint (juce::Graphics& g)
{
    if (! adShown)
        return;

    const auto origin = getCardOrigin();
    const auto& image = adManager->adImage;

    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, (int) origin.x, (int) origin.y);

    if (iconDrawable != nullptr)
        iconDrawable->draw (g, 1.0f, juce::AffineTransform::translation (origin.x + iconX, origin.y + iconY));

    if (nameDrawable != nullptr)
    {
        const auto nameWidth = getDrawnBounds (*nameDrawable).getWidth();
        nameDrawable->draw (g, 1.0f, juce::AffineTransform::translation (origin.x + cardCentreX - nameWidth * 0.5f,
                                                                         origin.y + nameY));
    }

    if (image.isValid())
        g.drawImageAt (image, (int) (origin.x + cardCentreX - (float) image.getWidth() * 0.5f),
                       (int) (origin.y + imageCentreY - (float) image.getHeight() * 0.5f));

    g.setColour (juce::Colour (textColour));
    for (const auto& run : textRuns)
    {
        g.setFont (run.bold ? boldFont : regularFont);
        g.drawText (run.text, run.area, juce::Justification::left, false);
    }
}

void AdComponent::resized()
{
    if (! adShown)
        return;

    layoutButtons();
    textRuns = layoutText();
}

void AdComponent::layoutButtons()
{
    const auto origin = getCardOrigin();
    const auto place = [] (SvgButton& button, float x, float y, juce::Rectangle<float> size)
    {
        button.setBounds ((int) x, (int) y, (int) size.getWidth(), (int) size.getHeight());
        button.setVisible (true);
    };

    // A link the launcher would never open (not http or https, or not one visible token)
    // gets no button: the panel offers only the wide close button then.
    if (BrowserLauncher::isWebAddress (adManager->linkUrl) && adManager->linkButtonText.isNotEmpty())
    {
        const auto size = getDrawnBounds (*smallCloseImage);
        const auto x0 = origin.x + cardCentreX - (2.0f * size.getWidth() + buttonGap) * 0.5f;
        const auto y = origin.y + (float) cardHeight - size.getHeight() - buttonBottomMargin;

        place (*smallCloseButton, x0, y, size);
        place (*linkButton, x0 + size.getWidth() + buttonGap, y, size);
        linkButton->setText (adManager->linkButtonText);
    }
    else
    {
        const auto size = getDrawnBounds (*closeImage);
        place (*closeButton, origin.x + cardCentreX - size.getWidth() * 0.5f,
               origin.y + (float) cardHeight - size.getHeight() - buttonBottomMargin, size);
    }
}
