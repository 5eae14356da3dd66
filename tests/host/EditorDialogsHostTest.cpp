// The editor through the real host path: the built VST3 bundle loaded by JUCE's VST3 host,
// its editor in a host window on a virtual X server, driven by real X input (xdotool)
// while the host pumps its message loop. Covers every entry of the settings menu ("Save
// Preset" with a typed name, the licence viewer, the manual, fade-out, preset loading, the
// preset folder, the scale), the info bar's link, the diagnostics copy on Shift-click (read
// back from the X clipboard), the screenshot on Alt-click, and closing the editor with a
// dialog or the menu still open. What the plug-in opens in a browser or file manager goes
// to a stand-in xdg-open that writes it down.

#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int editorWidth = 742;
    constexpr int editorHeight = 446;
    // The logo button's centre in editor coordinates (info bar at y 417, logo at (666, 7),
    // 59 x 16 with its padding).
    const juce::Point<int> logoCentre { 666 + 29, 417 + 7 + 8 };
    // The name box in the save dialog, relative to the dialog's bottom-left corner.
    constexpr int nameBoxCentreX = 35 + 215;
    constexpr int nameBoxCentreFromBottom = 115 - 15 - 15;

    // Runs a program while the host keeps pumping its loop (the plug-in's UI only lives
    // while the host pumps), then gives the plug-in a moment to act. Returns its output.
    juce::String runWhilePumping (const juce::StringArray& commandLine, int settleMs = 350)
    {
        juce::ChildProcess process;
        if (! process.start (commandLine, juce::ChildProcess::wantStdOut))
            return {};
        if (! HostedPlugin::waitUntil ([&] { return ! process.isRunning(); }, 10000))
        {
            process.kill();
            return {};
        }
        const auto output = process.readAllProcessOutput();
        HostedPlugin::waitUntil ([] { return false; }, settleMs);
        return output;
    }

    juce::String xdotool (const juce::StringArray& arguments, int settleMs = 350)
    {
        juce::StringArray commandLine ("xdotool");
        commandLine.addArray (arguments);
        return runWhilePumping (commandLine, settleMs);
    }

    // The on-screen rectangle of the first X window with exactly this title, or empty.
    juce::Rectangle<int> findWindow (const juce::String& title)
    {
        const auto ids = juce::StringArray::fromLines (xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" }, 0).trim());
        if (ids.isEmpty() || ids[0].isEmpty())
            return {};

        juce::StringPairArray values;
        for (const auto& line : juce::StringArray::fromLines (xdotool ({ "getwindowgeometry", "--shell", ids[0] }, 0)))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
    }

    juce::Rectangle<int> waitForWindow (const juce::String& title, int timeoutMs = 3000)
    {
        juce::Rectangle<int> area;
        HostedPlugin::waitUntil ([&] { return ! (area = findWindow (title)).isEmpty(); }, timeoutMs);
        return area;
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
            editorOrigin = bounds.getPosition();
            ASSERT_EQ (bounds.getWidth(), editorWidth);
            ASSERT_EQ (bounds.getHeight(), editorHeight);

            // The plug-in shows its splash (white) during its first second, then the main
            // screen with the dark info bar; on a busy machine that can take a while.
            const auto infobarShown = [this]
            {
                const auto pixels = window->captureEditor();
                return pixels.isValid() && pixels.getPixelAt (100, 417 + 14) == juce::Colour (0xff1f1f1fu);
            };
            ASSERT_TRUE (HostedEditorWindow::pumpUntil (infobarShown, 10000)) << "the info bar never showed";
            HostedEditorWindow::pump (100);
        }

        void closeEditor()
        {
            window.reset();  // deletes the editor, as a host closing its window does
            HostedEditorWindow::pump (200);
        }

        juce::StringArray at (juce::Point<int> editorPoint) const
        {
            const auto p = editorOrigin + editorPoint;
            return { "mousemove", juce::String (p.x), juce::String (p.y) };
        }

        // Clicks at an editor position (with a key held) until the effect shows, at most
        // three times. The pointer arrives first (the plug-in sees the hover), then the
        // window under it gets the input focus, as a window manager would give it on a
        // click: without one, a JUCE pop-up closes itself at once when no window of its
        // process is focused. On this crowded machine an X click now and then never reaches
        // the plug-in (the same happens to the other hosted-editor tests' clicks), so a
        // click whose effect did not show is repeated; one that did is never repeated.
        bool clickUntil (juce::Point<int> editorPoint, const std::function<bool()>& effect,
                         const juce::String& heldKey = {})
        {
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                xdotool (at (editorPoint), 150);
                const auto pointer = xdotool ({ "getmouse", "--shell" }, 0);
                const auto windowId = pointer.fromFirstOccurrenceOf ("WINDOW=", false, false)
                                          .upToFirstOccurrenceOf ("\n", false, false).trim();
                if (windowId.isNotEmpty())
                    xdotool ({ "windowfocus", windowId }, 50);

                juce::StringArray arguments;
                if (heldKey.isNotEmpty())
                    arguments.addArray ({ "keydown", heldKey });
                arguments.addArray ({ "click", "1" });
                if (heldKey.isNotEmpty())
                    arguments.addArray ({ "keyup", heldKey });
                xdotool (arguments, 100);

                if (HostedEditorWindow::pumpUntil (effect, 2000))
                    return true;
            }
            return false;
        }

        bool clickLogo (const std::function<bool()>& effect, const juce::String& heldKey = {})
        {
            return clickUntil (logoCentre, effect, heldKey);
        }

        bool menuIsOpen() const { return ! findWindow ("menu").isEmpty(); }

        // Opens the settings menu and picks an entry with the keyboard: the arrow keys and
        // Return as xdotool names them, "|" for a pause that lets a sub-menu open.
        void chooseFromTheMenu (const juce::StringArray& keys)
        {
            if (! clickLogo ([this] { return menuIsOpen(); }))
            {
                const auto shot = juce::File::getCurrentWorkingDirectory().getChildFile ("menu-missing.png");
                shot.deleteFile();
                juce::FileOutputStream out (shot);
                juce::PNGImageFormat().writeImageToStream (HostedEditorWindow::captureScreen(), out);
                FAIL() << "the settings menu did not open; the screen is in " << shot.getFullPathName();
            }
            xdotool (at ({ editorWidth / 2, editorHeight / 2 }), 500);
            juce::StringArray arguments { "key", "--delay", "80" };
            for (const auto& key : keys)
            {
                if (key != "|")
                {
                    arguments.add (key);
                    continue;
                }
                xdotool (arguments, 500);
                arguments = { "key", "--delay", "80" };
            }
            xdotool (arguments, 600);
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

        // The menu opens at the pointer, which highlights the entry under it. Moving the
        // pointer back over the editor clears that (and keeps the keys going to the
        // plug-in's windows); then in Spindown mode with fade-out on the fifth entry down
        // is "Save Preset" (Licence, Manual, Fade-out, Load Preset, Save Preset).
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
        juce::Point<int> editorOrigin;
    };
}

TEST_F (EditorDialogsHost, SavePresetFromTheMenuSavesTheTypedName)
{
    chooseSavePresetFromTheMenu();
    const auto dialog = waitForWindow ("Save Preset");
    ASSERT_FALSE (dialog.isEmpty()) << "the save dialog did not open";
    EXPECT_EQ (dialog.getWidth(), 500);

    xdotool ({ "mousemove", juce::String (dialog.getX() + nameBoxCentreX),
               juce::String (dialog.getBottom() - nameBoxCentreFromBottom), "click", "1" });
    xdotool ({ "type", "--delay", "40", "Hosted Stop" });
    xdotool ({ "key", "Return" }, 500);

    EXPECT_TRUE (userPreset ("Hosted Stop").existsAsFile());
    EXPECT_TRUE (waitForWindow ("Save Preset", 300).isEmpty()) << "the dialog closes after saving";
    EXPECT_EQ (stateProperty (*plugin, "presetName"), "Hosted Stop");
}

TEST_F (EditorDialogsHost, ShiftClickOnTheLogoCopiesTheDiagnosticsReport)
{
    juce::String copied;
    clickLogo ([&]
    {
        copied = runWhilePumping ({ "xclip", "-o", "-selection", "clipboard" }, 0);
        return copied.isNotEmpty();
    }, "shift");
    EXPECT_TRUE (copied.startsWith ("Debug Info: \n\n-- Processor --")) << copied.substring (0, 100);
    EXPECT_TRUE (copied.contains ("\nFormat: VST3")) << copied;
}

TEST_F (EditorDialogsHost, AltClickOnTheLogoSavesAScreenshotOfTheEditorAtFourTimesItsSize)
{
    // The click shows as soon as the plug-in starts writing (its hidden partial file); the
    // picture is encoded on a thread of the plug-in's own, and the screenshot appears when
    // that is done.
    const auto desktop = home.getChildFile ("Desktop");
    ASSERT_TRUE (clickLogo ([&] { return desktop.getNumberOfChildFiles (juce::File::findFiles) > 0; }, "alt"));
    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([&]
    {
        return ! desktop.findChildFiles (juce::File::findFiles, false, "Screenshot *.png").isEmpty();
    }, 60000));

    const auto shots = desktop.findChildFiles (juce::File::findFiles, false, "Screenshot *.png");
    ASSERT_EQ (shots.size(), 1);
    const auto image = juce::ImageFileFormat::loadFrom (shots[0]);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), editorWidth * 4);
    EXPECT_EQ (image.getHeight(), editorHeight * 4);
}

TEST_F (EditorDialogsHost, ClosingTheEditorWithTheMenuOrADialogOpenAndReopeningIsClean)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (clickLogo ([this] { return menuIsOpen(); }));
        closeEditor();
        EXPECT_TRUE (findWindow ("menu").isEmpty()) << "no pop-up outlives the editor";
        openEditor();

        chooseSavePresetFromTheMenu();
        ASSERT_FALSE (waitForWindow ("Save Preset").isEmpty());
        closeEditor();
        EXPECT_TRUE (findWindow ("Save Preset").isEmpty());

        // The request outlives the editor: the next one opens the dialog again.
        openEditor();
        const auto dialog = waitForWindow ("Save Preset");
        ASSERT_FALSE (dialog.isEmpty());
        // Cancel: the button left of the centre, 15 pixels above the bottom.
        xdotool ({ "mousemove", juce::String (dialog.getCentreX() - 110), juce::String (dialog.getBottom() - 28),
                   "click", "1" });
        EXPECT_TRUE (waitForWindow ("Save Preset", 300).isEmpty());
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
    const auto viewer = waitForWindow ("Licence Agreement");
    ASSERT_FALSE (viewer.isEmpty()) << "the licence viewer did not open";
    EXPECT_EQ (viewer.getWidth(), 500);
    xdotool ({ "key", "Escape" });
    EXPECT_FALSE (findWindow ("Licence Agreement").isEmpty()) << "Escape does not close it";
    xdotool ({ "key", "Return" });
    EXPECT_TRUE (waitForWindow ("Licence Agreement", 300).isEmpty()) << "Return clicks Ok";

    chooseFromTheMenu ({ "Down", "Down", "Return" });
    HostedEditorWindow::pumpUntil ([&] { return launched().size() >= 1; }, 3000);
    EXPECT_EQ (launched(), juce::StringArray ("https://quorin-dsp.invalid/ostrel-spindown/manual"));

    ASSERT_EQ (stateProperty (*plugin, "shouldFadeOut"), "1");
    chooseFromTheMenu ({ "Down", "Down", "Down", "Return" });
    EXPECT_EQ (stateProperty (*plugin, "shouldFadeOut"), "0") << "Disable Fade-out";

    // Load Preset > Default Presets > the second factory preset.
    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Right", "|", "Right", "|", "Down", "Return" });
    EXPECT_EQ (stateProperty (*plugin, "presetName"), "Classic Vinyl Spindown");

    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    HostedEditorWindow::pumpUntil ([&] { return launched().size() >= 2; }, 3000);
    EXPECT_EQ (launched()[1], presetRoot.getFullPathName()) << "View Preset Folder opens the root";

    // The link in the status line opens the maker's page with the link's value.
    clickUntil ({ editorWidth / 2, 417 + 14 }, [&] { return launched().size() >= 3; });
    EXPECT_TRUE (launched()[2].startsWith ("https://quorin-dsp.invalid/")) << launched()[2];
    EXPECT_TRUE (launched()[2].contains ("infobar-link")) << launched()[2];

    chooseFromTheMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    HostedEditorWindow::pump (800);
    EXPECT_EQ (window->getEditorScreenBounds().getWidth(), 1113) << "Scale-up";
    EXPECT_EQ (window->getEditorScreenBounds().getHeight(), 669);
}
