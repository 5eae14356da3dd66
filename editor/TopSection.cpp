#include "editor/TopSection.h"

#include "editor/PluginProcessorEditor.h"
#include "editor/PolledValue.h"
#include "editor/SvgButton.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>

namespace
{
const juce::Colour buttonTextColour { 0xff000000 };
const juce::Colour presetNameColour { 0xffffffff };
constexpr float buttonFontHeight = 14.0f;
constexpr float buttonPadding = 3.0f;
// Buttons are made at this place and moved by the layout at once.
constexpr float initialButtonX = 0.0f;
constexpr float initialButtonY = 293.0f;

constexpr float presetNameFontHeight = 13.0f;
constexpr float presetNameKerning = 0.1f;
// The arrows stand this far left and right of the bar's centre; the name keeps a gap to each.
constexpr float arrowOffsetFromCentre = 90.0f;
constexpr int presetNameGap = 15;

constexpr int runButtonsY = 4;
constexpr float rightMargin = 10.0f;
constexpr float modeGap = 5.0f;
constexpr float fadeGap = 20.0f;
constexpr float fadeNudge = 3.0f;

constexpr float logoX = 21.0f;

const char* const spindownHint = "Click to manually start a spindown (you can also use the param).";
const char* const cancelHint = "Click to cancel the spindown in progress.";
const char* const spinupHint = "Click to manually start a spinup (you can also use the param).";
const char* const modeSpinupHint = "Click to set the mode to Spindown (the default).";
const char* const modeSpindownHint = "Click to set the mode to Spinup.";
const char* const fadeHint = "Click to disable fading.";
const char* const noFadeHint = "Click to enable fading.";
const char* const presetLeftHint = "Click to load the previous preset.";
const char* const presetRightHint = "Click to load the next preset.";

std::unique_ptr<juce::Drawable> loadDrawable (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

// Button artwork that failed to load becomes an empty drawable: the button is then a
// padding-sized blank, and the layout and everything else keep working.
std::unique_ptr<juce::Drawable> loadButtonArtwork (const char* data, int size)
{
    if (auto drawable = loadDrawable (data, size))
        return drawable;
    return std::make_unique<juce::DrawableComposite>();
}

// The two modes of the "Spin Down Mode" parameter.
constexpr int spindownMode = 1;
constexpr int spinupMode = 2;
} // namespace

juce::String findNeighbourPreset (const juce::StringArray& presets, const juce::String& current, int step)
{
    const int n = presets.size();
    if (n == 0)
        return {};

    const int index = presets.indexOf (current);   // exact and case-sensitive
    if (index < 0)
        return step > 0 ? presets[0] : presets[n - 1];

    return presets[((index + step) % n + n) % n];
}

//==============================================================================
TopSection::TopSection (PluginProcessorEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (false);
    loadDrawables();
    loadFonts();
    createSpindownButtons();
    createPresetSelectorButtons();
    setInterceptsMouseClicks (true, true);
    lastHostIsAudacity = isHostAudacity();
    resized();
    repaint();
    editor.sectionTimers.add (*this, pollIntervalMs);
}

TopSection::~TopSection()
{
    editor.sectionTimers.remove (*this);
}

void TopSection::loadDrawables()
{
    logoDrawable = loadDrawable (BinaryData::plugin_logo_svg, BinaryData::plugin_logo_svgSize);
    spindownDrawable = loadButtonArtwork (BinaryData::spindown_button_svg, BinaryData::spindown_button_svgSize);
    cancelDrawable = loadButtonArtwork (BinaryData::cancel_button_svg, BinaryData::cancel_button_svgSize);
    spinupDrawable = loadButtonArtwork (BinaryData::spinup_button_svg, BinaryData::spinup_button_svgSize);
    modeSpinupDrawable = loadButtonArtwork (BinaryData::mode_spinup_button_svg, BinaryData::mode_spinup_button_svgSize);
    modeSpindownDrawable = loadButtonArtwork (BinaryData::mode_spindown_button_svg, BinaryData::mode_spindown_button_svgSize);
    fadeDrawable = loadButtonArtwork (BinaryData::fade_button_svg, BinaryData::fade_button_svgSize);
    noFadeDrawable = loadButtonArtwork (BinaryData::no_fade_button_svg, BinaryData::no_fade_button_svgSize);
    arrowLeftDrawable = loadButtonArtwork (BinaryData::small_white_arrow_left_svg, BinaryData::small_white_arrow_left_svgSize);
    arrowRightDrawable = loadButtonArtwork (BinaryData::small_white_arrow_right_svg, BinaryData::small_white_arrow_right_svgSize);
}

void TopSection::loadFonts()
{
    font = juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::SofiaSansRegular_ttf,
                                                                (size_t) BinaryData::SofiaSansRegular_ttfSize));
}

std::unique_ptr<SvgButton> TopSection::makeButton (const juce::String& name, const juce::String& componentId,
                                                   const juce::Drawable& image, const juce::String& hint,
                                                   void (TopSection::*action)())
{
    juce::Component::SafePointer<TopSection> safeThis (this);

    auto button = std::make_unique<SvgButton> (name, juce::String(), image, font, buttonFontHeight, buttonTextColour,
                                               initialButtonX, initialButtonY, false,
                                               [safeThis, action]
                                               {
                                                   if (safeThis != nullptr)
                                                       ((*safeThis).*action)();
                                               },
                                               buttonPadding);
    button->setComponentID (componentId);
    button->setOnMouseEnter ([safeThis, hint]
                             {
                                 if (safeThis != nullptr)
                                     safeThis->showHint (hint);
                             });
    button->setOnMouseExit ([safeThis]
                            {
                                if (safeThis != nullptr)
                                    safeThis->clearHint();
                            });
    return button;
}

void TopSection::createSpindownButtons()
{
    spindownButton = makeButton ("SpindownButton", "spindownButton", *spindownDrawable, spindownHint, &TopSection::startSpin);
    cancelButton = makeButton ("CancelButton", "cancelButton", *cancelDrawable, cancelHint, &TopSection::cancelSpin);
    spinupButton = makeButton ("SpinupButton", "spinupButton", *spinupDrawable, spinupHint, &TopSection::startSpin);
    modeSpindownButton = makeButton ("ModeSpindownButton", "modeSpindownButton", *modeSpindownDrawable,
                                     modeSpindownHint, &TopSection::setModeToSpinup);
    modeSpinupButton = makeButton ("ModeSpinupButton", "modeSpinupButton", *modeSpinupDrawable,
                                   modeSpinupHint, &TopSection::setModeToSpindown);
    fadeButton = makeButton ("FadeButton", "fadeButton", *fadeDrawable, fadeHint, &TopSection::disableFading);
    noFadeButton = makeButton ("NoFadeButton", "noFadeButton", *noFadeDrawable, noFadeHint, &TopSection::enableFading);

    for (auto* button : { modeSpindownButton.get(), modeSpinupButton.get(), fadeButton.get(), noFadeButton.get(),
                          spindownButton.get(), spinupButton.get(), cancelButton.get() })
        addChildComponent (*button);
}

void TopSection::createPresetSelectorButtons()
{
    presetLeftButton = makeButton ("PresetLeftButton", "presetLeftButton", *arrowLeftDrawable,
                                   presetLeftHint, &TopSection::loadPreviousPreset);
    presetRightButton = makeButton ("PresetRightButton", "presetRightButton", *arrowRightDrawable,
                                    presetRightHint, &TopSection::loadNextPreset);
    addAndMakeVisible (*presetLeftButton);
    addAndMakeVisible (*presetRightButton);
}

//==============================================================================
void TopSection::resized()
{
    const float w = (float) getWidth();

    if (presetLeftButton != nullptr && presetRightButton != nullptr)
    {
        const int lw = presetLeftButton->getWidth();
        const int lh = presetLeftButton->getHeight();
        const int y = (int) ((barHeight - (float) lh) * 0.5f);
        presetLeftButton->setBounds ((int) (w * 0.5f - arrowOffsetFromCentre - (float) lw), y, lw, lh);
        presetRightButton->setBounds ((int) (w * 0.5f + arrowOffsetFromCentre), y, presetRightButton->getWidth(), lh);
    }

    const float cw = (float) cancelButton->getWidth();
    const float shift = lastHostIsAudacity ? cw + modeGap : 0.0f;
    const float mw = (float) modeSpinupButton->getWidth();

    auto place = [] (SvgButton& button, float x)
    {
        button.setBounds ((int) x, runButtonsY, button.getWidth(), button.getHeight());
    };

    // The three trigger buttons share one place at the right edge.
    for (auto* trigger : { cancelButton.get(), spindownButton.get(), spinupButton.get() })
        place (*trigger, w - rightMargin - (float) trigger->getWidth() - 1.0f);

    // In Audacity the trigger place stays empty and the mode button takes it.
    for (auto* mode : { modeSpindownButton.get(), modeSpinupButton.get() })
        place (*mode, w - rightMargin - cw - modeGap - (float) mode->getWidth() - 1.0f + shift);

    for (auto* fade : { fadeButton.get(), noFadeButton.get() })
        place (*fade, w - rightMargin - cw - fadeGap - mw - (float) fade->getWidth() - 1.0f + fadeNudge + shift);

    updateButtonVisibility();
    layoutPresetName();
}

void TopSection::updateButtonVisibility()
{
    const bool spindown = lastMode == spindownMode;

    cancelButton->setVisible (! lastHostIsAudacity && lastRunActive);
    spindownButton->setVisible (! lastHostIsAudacity && ! lastRunActive && spindown);
    spinupButton->setVisible (! lastHostIsAudacity && ! lastRunActive && ! spindown);

    modeSpindownButton->setVisible (spindown);
    modeSpinupButton->setVisible (! spindown);

    fadeButton->setVisible (spindown && lastShouldFadeOut);
    noFadeButton->setVisible (spindown && ! lastShouldFadeOut);
}

juce::String TopSection::getDisplayedPresetName() const
{
    return lastPresetName.get() + (lastIsPresetDirty ? "*" : "");
}

void TopSection::layoutPresetName()
{
    presetNameGlyphs.clear();

    if (presetLeftButton == nullptr || presetRightButton == nullptr)
        return;

    const float centreX = (float) getWidth() * 0.5f;
    const int lw = presetLeftButton->getWidth();
    const int left = (int) (centreX - arrowOffsetFromCentre - (float) lw) + lw + presetNameGap;
    const int width = (int) (centreX + arrowOffsetFromCentre) - left - presetNameGap;
    const juce::Rectangle<float> area ((float) left, 0.0f, (float) width, barHeight);

    if (width <= 0)
        return;

    const auto nameFont = font.withHeight (presetNameFontHeight).withExtraKerningFactor (presetNameKerning);
    presetNameGlyphs.addCurtailedLineOfText (nameFont, getDisplayedPresetName(), 0.0f, 0.0f, area.getWidth(), true);
    presetNameGlyphs.justifyGlyphs (0, presetNameGlyphs.getNumGlyphs(), area.getX(), area.getY(),
                                    area.getWidth(), area.getHeight(), juce::Justification::centred);
}

void TopSection::paint (juce::Graphics& g)
{
    g.setColour (presetNameColour);
    presetNameGlyphs.draw (g);

    if (logoDrawable != nullptr)
        logoDrawable->draw (g, 1.0f, juce::AffineTransform::translation (logoX,
                                                                         barHeight * 0.5f - (float) getDrawableHeight (*logoDrawable) * 0.5f));
}

//==============================================================================
void TopSection::timerCallback()
{
    auto& processor = editor.processor;

    bool changed = takeIfChanged (lastRunActive, processor.spinDownParameter->get());
    changed |= takeIfChanged (lastMode, processor.spinDownModeParameter->get());

    if (takeIfChanged (lastHostIsAudacity, processor.hostIsAudacity.load()))
    {
        resized();
        changed = true;
    }

    changed |= takeIfChanged (lastShouldFadeOut, processor.shouldFadeOut.load());
    bool nameChanged = takeIfChanged (lastIsPresetDirty, processor.isPresetDirty.load());

    const auto name = processor.presetName.get();
    if (name != lastPresetName.get())
    {
        lastPresetName.exchange (name);
        nameChanged = true;
    }
    changed |= nameChanged;

    if (! changed)
        return;

    editor.sectionTimers.keepFullRate();
    updateButtonVisibility();
    if (nameChanged)
        layoutPresetName();
    repaint();
}

//==============================================================================
void TopSection::startSpin()
{
    // A click is a single switch, not a gesture: the host records one value change.
    editor.processor.spinDownParameter->setValueNotifyingHost (1.0f);
    repaint();
}

void TopSection::cancelSpin()
{
    editor.processor.spinDownParameter->setValueNotifyingHost (0.0f);
    repaint();
}

void TopSection::setModeToSpindown()
{
    editor.setSpindownMode (spindownMode);
    repaint();
}

void TopSection::setModeToSpinup()
{
    editor.setSpindownMode (spinupMode);
    repaint();
}

void TopSection::disableFading()
{
    editor.setFadeout (false);
    repaint();
}

void TopSection::enableFading()
{
    editor.setFadeout (true);
    repaint();
}

void TopSection::stepPreset (int step)
{
    // The list comes from the preset folders, so it is read here, on the click, and never
    // while polling or painting.
    if (editor.presetManager != nullptr)
    {
        // After a preset failed to load, the shown name is still the one before it; stepping
        // from that would try the broken preset again on every click. The next step starts
        // from the name that failed, as long as nothing else has been loaded since.
        const auto shown = editor.processor.presetName.get();
        const auto from = failedStep.isNotEmpty() && shown == shownWhenStepFailed ? failedStep : shown;
        const auto target = findNeighbourPreset (editor.presetManager->listAllPresets(), from, step);

        if (target.isNotEmpty())
        {
            if (editor.loadPreset (target))
            {
                failedStep = {};
            }
            else
            {
                failedStep = target;
                shownWhenStepFailed = editor.processor.presetName.get();
            }
        }
    }
    repaint();
}

void TopSection::loadPreviousPreset()
{
    stepPreset (-1);
}

void TopSection::loadNextPreset()
{
    stepPreset (1);
}

void TopSection::showHint (const juce::String& hint)
{
    editor.setStatusMessage (hint);
}

void TopSection::clearHint()
{
    editor.clearStatusMessage();
}
