#pragma once

// The promotional panel that lies over the whole editor: a 522 x 443 card centred in it
// with a background picture, an icon, the logo's name, the advertisement's image, one line
// of text with a bold part, and buttons to close the panel or follow the advertisement's
// link. It owns the AdManager that fetches the advertisement and stays empty and inactive
// until the manager reports it ready; the root interface shows and hides it.
//
// The link comes from the network: it is opened only when it is an http or https address,
// through the browser launcher (one literal argument, no shell), never through
// juce::URL::launchInDefaultBrowser, which runs it through "/bin/sh -c" on Linux.
//
// Message thread only. Sizes are at scale 1.0 (the root interface scales the editor).

#include "web/AdManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class SvgButton;

class AdComponent : public juce::Component
{
public:
    // The card and the places on it, from its top-left corner.
    static constexpr int cardWidth = 522;
    static constexpr int cardHeight = 443;
    static constexpr float cardCentreX = 261.0f;
    static constexpr float iconX = 40.0f, iconY = 38.5f;
    static constexpr float nameY = 58.5f;
    static constexpr float imageCentreY = 221.5f + 34.0f;
    static constexpr float textTop = 128.5f;
    static constexpr float textHeight = 23.0f;
    static constexpr float buttonBottomMargin = 28.5f;
    static constexpr float buttonGap = 15.0f;
    static constexpr float buttonHeight = 26.0f;
    static constexpr float wideButtonWidth = 211.0f;
    static constexpr float smallButtonWidth = 127.0f;
    static constexpr float buttonCornerRadius = 2.0f;
    static constexpr float captionHeight = 14.0f;

    static constexpr juce::uint32 closeColour = 0xff000000;
    static constexpr juce::uint32 linkColour = 0xfff2b708;
    static constexpr juce::uint32 captionColour = 0xffffffff;
    static constexpr juce::uint32 textColour = 0xff000000;

    // One run of the text line: its text, whether it is the bold highlight, and where it
    // is drawn.
    struct TextRun
    {
        juce::String text;
        bool bold = false;
        juce::Rectangle<int> area;
    };

    AdComponent();
    ~AdComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Places and shows the buttons for the advertisement (one wide close button, or a
    // small close button beside the link button when there is a caption and a link that
    // the browser launcher opens).
    void layoutButtons();

    // The three runs of the text line (before, highlight, after), placed on the card at
    // the panel's current size. A highlight that is not part of the copy is not bold:
    // the whole copy is then one regular run.
    std::array<TextRun, 3> layoutText() const;

    bool isShowingAdvertisement() const noexcept { return adShown; }

    std::unique_ptr<AdManager> adManager;
    std::unique_ptr<juce::Drawable> closeImage;
    std::unique_ptr<juce::Drawable> closeHoverImage;
    std::unique_ptr<juce::Drawable> iconDrawable;
    std::unique_ptr<juce::Drawable> nameDrawable;
    juce::Image backgroundImage;
    std::unique_ptr<juce::Drawable> smallCloseImage;
    std::unique_ptr<juce::Drawable> smallCloseHoverImage;
    std::unique_ptr<juce::Drawable> linkImage;
    std::unique_ptr<juce::Drawable> linkHoverImage;
    std::unique_ptr<SvgButton> closeButton;
    std::unique_ptr<SvgButton> smallCloseButton;
    std::unique_ptr<SvgButton> linkButton;
    bool adShown = false;
    std::function<void()> onClose;
    std::function<void()> onAdReady;
    juce::Font boldFont;
    juce::Font regularFont;
    juce::Font lightFont;

private:
    void loadImages();
    void loadFonts();
    void createButtons();
    void handleAdReady();
    void closePanel();
    void openLink();

    juce::Point<float> getCardOrigin() const;

    // Laid out when the advertisement arrives or the panel is resized; paint only draws.
    std::array<TextRun, 3> textRuns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdComponent)
};
