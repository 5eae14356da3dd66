// The editor through the real host path: the built VST3 bundle loaded by JUCE's VST3 host,
// its editor in a host window on a virtual X server, driven by real X input (xdotool)
// while the host pumps its message loop. Covers the settings menu's "Save Preset" with a
// typed name, the diagnostics copy on Shift-click (read back from the X clipboard), the
// screenshot on Alt-click, and closing the editor with a dialog or the menu still open.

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

    // The preset name in the plug-in's own state (inside the host's VST3 state), as the
    // top bar shows it.
    juce::String presetNameInState (HostedPlugin& plugin)
    {
        const auto state = plugin.getState();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());

        std::function<juce::String (const juce::ValueTree&)> find = [&] (const juce::ValueTree& tree)
        {
            if (tree.hasProperty ("presetName"))
                return tree["presetName"].toString();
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
        }

        void openEditor()
        {
            juce::String error;
            window = HostedEditorWindow::open (plugin->instance(), { 60, 40 }, error);
            ASSERT_NE (window, nullptr) << error;
            // The plug-in shows its splash during its first second, then the main screen.
            HostedEditorWindow::pump (1600);
            const auto bounds = window->getEditorScreenBounds();
            editorOrigin = bounds.getPosition();
            ASSERT_EQ (bounds.getWidth(), editorWidth);
            ASSERT_EQ (bounds.getHeight(), editorHeight);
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

        void clickLogo (const juce::String& heldKey = {})
        {
            auto arguments = at (logoCentre);
            if (heldKey.isNotEmpty())
                arguments.addArray ({ "keydown", heldKey });
            arguments.addArray ({ "click", "1" });
            if (heldKey.isNotEmpty())
                arguments.addArray ({ "keyup", heldKey });
            xdotool (arguments);
        }

        // The menu opens at the pointer, which highlights the entry under it. Moving the
        // pointer back over the editor clears that (and keeps the keys going to the
        // plug-in's windows); then in Spindown mode with fade-out on the fifth entry down
        // is "Save Preset" (Licence, Manual, Fade-out, Load Preset, Save Preset).
        void chooseSavePresetFromTheMenu()
        {
            clickLogo();
            ASSERT_FALSE (waitForWindow ("menu").isEmpty()) << "the settings menu did not open";
            xdotool (at ({ editorWidth / 2, editorHeight / 2 }), 500);
            xdotool ({ "key", "--delay", "60", "Down", "Down", "Down", "Down", "Down", "Return" });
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
    EXPECT_EQ (presetNameInState (*plugin), "Hosted Stop");
}

TEST_F (EditorDialogsHost, ShiftClickOnTheLogoCopiesTheDiagnosticsReport)
{
    clickLogo ("shift");
    const auto copied = runWhilePumping ({ "xclip", "-o", "-selection", "clipboard" }, 0);
    EXPECT_TRUE (copied.startsWith ("Debug Info: \n\n-- Processor --")) << copied.substring (0, 100);
    EXPECT_TRUE (copied.contains ("\nFormat: VST3")) << copied;
}

TEST_F (EditorDialogsHost, AltClickOnTheLogoSavesAScreenshotOfTheEditorAtFourTimesItsSize)
{
    clickLogo ("alt");
    HostedPlugin::waitUntil ([this] { return home.getChildFile ("Desktop").getNumberOfChildFiles (juce::File::findFiles) > 0; }, 3000);

    const auto shots = home.getChildFile ("Desktop").findChildFiles (juce::File::findFiles, false, "Screenshot *.png");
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
        clickLogo();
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
