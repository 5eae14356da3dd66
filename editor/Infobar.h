#pragma once

// The dark strip along the bottom of the editor: the version label on the left (hovering it
// tells the next of twelve jokes), the status line in the middle (the editor's status text,
// or the web link when there is none), and the name logo on the right, which opens the
// settings menu, shows the build date while Shift is held over it, copies the diagnostics
// report on Shift-click and saves a screenshot on Alt-click.
//
// Message thread only. The status line is a view: a 16 ms timer copies the editor's status
// text and repaints only when it changed.

#include "editor/SettingsMenu.h"
#include "editor/SvgButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class PluginProcessorEditor;

class Infobar : public juce::Component,
                private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;
    static constexpr const char* backgroundColourText = "FF1F1F1F";
    static constexpr const char* statusColourText = "FFE6E6E8";
    static constexpr const char* versionColourText = "FF878787";
    static constexpr int statusBoxWidth = 550;
    static constexpr int statusBoxHeight = 50;
    // The status box is taller than the bar; this puts its middle on the bar's middle.
    static constexpr int statusBoxBottomOverhang = 11;
    static constexpr float versionBoxWidth = 30.0f;
    static constexpr float versionBoxHeight = 20.0f;
    static constexpr int logoRightGap = 20;
    static constexpr int logoBottomGap = 8;
    static constexpr float versionButtonX = 17.0f;
    static constexpr float versionButtonY = 5.0f;
    static constexpr float statusFontHeight = 14.0f;
    static constexpr float versionFontHeight = 11.0f;
    static constexpr float buttonPadding = 3.0f;
    static constexpr int linkHitMargin = 20;

    static constexpr int numJokes = 12;
    static const std::array<const char*, numJokes> jokes;

    static constexpr const char* logoHint = "View plugin settings.";
    static constexpr const char* buildDatePrefix = "Build Date: ";
    static constexpr const char* screenshotTakenText = "Screenshot Taken!";
    static constexpr const char* screenshotFailedText = "Screenshot failed.";

    explicit Infobar (PluginProcessorEditor& editor);
    ~Infobar() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::String getVersionText();
    static const juce::String& getLinkText();
    static const juce::String& getLinkValue();

    juce::Rectangle<int> getTextBounds (const juce::String& text) const;
    bool isLinkText() const;
    void setLinkHovered (bool hovered);

    void showNextJoke();
    void onLogoHover();
    void onLogoClicked();

    const juce::String& getShownText() const noexcept { return shownText; }
    bool isLinkHovered() const noexcept { return linkHovered; }
    int getJokeIndex() const noexcept { return jokeIndex; }
    SvgButton* getLogoButton() const noexcept { return logoButton.get(); }
    SvgButton* getVersionButton() const noexcept { return versionButton.get(); }
    SettingsMenu& getSettingsMenu() noexcept { return *settingsMenu; }

    // The 16 ms tick: build-date hint, status mirror, link hover. Public so tests can run
    // a tick at a chosen moment.
    void timerCallback() override;

private:
    void createButtons();
    void loadFonts();
    void makeVersionDrawable (const juce::String& text);

    PluginProcessorEditor& editor;
    bool showingBuildDate = false;
    juce::String statusText;
    juce::String shownText;
    juce::String versionText;
    bool linkHovered = false;
    std::unique_ptr<juce::Drawable> logoImage;
    std::unique_ptr<juce::Drawable> logoHoverImage;
    std::unique_ptr<juce::DrawableText> versionImage;
    std::unique_ptr<SvgButton> logoButton;
    std::unique_ptr<SvgButton> versionButton;
    juce::Font statusFont;
    juce::Font versionFont;
    std::unique_ptr<SettingsMenu> settingsMenu;
    int jokeIndex = 0;
    // Set by an Alt-click so the logo's hover hint, which the button repeats right after
    // every click, does not hide the screenshot's result at once.
    bool keepStatusOnNextHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Infobar)
};
