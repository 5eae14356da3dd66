#include "editor/Infobar.h"

#include "editor/PluginProcessorEditor.h"
#include "processor/DiagnosticsReport.h"
#include "processor/PluginProcessor.h"
#include "resources/StoredTexts.h"

#include <BinaryData.h>

const std::array<const char*, Infobar::numJokes> Infobar::jokes {
    "Why was the audio engineer a good detective? He could always track the signal.",
    "How many singers does it take to change a light bulb? None, we'll fix it in the mix.",
    "Why did the audio engineer join a dating app? To find someone on the same frequency.",
    "Why couldn't the audio engineer laugh? Her humour was limited.",
    "An audio engineer dropped a subwoofer on his foot today. Said it megahertz.",
    "Why did the singer bring a ladder to the studio? To reach the high notes.",
    "What did the audio engineer say to the lazy musician? 'You need to amp up your game.'",
    "Why did the sound tech die at the zoo? He tried to mic the lion for 'better roar fidelity.'",
    "Why was the audio engineer banned from the bakery? He wouldn't stop compressing the dough.",
    "Why did the audio engineer bring a telescope to the studio? She needed more space in the mix.",
    "Why did the audio engineer break up with the microphone? Too much feedback in the relationship.",
    "meow meow meow meow, meow meow meow meow, meow meow meow meow meow meow meow meow",
};

Infobar::Infobar (PluginProcessorEditor& e)
    : editor (e)
{
    settingsMenu = std::make_unique<SettingsMenu> (editor);

    logoImage = juce::Drawable::createFromImageData (BinaryData::small_logo_name_svg, BinaryData::small_logo_name_svgSize);
    logoHoverImage = juce::Drawable::createFromImageData (BinaryData::small_logo_name_hover_svg,
                                                          BinaryData::small_logo_name_hover_svgSize);
    // A build without the artwork still gets working (empty) buttons.
    if (logoImage == nullptr)
        logoImage = std::make_unique<juce::DrawableComposite>();
    if (logoHoverImage == nullptr)
        logoHoverImage = logoImage->createCopy();

    loadFonts();
    versionText = getVersionText();
    makeVersionDrawable (versionText);
    createButtons();

    shownText = statusText.isNotEmpty() ? statusText : getLinkText();
    setInterceptsMouseClicks (true, true);
    editor.sectionTimers.add (*this, timerIntervalMs);
}

Infobar::~Infobar()
{
    editor.sectionTimers.remove (*this);
    settingsMenu.reset();
}

juce::String Infobar::getVersionText()
{
    return "v" + StoredTexts::get (StoredTexts::Id::versionText);
}

const juce::String& Infobar::getLinkText()
{
    return StoredTexts::get (StoredTexts::Id::infobarLinkText);
}

const juce::String& Infobar::getLinkValue()
{
    return StoredTexts::get (StoredTexts::Id::infobarLinkValue);
}

void Infobar::loadFonts()
{
    auto fredoka = juce::Typeface::createSystemTypefaceFor (BinaryData::Fredoka_ttf, (size_t) BinaryData::Fredoka_ttfSize);
    auto sofiaLight = juce::Typeface::createSystemTypefaceFor (BinaryData::SofiaSansLight_ttf,
                                                               (size_t) BinaryData::SofiaSansLight_ttfSize);
    statusFont = juce::Font (fredoka).withHeight (statusFontHeight);
    versionFont = juce::Font (sofiaLight).withHeight (versionFontHeight);
}

void Infobar::makeVersionDrawable (const juce::String& text)
{
    auto drawable = std::make_unique<juce::DrawableText>();
    drawable->setText (text);
    drawable->setFont (versionFont.withHeight (versionFontHeight), true);
    drawable->setColour (juce::Colour::fromString (versionColourText));
    drawable->setJustification (juce::Justification::left);
    drawable->setBoundingBox (juce::Parallelogram<float> ({ 0.0f, 0.0f }, { versionBoxWidth, 0.0f },
                                                          { 0.0f, versionBoxHeight }));
    versionImage = std::move (drawable);
}

void Infobar::createButtons()
{
    juce::Component::SafePointer<Infobar> self (this);
    const auto captionColour = juce::Colour::fromString (statusColourText);
    const auto clearStatus = [self]
    {
        if (self != nullptr)
            self->editor.clearStatusMessage();
    };

    versionButton = std::make_unique<SvgButton> ("VersionText", juce::String(), *versionImage, statusFont, statusFontHeight,
                                                 captionColour, 0.0f, 0.0f, false, [] {}, buttonPadding);
    versionButton->setComponentID ("versionButton");
    versionButton->setOnMouseEnter ([self]
    {
        if (self != nullptr)
            self->showNextJoke();
    });
    versionButton->setOnMouseExit (clearStatus);

    logoButton = std::make_unique<SvgButton> ("OstrelText", juce::String(), *logoImage, statusFont, statusFontHeight,
                                              captionColour, 0.0f, 0.0f, false,
                                              [self]
                                              {
                                                  if (self != nullptr)
                                                      self->onLogoClicked();
                                              },
                                              buttonPadding);
    logoButton->setComponentID ("ostrelButton");
    logoButton->setHoverImage (*logoHoverImage);
    logoButton->setOnMouseEnter ([self]
    {
        if (self != nullptr)
            self->onLogoHover();
    });
    logoButton->setOnMouseExit ([self]
    {
        if (self != nullptr)
        {
            self->keepStatusOnNextHover = false;
            self->editor.clearStatusMessage();
        }
    });

    addAndMakeVisible (*logoButton);
    addAndMakeVisible (*versionButton);
}

void Infobar::showNextJoke()
{
    editor.setStatusMessage (jokes[(size_t) jokeIndex]);
    jokeIndex = (jokeIndex + 1) % numJokes;
}

void Infobar::onLogoHover()
{
    if (std::exchange (keepStatusOnNextHover, false))
        return;

    if (! juce::ModifierKeys::currentModifiers.isCtrlDown())
        editor.setStatusMessage (logoHint);
}

void Infobar::onLogoClicked()
{
    const auto mods = juce::ModifierKeys::currentModifiers;

    if (mods.isShiftDown())
    {
        juce::SystemClipboard::copyTextToClipboard (editor.processor.getDebugInfo());
        return;
    }

    if (mods.isAltDown())
    {
        editor.clearStatusMessage();
        keepStatusOnNextHover = true;
        // Only a file that was really written is reported as taken; the report comes when the
        // writer is done with it.
        juce::Component::SafePointer<Infobar> self (this);
        editor.takeScreenshot ([self] (bool written)
        {
            if (self != nullptr)
                self->editor.setStatusMessage (written ? screenshotTakenText : screenshotFailedText);
        });
        return;
    }

    settingsMenu->showMenu (this);
}

void Infobar::timerCallback()
{
    // Reading the keys in real time is a round trip to the X server; the hint only ever
    // needs them while the pointer is over the logo (and asking whether it is costs
    // nothing while the pointer is elsewhere).
    const bool over = logoButton->isMouseOver (true);
    const auto mods = over ? juce::ModifierKeys::getCurrentModifiersRealtime() : juce::ModifierKeys();
    const bool buildDateWanted = over && mods.isShiftDown();

    // Only this poll sees the Shift key (the keyboard is the host's): while the pointer
    // rests on the logo, the hint follows the key at full rate.
    if (over)
        editor.sectionTimers.keepFullRate();

    if (buildDateWanted != showingBuildDate)
    {
        showingBuildDate = buildDateWanted;
        if (buildDateWanted)
            editor.setStatusMessage (buildDatePrefix + getBuildDateDescription());
        else if (over && ! mods.isCtrlDown())
            editor.setStatusMessage (logoHint);
    }

    statusText = editor.statusMessage;
    const auto& text = statusText.isNotEmpty() ? statusText : getLinkText();

    if (text != shownText)
    {
        editor.sectionTimers.keepFullRate();
        const auto oldBounds = getTextBounds (shownText);
        shownText = text;
        const auto newBounds = getTextBounds (shownText);
        repaint (oldBounds.getUnion (newBounds));
    }

    if (linkHovered && ! isLinkText())
        setLinkHovered (false);
}

juce::Rectangle<int> Infobar::getTextBounds (const juce::String& text) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (statusFont, text, 0.0f, 0.0f, 1.0e10f, false);
    const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
    const auto width = juce::jmin (textWidth + (float) linkHitMargin, (float) getWidth());
    return { juce::roundToInt (((float) getWidth() - width) * 0.5f), 0, juce::roundToInt (width), getHeight() };
}

bool Infobar::isLinkText() const
{
    return shownText == getLinkText();
}

void Infobar::setLinkHovered (bool hovered)
{
    if (hovered == linkHovered)
        return;

    linkHovered = hovered;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint (getTextBounds (shownText));
}

void Infobar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromString (backgroundColourText));

    const juce::Rectangle<float> box ((float) juce::roundToInt ((float) (getWidth() - statusBoxWidth) * 0.5f),
                                      (float) (getHeight() - statusBoxHeight + statusBoxBottomOverhang),
                                      (float) statusBoxWidth, (float) statusBoxHeight);

    // Laid out as Graphics::drawText does (one line, centred, an ellipsis when too long).
    // The underline is drawn here: asking JUCE 7 for an underlined copy of a font made from
    // an embedded typeface drops the typeface, and the link would change its face on hover.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (statusFont, shownText, 0.0f, 0.0f, box.getWidth(), true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          juce::Justification::centred);

    g.setColour (juce::Colour::fromString (statusColourText));
    glyphs.draw (g);

    if (linkHovered && isLinkText() && glyphs.getNumGlyphs() > 0)
    {
        const auto textArea = glyphs.getBoundingBox (0, -1, true);
        const auto thickness = statusFont.getDescent() * 0.3f;
        g.fillRect (textArea.getX(), glyphs.getGlyph (0).getBaselineY() + thickness * 2.0f, textArea.getWidth(), thickness);
    }
}

void Infobar::resized()
{
    const auto logoBounds = getDrawnBounds (*logoImage);
    logoButton->setTopLeftPosition ((float) getWidth() - logoBounds.getWidth() - (float) logoRightGap,
                                    (float) getHeight() - logoBounds.getHeight() - (float) logoBottomGap);
    versionButton->setTopLeftPosition (versionButtonX, versionButtonY);
}

void Infobar::mouseMove (const juce::MouseEvent& e)
{
    setLinkHovered (isLinkText() && getTextBounds (shownText).contains (e.x, e.y));
}

void Infobar::mouseExit (const juce::MouseEvent&)
{
    setLinkHovered (false);
}

void Infobar::mouseUp (const juce::MouseEvent& e)
{
    if (linkHovered && isLinkText() && ! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isRightButtonDown())
    {
        setLinkHovered (false);
        editor.openWebPage (getLinkValue());
    }
}
