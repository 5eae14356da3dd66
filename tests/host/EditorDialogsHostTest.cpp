// The editor through the real host path: the built VST3 bundle loaded by JUCE's VST3 host,
// its editor in a host window on a virtual X server, driven by real X input (xdotool)
// while the host pumps its message loop. Covers every entry of the settings menu ("Save
// Preset" with a typed name, the licence viewer, the manual, fade-out, preset loading, the
// preset folder, the scale), the info bar's link, the diagnostics copy on Shift-click (read
// back from the X clipboard), the screenshot on Alt-click, and closing the editor with a
// dialog or the menu still open. What the plug-in opens in a browser or file manager goes
// to a stand-in xdg-open that writes it down.
//
// Every step waits for the effect it needs (a window mapped or gone, pixels changed, a value
// read back) and starts only once no menu or dialog of an earlier step is open.

#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "editor/SettingsMenuLookAndFeel.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int editorWidth = 742;
    constexpr int editorHeight = 446;
    const juce::Point<int> editorCentre { editorWidth / 2, editorHeight / 2 };
    // The logo button's centre in editor coordinates (info bar at y 417, logo at (666, 7),
    // 59 x 16 with its padding), and the link in the middle of the info bar.
    const juce::Point<int> logoCentre { 666 + 29, 417 + 7 + 8 };
    const juce::Point<int> infobarLink { editorWidth / 2, 417 + 14 };
    // Relative to a dialog's window: the save dialog's name box (its centre, measured from
    // the bottom-left corner) and Cancel button (left of the centre), the licence viewer's
    // Ok button (centred), both buttons' centres 28 pixels above the bottom. A point of the
    // Ok button's black fill right of its caption.
    constexpr int nameBoxWidth = 430;
    constexpr int nameBoxHeight = 30;
    constexpr int nameBoxCentreX = 35 + nameBoxWidth / 2;
    constexpr int nameBoxCentreFromBottom = 115 - 15 - nameBoxHeight / 2;
    constexpr int buttonCentreFromBottom = 28;
    constexpr int cancelFromCentre = -110;
    constexpr int okFillFromCentre = 40;

    const juce::Colour menuBackground = juce::Colour::fromString (SettingsMenuLookAndFeel::backgroundColourText);
    const juce::Colour menuHighlight = juce::Colour::fromString (SettingsMenuLookAndFeel::highlightColourText);
    const juce::Colour infobarBackground { 0xff1f1f1fu };

    // Runs a program while the host keeps pumping its loop (the plug-in's UI only lives
    // while the host pumps, and the X clipboard's owner is the plug-in). Returns its output.
    juce::String runWhilePumping (const juce::StringArray& commandLine)
    {
        juce::ChildProcess process;
        if (! process.start (commandLine, juce::ChildProcess::wantStdOut))
            return {};
        if (! HostedEditorWindow::pumpUntil ([&] { return ! process.isRunning(); }))
        {
            process.kill();
            return {};
        }
        return process.readAllProcessOutput();
    }

    bool xdotool (const juce::StringArray& arguments)
    {
        return HostedEditorWindow::runXdotool (arguments);
    }

    bool anyPixel (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    }

    // A property of the plug-in's own state (inside the host's VST3 state), e.g. the preset
    // name the top bar shows.
    juce::String stateProperty (HostedPlugin& plugin, const juce::String& property)
    {
        const auto state = plugin.getState();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());

        std::function<juce::String (const juce::ValueTree&)> find = [&] (const juce::ValueTree& tree)
        {
            if (tree.hasProperty (juce::Identifier (property)))
                return tree[juce::Identifier (property)].toString();
            for (const auto& child : tree)
                if (auto name = find (child); name.isNotEmpty())
                    return name;
            return juce::String();
        };
        // The trailer JUCE's client appends does not disturb the reader.
        return find (StateBlob::readTree (bytes.getData(), (int) bytes.getSize()));
    }

    class EditorDialogsHost : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = testHome.getFolder();
            ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory());

            plugin = HostTestSupport::loadPlugin();
            ASSERT_NE (plugin, nullptr);
            openEditor();
        }

        void TearDown() override
        {
            closeEditor();
            plugin.reset();
            if (originalPath.isNotEmpty())
                ::setenv ("PATH", originalPath.toRawUTF8(), 1);
        }

        void openEditor()
        {
            juce::String error;
            window = HostedEditorWindow::open (plugin->instance(), { 60, 40 }, error);
            ASSERT_NE (window, nullptr) << error;
            const auto bounds = window->getEditorScreenBounds();
            ASSERT_EQ (bounds.getWidth(), editorWidth);
            ASSERT_EQ (bounds.getHeight(), editorHeight);

            // The plug-in shows its splash (white) during its first second, then the main
            // screen with the dark info bar.
            const auto infobarShown = [this]
            {
                const auto pixels = window->captureEditor();
                return pixels.isValid() && pixels.getPixelAt (100, 417 + 14) == infobarBackground;
            };
            ASSERT_TRUE (HostedEditorWindow::pumpUntil (infobarShown)) << "the info bar never showed";
        }

        void closeEditor()
        {
            window.reset();  // deletes the editor, as a host closing its window does
        }

        bool nothingOpenOverTheEditor() const
        {
            return HostedEditorWindow::findWindows ("menu").isEmpty()
                && HostedEditorWindow::findWindows ("Save Preset").isEmpty()
                && HostedEditorWindow::findWindows ("Licence Agreement").isEmpty();
        }

        // A click at an editor position, with a key held when one is named. The editor's
        // window gets the keyboard focus first, as a window manager gives it on a click.
        void clickInEditor (juce::Point<int> editorPoint, const juce::String& heldKey = {})
        {
            ASSERT_TRUE (window->focusEditor (editorCentre));
            const auto p = window->toScreen (editorPoint);
            juce::StringArray arguments { "mousemove", juce::String (p.x), juce::String (p.y) };
            if (heldKey.isNotEmpty())
                arguments.addArray ({ "keydown", heldKey });
            arguments.addArray ({ "click", "1" });
            if (heldKey.isNotEmpty())
                arguments.addArray ({ "keyup", heldKey });
            ASSERT_TRUE (xdotool (arguments));
        }

        // A click inside a dialog's window at a position relative to its top-left corner,
        // once the dialog shows over everything there; the dialog gets the keyboard focus
        // first.
        static void clickInDialog (const juce::String& title, juce::Rectangle<int> dialog, juce::Point<int> at)
        {
            const auto p = dialog.getPosition() + at;
            ASSERT_TRUE (HostedEditorWindow::waitUntilOnTopAt (p, title)) << title << " is not on top where it is clicked";
            ASSERT_TRUE (HostedEditorWindow::focusWindowAt (p));
            ASSERT_TRUE (xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" }));
        }

        // Opens the settings menu on the logo. It opens at the pointer, upwards; with the
        // pointer moved back over the editor no entry is highlighted, so the keys start at
        // the top. Returns the menu's area on the screen.
        juce::Rectangle<int> openTheMenu()
        {
            EXPECT_TRUE (nothingOpenOverTheEditor()) << "a menu or dialog of an earlier step is still open";
            clickInEditor (logoCentre);
            const auto menu = HostedEditorWindow::waitForWindow ("menu");
            if (menu.isEmpty())
            {
                const auto shot = juce::File::getCurrentWorkingDirectory().getChildFile ("menu-missing.png");
                shot.deleteFile();
                juce::FileOutputStream out (shot);
                juce::PNGImageFormat().writeImageToStream (HostedEditorWindow::captureScreen(), out);
                ADD_FAILURE() << "the settings menu did not open; the screen is in " << shot.getFullPathName();
                return {};
            }

            EXPECT_TRUE (window->moveMouse (editorCentre));
            EXPECT_TRUE (HostedEditorWindow::waitForScreen (menu, [] (const juce::Image& pixels)
            {
                return anyPixel (pixels, menuBackground) && ! anyPixel (pixels, menuHighlight);
            })) << "the menu never showed without a highlighted entry";
            return menu;
        }

        // Opens the settings menu and picks an entry with the keyboard (xdotool's key names).
        // "Right" opens a sub-menu; Return picks the highlighted entry and closes the menus.
        void chooseFromTheMenu (const juce::StringArray& keys)
        {
            if (openTheMenu().isEmpty())
                return;

            for (const auto& key : keys)
            {
                const auto menusBefore = HostedEditorWindow::findWindows ("menu").size();
                ASSERT_TRUE (xdotool ({ "key", key }));
                if (key == "Right")
                {
                    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([&] { return HostedEditorWindow::findWindows ("menu").size() > menusBefore; }))
                        << "no sub-menu opened";
                }
            }
            EXPECT_TRUE (HostedEditorWindow::waitForWindowGone ("menu")) << "the menu stayed open";
        }

        // Programs the plug-in starts to open addresses and folders are found on PATH; this
        // puts a stand-in for xdg-open first that only writes down its arguments.
        juce::File recordLaunches()
        {
            const auto bin = home.getChildFile ("bin");
            const auto log = home.getChildFile ("launches.txt");
            bin.createDirectory();
            const auto script = bin.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
            script.setExecutePermission (true);
            originalPath = std::getenv ("PATH");
            ::setenv ("PATH", (bin.getFullPathName() + ":" + originalPath).toRawUTF8(), 1);
            return log;
        }

        // In Spindown mode with fade-out on the fifth entry down is "Save Preset" (Licence,
        // Manual, Fade-out, Load Preset, Save Preset).
        void chooseSavePresetFromTheMenu()
        {
            chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Down", "Return" });
        }

        juce::File userPreset (const juce::String& name) const
        {
            return home.getChildFile ("Documents/Quorin DSP/Ostrel Spindown/User Presets").getChildFile (name + ".ospreset");
        }

        // First, so the plug-in's presets, settings and screenshots live in this test's own
        // home folder.
        ScopedTestHome testHome;
        juce::File home;
        std::unique_ptr<HostedPlugin> plugin;
        std::unique_ptr<HostedEditorWindow> window;
        juce::String originalPath;
    };
}

TEST_F (EditorDialogsHost, SavePresetFromTheMenuSavesTheTypedName)
{
    chooseSavePresetFromTheMenu();
    const auto dialog = HostedEditorWindow::waitForWindow ("Save Preset");
    ASSERT_FALSE (dialog.isEmpty()) << "the save dialog did not open";
    EXPECT_EQ (dialog.getWidth(), 500);

    // A click opens the name box for typing: the caret shows in it.
    const juce::Point<int> nameBox { nameBoxCentreX, dialog.getHeight() - nameBoxCentreFromBottom };
    const auto boxArea = juce::Rectangle<int> (nameBoxWidth, nameBoxHeight).withCentre (dialog.getPosition() + nameBox);
    ASSERT_TRUE (HostedEditorWindow::waitForScreen (boxArea, [] (const juce::Image& pixels)
                 { return anyPixel (pixels, juce::Colours::white) && anyPixel (pixels, juce::Colours::black); }))
        << "the name box never showed";
    const auto closedBox = HostedEditorWindow::captureArea (boxArea);
    clickInDialog ("Save Preset", dialog, nameBox);
    ASSERT_TRUE (HostedEditorWindow::waitForChange (boxArea, closedBox)) << "the name box did not open";

    ASSERT_TRUE (xdotool ({ "type", "Hosted Stop" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));

    EXPECT_TRUE (HostedEditorWindow::waitForWindowGone ("Save Preset")) << "the dialog closes after saving";
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return stateProperty (*plugin, "presetName") == "Hosted Stop"; }))
        << stateProperty (*plugin, "presetName");
    EXPECT_TRUE (userPreset ("Hosted Stop").existsAsFile());
}

TEST_F (EditorDialogsHost, ShiftClickOnTheLogoCopiesTheDiagnosticsReport)
{
    clickInEditor (logoCentre, "shift");
    juce::String copied;
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&]
    {
        copied = runWhilePumping ({ "xclip", "-o", "-selection", "clipboard" });
        return copied.startsWith ("Debug Info: \n\n-- Processor --");
    })) << copied.substring (0, 100);
    EXPECT_TRUE (copied.contains ("\nFormat: VST3")) << copied;
}

TEST_F (EditorDialogsHost, AltClickOnTheLogoSavesAScreenshotOfTheEditorAtFourTimesItsSize)
{
    clickInEditor (logoCentre, "alt");

    // The file is complete once it reads as a whole picture.
    const auto desktop = home.getChildFile ("Desktop");
    juce::Image image;
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&]
    {
        const auto shots = desktop.findChildFiles (juce::File::findFiles, false, "Screenshot *.png");
        image = shots.size() == 1 ? juce::ImageFileFormat::loadFrom (shots[0]) : juce::Image();
        return image.isValid();
    })) << "no screenshot on the desktop";
    EXPECT_EQ (desktop.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (image.getWidth(), editorWidth * 4);
    EXPECT_EQ (image.getHeight(), editorHeight * 4);
}

TEST_F (EditorDialogsHost, ClosingTheEditorWithTheMenuOrADialogOpenAndReopeningIsClean)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_FALSE (openTheMenu().isEmpty());
        closeEditor();
        EXPECT_TRUE (HostedEditorWindow::waitForWindowGone ("menu")) << "no pop-up outlives the editor";
        openEditor();

        chooseSavePresetFromTheMenu();
        ASSERT_FALSE (HostedEditorWindow::waitForWindow ("Save Preset").isEmpty());
        closeEditor();
        EXPECT_TRUE (HostedEditorWindow::waitForWindowGone ("Save Preset"));

        // The request outlives the editor: the next one opens the dialog again, over the
        // host's window and centred on the editor, though the host maps its window after
        // the plug-in has made the dialog.
        openEditor();
        ASSERT_FALSE (HostedEditorWindow::waitForWindow ("Save Preset").isEmpty());
        if (! HostedEditorWindow::waitUntilOnTopAt (window->toScreen (editorCentre), "Save Preset"))
        {
            const auto shot = juce::File::getCurrentWorkingDirectory().getChildFile ("dialog-not-on-top.png");
            shot.deleteFile();
            juce::FileOutputStream out (shot);
            juce::PNGImageFormat().writeImageToStream (HostedEditorWindow::captureScreen(), out);
            juce::String where;
            for (auto r : HostedEditorWindow::findWindows ("Save Preset"))
                where << r.toString() << "; ";
            FAIL() << "the dialog is not over the editor: dialogs at " << where << " editor at "
                   << window->getEditorScreenBounds().toString() << "; the screen is in " << shot.getFullPathName();
        }
        const auto dialog = HostedEditorWindow::waitForWindow ("Save Preset");
        ASSERT_FALSE (dialog.isEmpty());
        EXPECT_TRUE (dialog.contains (window->toScreen (editorCentre)));
        clickInDialog ("Save Preset", dialog, { dialog.getWidth() / 2 + cancelFromCentre, dialog.getHeight() - buttonCentreFromBottom });
        EXPECT_TRUE (HostedEditorWindow::waitForWindowGone ("Save Preset")) << "Cancel closes it";
    }
}

TEST_F (EditorDialogsHost, EveryOtherSettingsMenuEntryAndTheLinkWork)
{
    const auto launches = recordLaunches();
    const auto launched = [&] { return juce::StringArray::fromLines (launches.loadFileAsString().trim()); };
    const auto presetRoot = home.getChildFile ("Documents/Quorin DSP/Ostrel Spindown");

    // In Spindown mode, top to bottom: Licence, Manual, Fade-out, Load Preset, Save Preset,
    // View Preset Folder, Scale.
    chooseFromTheMenu ({ "Down", "Return" });
    const auto viewer = HostedEditorWindow::waitForWindow ("Licence Agreement");
    ASSERT_FALSE (viewer.isEmpty()) << "the licence viewer did not open";
    EXPECT_EQ (viewer.getWidth(), 500);

    // Escape does not close it. The pointer then enters the Ok button: once its hover look
    // shows, the plug-in has handled the Escape sent before.
    const auto okFill = viewer.getPosition() + juce::Point<int> (viewer.getWidth() / 2 + okFillFromCentre,
                                                                 viewer.getHeight() - buttonCentreFromBottom);
    const auto okFillArea = juce::Rectangle<int> (1, 1).withPosition (okFill);
    ASSERT_TRUE (HostedEditorWindow::waitForScreen (okFillArea, [] (const juce::Image& pixels)
                 { return pixels.getPixelAt (0, 0) == juce::Colours::black; })) << "the Ok button never showed";
    ASSERT_TRUE (HostedEditorWindow::focusWindowAt (viewer.getCentre()));
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (HostedEditorWindow::movePointerTo (okFill));
    ASSERT_TRUE (HostedEditorWindow::waitForScreen (okFillArea, [] (const juce::Image& pixels)
                 { return pixels.getPixelAt (0, 0) != juce::Colours::black; })) << "the Ok button never showed its hover look";
    EXPECT_FALSE (HostedEditorWindow::findWindows ("Licence Agreement").isEmpty()) << "Escape closed it";
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (HostedEditorWindow::waitForWindowGone ("Licence Agreement")) << "Return clicks Ok";

    chooseFromTheMenu ({ "Down", "Down", "Return" });
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return launched().size() >= 1; })) << "View Manual";
    EXPECT_EQ (launched(), juce::StringArray ("https://quorin-dsp.invalid/ostrel-spindown/manual"));

    ASSERT_EQ (stateProperty (*plugin, "shouldFadeOut"), "1");
    chooseFromTheMenu ({ "Down", "Down", "Down", "Return" });
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return stateProperty (*plugin, "shouldFadeOut") == "0"; }))
        << "Disable Fade-out";

    // Load Preset > Default Presets > the second factory preset.
    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Right", "Right", "Down", "Return" });
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return stateProperty (*plugin, "presetName") == "Classic Vinyl Spindown"; }))
        << stateProperty (*plugin, "presetName");

    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return launched().size() >= 2; })) << "View Preset Folder";
    EXPECT_EQ (launched()[1], presetRoot.getFullPathName()) << "View Preset Folder opens the root";

    // The link in the status line opens the maker's page with the link's value.
    clickInEditor (infobarLink);
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return launched().size() >= 3; })) << "the link";
    EXPECT_TRUE (launched()[2].startsWith ("https://quorin-dsp.invalid/")) << launched()[2];
    EXPECT_TRUE (launched()[2].contains ("infobar-link")) << launched()[2];

    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return window->getEditorScreenBounds().getWidth() == 1113; }))
        << "Scale-up";
    EXPECT_EQ (window->getEditorScreenBounds().getHeight(), 669);
}
