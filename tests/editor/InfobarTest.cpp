// The info bar on a real editor in a window: the status mirror and the link, the jokes on
// the version label, and the logo's hover, Shift, Ctrl and Alt rules. Mouse events go
// through the window's peer (and the virtual X server's pointer follows them).

#include "editor/Infobar.h"
#include "processor/DiagnosticsReport.h"

#include "EditorTestSupport.h"
#include "RecordedLaunches.h"
#include "SyntheticInput.h"

using namespace SyntheticInput;

namespace
{
    class InfobarOnScreen : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();

            // The X pointer may still rest where an earlier test left it, over a button of
            // where this editor appears: its real events would hover that button (a hint in
            // the status line, a status text cleared on leaving). Start with it elsewhere.
            juce::Desktop::setMousePosition ({ 0, 0 });

            auto& e = openEditor();
            parkPointer();
            window = std::make_unique<juce::Component>();
            window->setBounds (50, 50, e.getWidth(), e.getHeight());
            window->addAndMakeVisible (e);
            window->addToDesktop (0);
            window->setVisible (true);
            bar = findDescendant<Infobar> (e, "infobar");
            ASSERT_NE (bar, nullptr);
            ASSERT_TRUE (runMessageLoopUntil ([this] { return bar->isShowing(); }, 10000));
            handleSentXEvents();
        }

        void TearDown() override
        {
            juce::ModifierKeys::currentModifiers = {};
            if (window != nullptr && editor != nullptr)
                window->removeChildComponent (editor.get());
            editor.reset();
            window.reset();
            EditorFixture::TearDown();
        }

        void tick()
        {
            bar->timerCallback();
        }

        juce::String status() const { return editor->statusMessage; }

        juce::Point<int> linkCentre() const { return bar->getTextBounds (bar->getShownText()).getCentre(); }

        std::unique_ptr<juce::Component> window;
        Infobar* bar = nullptr;
        RecordedLaunches recorded;
        juce::StringArray& launches = recorded.launches;
    };
}

TEST_F (InfobarOnScreen, ShowsTheLinkUntilASectionSetsAStatusText)
{
    EXPECT_EQ (bar->getShownText(), Infobar::getLinkText());
    EXPECT_TRUE (bar->getShownText().isNotEmpty());

    moveTo (*bar, linkCentre());
    ASSERT_TRUE (bar->isLinkHovered());
    EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    editor->setStatusMessage ("Hint");
    tick();
    EXPECT_EQ (bar->getShownText(), "Hint");
    EXPECT_FALSE (bar->isLinkHovered()) << "the link loses its underline and hand at the next tick";
    EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    moveTo (*bar, linkCentre());
    EXPECT_FALSE (bar->isLinkHovered()) << "a status text is not a link";

    editor->clearStatusMessage();
    tick();
    EXPECT_EQ (bar->getShownText(), Infobar::getLinkText());
}

TEST_F (InfobarOnScreen, OnlyTheLinksHitBoxIsALink)
{
    const auto box = bar->getTextBounds (bar->getShownText());
    EXPECT_EQ (box.getHeight(), bar->getHeight());
    EXPECT_NEAR (box.getCentreX(), bar->getWidth() / 2, 1);

    moveTo (*bar, { box.getX() - 2, box.getCentreY() });
    EXPECT_FALSE (bar->isLinkHovered());
    moveTo (*bar, { box.getX(), box.getCentreY() });
    EXPECT_TRUE (bar->isLinkHovered());
    moveTo (*bar, { box.getRight(), box.getCentreY() });
    EXPECT_FALSE (bar->isLinkHovered()) << "the right edge lies outside";
}

TEST_F (InfobarOnScreen, ALeftClickOnTheLinkOpensTheWebPageButARightClickOrDragDoesNot)
{
    moveTo (*bar, linkCentre());
    click (*bar, linkCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (launches.isEmpty());

    moveTo (*bar, linkCentre());
    click (*bar, linkCentre());
    ASSERT_EQ (launches.size(), 1);
    EXPECT_TRUE (launches[0].startsWith ("xdg-open|https://")) << launches[0];
    EXPECT_TRUE (launches[0].contains (juce::URL::addEscapeChars (Infobar::getLinkValue(), true))) << launches[0];
    EXPECT_FALSE (bar->isLinkHovered());
}

TEST_F (InfobarOnScreen, HoveringTheVersionLabelTellsTheJokesInOrderAndWrapsAfterTwelve)
{
    auto& version = *bar->getVersionButton();
    juce::StringArray shown;
    for (int i = 0; i < Infobar::numJokes + 1; ++i)
    {
        moveTo (version, version.getLocalBounds().getCentre());
        shown.add (status());
        moveTo (*bar, { bar->getWidth() / 2, 2 });
        EXPECT_TRUE (status().isEmpty()) << "leaving the label clears the status text";
    }

    for (int i = 0; i < Infobar::numJokes; ++i)
        EXPECT_EQ (shown[i], Infobar::jokes[(size_t) i]);
    EXPECT_EQ (shown[Infobar::numJokes], Infobar::jokes[0]);
    EXPECT_EQ (shown[Infobar::numJokes - 1], "meow meow meow meow, meow meow meow meow, meow meow meow meow meow meow meow meow");
}

TEST_F (InfobarOnScreen, ClickingTheVersionLabelShowsTheNextJokeAtOnce)
{
    auto& version = *bar->getVersionButton();
    moveTo (version, version.getLocalBounds().getCentre());
    EXPECT_EQ (status(), Infobar::jokes[0]);
    clickCentre (version);
    EXPECT_EQ (status(), Infobar::jokes[1]);
}

TEST_F (InfobarOnScreen, HoveringTheLogoHintsAtTheSettingsUnlessCtrlIsHeld)
{
    auto& logo = *bar->getLogoButton();
    // Start from a part of the bar that leaves the status alone when the pointer leaves it.
    moveTo (*bar, { bar->getWidth() / 2, 2 });
    editor->setStatusMessage ("Before");
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    moveTo (logo, logo.getLocalBounds().getCentre(), juce::ModifierKeys::currentModifiers);
    EXPECT_EQ (status(), "Before");

    moveTo (*bar, { bar->getWidth() / 2, 2 });
    juce::ModifierKeys::currentModifiers = {};
    moveTo (logo, logo.getLocalBounds().getCentre());
    EXPECT_EQ (status(), "View plugin settings.");
}

TEST_F (InfobarOnScreen, ShiftOverTheLogoShowsTheBuildDateAndReleasingItTheHintAgain)
{
    // The bar reads the held keys as JUCE last saw them (key and mouse events of its
    // windows); set them as such an event would.
    const auto hold = [this] (int flags)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
        tick();
    };

    auto& logo = *bar->getLogoButton();
    moveTo (logo, logo.getLocalBounds().getCentre());
    ASSERT_TRUE (logo.isMouseOver (true));

    hold (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (status(), "Build Date: " + getBuildDateDescription());
    hold (0);
    EXPECT_EQ (status(), "View plugin settings.");

    // Released while Ctrl is held, the build date stays.
    hold (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (status().startsWith ("Build Date: "));
    hold (juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (status().startsWith ("Build Date: "));

    // Shift away from the logo does nothing.
    moveTo (*bar, { bar->getWidth() / 2, 2 });
    editor->clearStatusMessage();
    hold (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (status().isEmpty());
}

TEST_F (InfobarOnScreen, ShiftClickCopiesTheDiagnosticsReportAndOpensNoMenu)
{
    juce::SystemClipboard::copyTextToClipboard ("old");
    clickCentre (*bar->getLogoButton(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (runMessagesPostedSoFar());

    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.startsWith ("Debug Info: \n\n-- Processor --")) << copied.substring (0, 80);
    EXPECT_FALSE (bar->getSettingsMenu().isShowingMenu());
}

TEST_F (InfobarOnScreen, AltClickReportsTheScreenshotOnlyWhenTheFileWasWritten)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.deleteRecursively();
    auto& logo = *bar->getLogoButton();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    // The picture is written on the writer's thread; the bar reports when it is done.
    constexpr int writeTimeoutMs = 60000;

    // No desktop folder: nothing can be written, and the bar says so.
    moveTo (logo, logo.getLocalBounds().getCentre());
    clickCentre (logo, alt);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return status() == "Screenshot failed."; }, writeTimeoutMs)) << status();

    ASSERT_TRUE (desktop.createDirectory());
    clickCentre (logo, alt);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return status().isNotEmpty(); }, writeTimeoutMs));
    EXPECT_EQ (status(), "Screenshot Taken!") << "the repeated hover after the click keeps the result";
    const auto shots = desktop.findChildFiles (juce::File::findFiles, false, "Screenshot *.png");
    ASSERT_EQ (shots.size(), 1);
    auto image = juce::ImageFileFormat::loadFrom (shots[0]);
    EXPECT_EQ (image.getWidth(), editor->getWidth() * 4);
    EXPECT_EQ (image.getHeight(), editor->getHeight() * 4);
    EXPECT_FALSE (bar->getSettingsMenu().isShowingMenu());

    // Leaving and entering the logo again shows the hint as usual.
    moveTo (*bar, { bar->getWidth() / 2, 2 });
    moveTo (logo, logo.getLocalBounds().getCentre());
    EXPECT_EQ (status(), "View plugin settings.");
}

TEST_F (InfobarOnScreen, ShiftAltClickCopiesTheReportAndTakesNoScreenshot)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (desktop.createDirectory());
    juce::SystemClipboard::copyTextToClipboard ("old");

    clickCentre (*bar->getLogoButton(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier));
    ASSERT_TRUE (runMessagesPostedSoFar());
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("Debug Info:"));
    EXPECT_TRUE (desktop.findChildFiles (juce::File::findFiles, false, "*.png").isEmpty());
}

TEST_F (InfobarOnScreen, APlainClickOnTheLogoOpensTheSettingsMenu)
{
    clickCentre (*bar->getLogoButton());
    ASSERT_TRUE (runMessageLoopUntil ([this] { return bar->getSettingsMenu().isShowingMenu(); }, 10000));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! bar->getSettingsMenu().isShowingMenu(); }, 10000));
}

TEST_F (InfobarOnScreen, HoveringTheLinkOnlyAddsAnUnderline)
{
    // The link keeps its typeface on hover: only pixels below the text's baseline change.
    moveTo (*bar, { 5, 5 });
    const auto plain = bar->createComponentSnapshot (bar->getLocalBounds());
    moveTo (*bar, linkCentre());
    ASSERT_TRUE (bar->isLinkHovered());
    const auto hovered = bar->createComponentSnapshot (bar->getLocalBounds());

    int changedAbove = 0, changedBelow = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            if (plain.getPixelAt (x, y) != hovered.getPixelAt (x, y))
                ++(y < 19 ? changedAbove : changedBelow);
    EXPECT_EQ (changedAbove, 0);
    EXPECT_GT (changedBelow, 20);
}

TEST_F (InfobarOnScreen, SnapshotsAtBothScales)
{
    // Pictures for a look by eye (snapshots/ in the test's working folder, the build tree),
    // with a few pixel checks: the dark bar, the light status text, the logo on the right.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
    folder.createDirectory();

    const auto write = [&] (const juce::String& name, float scale)
    {
        auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, scale);
        const auto file = folder.getChildFile (name + "-" + juce::String (scale, 1) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    };

    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        editor->clearStatusMessage();
        tick();
        moveTo (*bar, { 5, 5 });
        moveTo (*bar, linkCentre());
        ASSERT_TRUE (bar->isLinkHovered());
        const auto link = write ("infobar-link-hovered", scale);
        EXPECT_EQ (link.getWidth(), juce::roundToInt (742 * scale));
        EXPECT_EQ (link.getPixelAt (2, 2), juce::Colour::fromString (Infobar::backgroundColourText));

        moveTo (*bar, { 5, 5 });
        editor->setStatusMessage (Infobar::jokes[1]);
        tick();
        const auto status = write ("infobar-status", scale);

        // Some pixels in the middle are the status text's light colour; the logo's area is
        // not plain background.
        bool light = false, logo = false;
        const auto background = juce::Colour::fromString (Infobar::backgroundColourText);
        for (int x = 0; x < status.getWidth(); ++x)
            for (int y = 0; y < status.getHeight(); ++y)
            {
                const auto p = status.getPixelAt (x, y);
                if (p.getBrightness() > 0.8f && x > status.getWidth() / 4 && x < status.getWidth() * 3 / 4)
                    light = true;
                if (p != background && x > juce::roundToInt (666 * scale) && x < juce::roundToInt (722 * scale))
                    logo = true;
            }
        EXPECT_TRUE (light);
        EXPECT_TRUE (logo);
    }
}
