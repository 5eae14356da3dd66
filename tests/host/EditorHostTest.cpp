// The editor as a DAW shows it: the built VST3 bundle loaded through JUCE's VST3 host, its
// editor in a real window on a virtual X desktop (these tests run under Xvfb), looked at
// through screen captures. Its size at each stored scale, the splash logo in the plug-in's
// first second followed by the main screen, closing and reopening it many times (also
// while the audio runs), and a screen too small for the large scale.

#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "processor/SettingsManager.h"

#include <atomic>
#include <thread>

#if defined (__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace HostTestSupport;

namespace
{
    constexpr int baseWidth = 742;
    constexpr int baseHeight = 446;
    constexpr int largeWidth = 1113;  // 742 x 1.5
    constexpr int largeHeight = 669;  // 446 x 1.5
    const juce::Point<int> windowTopLeft { 40, 40 };

    // The plug-in shows its splash for this long after it was made (its startup second).
    constexpr double splashMs = 1000.0;
    // JUCE counts timer intervals in whole milliseconds: allow a little for rounding.
    constexpr double timerSlackMs = 20.0;

    void storeEditorScale (const juce::String& text)
    {
        ASSERT_TRUE (SettingsManager().set (SettingsManager::getEditorScaleKey(), text));
    }

    // The splash logo is drawn on white; the main screen is dark.
    double nearlyWhiteFraction (const juce::Image& image)
    {
        int white = 0, all = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2, ++all)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getRed() > 235 && p.getGreen() > 235 && p.getBlue() > 235)
                    ++white;
            }
        return all > 0 ? (double) white / all : 0.0;
    }

    bool showsSplash (const juce::Image& editorPixels)
    {
        return nearlyWhiteFraction (editorPixels) > 0.5;
    }

    // The main screen's info bar along the bottom: dark grey under the status text.
    bool showsMainScreen (const juce::Image& editorPixels)
    {
        const float scale = (float) editorPixels.getWidth() / (float) baseWidth;
        const auto p = editorPixels.getPixelAt (juce::roundToInt (100 * scale), juce::roundToInt ((417 + 14) * scale));
        return p == juce::Colour (0xff1f1f1fu);
    }

    // The memory the process holds: its resident pages, or under AddressSanitizer the heap
    // still allocated, because the sanitizer keeps freed memory resident on purpose (its
    // quarantine) so that a late use of it is caught.
    juce::int64 memoryInUseKilobytes()
    {
       #if defined (__SANITIZE_ADDRESS__)
        return (juce::int64) (__sanitizer_get_current_allocated_bytes() / 1024);
       #else
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto line = status.fromFirstOccurrenceOf ("VmRSS:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return line.trim().getLargeIntValue();
       #endif
    }

    int countXWindows()
    {
        juce::ChildProcess process;
        if (! process.start (juce::StringArray { "xwininfo", "-root", "-tree" }))
            return -1;
        const auto tree = process.readAllProcessOutput();
        return juce::StringArray::fromLines (tree).size();
    }

    class EditorHost : public testing::Test
    {
    protected:
        std::unique_ptr<HostedEditorWindow> openEditor()
        {
            juce::String error;
            auto window = HostedEditorWindow::open (plugin->instance(), windowTopLeft, error);
            EXPECT_NE (window, nullptr) << error;
            return window;
        }

        void loadPlugin()
        {
            plugin = HostTestSupport::loadPlugin();
            ASSERT_NE (plugin, nullptr);
        }

        // The editor's size once it shows its main screen, at the end of the plug-in's
        // first second. The editor checks its scale against the display again 300 ms after
        // it is shown, which has normally happened by then; the size is the same before and
        // after that check on a screen it fits (or does not fit) either way.
        juce::Rectangle<int> editorSizeOnTheMainScreen (HostedEditorWindow& window)
        {
            EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&]
            {
                const auto pixels = window.captureEditor();
                return pixels.isValid() && showsMainScreen (pixels);
            })) << "the main screen never showed";
            return window.getEditorScreenBounds().withZeroOrigin();
        }

        // First, so the plug-in's settings file lives in this test's own home folder.
        ScopedTestHome home;
        std::unique_ptr<HostedPlugin> plugin;
    };
}

TEST_F (EditorHost, OpensAtTheStoredScale)
{
    struct Case
    {
        juce::String stored;
        int width, height;
    };

    for (const auto& c : { Case { "", baseWidth, baseHeight }, Case { "1.0", baseWidth, baseHeight },
                           Case { "1.5", largeWidth, largeHeight } })
    {
        if (c.stored.isNotEmpty())
            storeEditorScale (c.stored);
        loadPlugin();

        auto window = openEditor();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (editorSizeOnTheMainScreen (*window), juce::Rectangle<int> (c.width, c.height)) << "stored " << c.stored;

        // The X server shows the plug-in's pixels over the whole area.
        ASSERT_TRUE (window->waitForPixels());
        const auto pixels = window->captureEditor();
        EXPECT_EQ (pixels.getWidth(), c.width);
        EXPECT_EQ (pixels.getHeight(), c.height);

        window.reset();
        plugin.reset();
    }
}

TEST_F (EditorHost, ShowsTheSplashInThePluginsFirstSecondAndThenTheMainScreen)
{
    // The plug-in's second starts when its instance is made, after this clock starts, so no
    // frame the X server shows before the second is over may be the main screen; then the
    // main screen replaces the splash. How much of the second is left when the editor first
    // paints depends on the machine's load (on a crowded machine none, and the splash may
    // never show); what a frame inside it may show does not.
    juce::PluginDescription description;
    juce::String error;
    ASSERT_TRUE (HostedPlugin::describe (BuildPaths::defaultPluginBundle(), description, error)) << error;
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto sinceStart = [startedAt] { return juce::Time::getMillisecondCounterHiRes() - startedAt; };

    plugin = HostedPlugin::load (description, 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto window = openEditor();
    ASSERT_NE (window, nullptr);

    int splashFramesInTheFirstSecond = 0;
    const auto mainScreenShown = [&]
    {
        const auto pixels = window->captureEditor();
        const auto capturedAt = sinceStart();
        if (! pixels.isValid())
            return false;

        const bool main = showsMainScreen (pixels);
        if (capturedAt < splashMs - timerSlackMs)
        {
            EXPECT_FALSE (main) << "the main screen showed " << capturedAt << " ms after the instance was made";
            splashFramesInTheFirstSecond += showsSplash (pixels) ? 1 : 0;
        }
        return main;
    };

    ASSERT_TRUE (HostedEditorWindow::pumpUntil (mainScreenShown)) << "the main screen never replaced the splash";
    EXPECT_GE (sinceStart(), splashMs - timerSlackMs) << "the splash left too early";
    RecordProperty ("splashFramesInTheFirstSecond", splashFramesInTheFirstSecond);
}

TEST_F (EditorHost, ClosingAndReopeningManyTimesLeavesNothingBehind)
{
    constexpr int reopenings = 20;

    for (const bool audioRuns : { false, true })
    {
        loadPlugin();
        plugin->playHead().setPlaying (true);
        plugin->setSpinDown (true);

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::thread audio;

        if (audioRuns)
            audio = std::thread ([&]
            {
                // The DAW's audio thread: this thread alone calls processBlock from here on.
                auto buffer = TestSignal::sine (plugin->getSampleRate(), 0.1, 440.0, plugin->getNumBufferChannels());
                juce::AudioBuffer<float> block (buffer.getNumChannels(), plugin->getMaxBlockSize());
                while (! stop)
                {
                    for (int ch = 0; ch < block.getNumChannels(); ++ch)
                        block.copyFrom (ch, 0, buffer, ch, 0, block.getNumSamples());
                    plugin->processBlock (block);
                    ++blocks;
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });

        // One opening first: fonts, look-and-feels and the X connection stay for the process.
        {
            auto first = openEditor();
            ASSERT_NE (first, nullptr);
            ASSERT_TRUE (first->waitForPixels());
        }
        // Closing destroys the windows at once (JUCE waits for the X server), so this is
        // the count without an editor.
        const auto windowsBefore = countXWindows();
        ASSERT_GT (windowsBefore, 0) << "xwininfo (x11-utils) did not run";
        const auto kilobytesBefore = memoryInUseKilobytes();

        for (int i = 0; i < reopenings; ++i)
        {
            auto window = openEditor();
            ASSERT_NE (window, nullptr);
            ASSERT_TRUE (window->waitForPixels()) << "reopening " << i;
            EXPECT_EQ (plugin->instance().getActiveEditor(), &window->editor());
        }

        // Long enough a run that the audio thread met the editors coming and going.
        if (audioRuns)
        {
            EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return blocks.load() > 100; }));
        }
        stop = true;
        if (audio.joinable())
            audio.join();

        EXPECT_EQ (plugin->instance().getActiveEditor(), nullptr);
        EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return countXWindows() <= windowsBefore; }))
            << "X windows left over, audio " << audioRuns << ": " << countXWindows() << " against " << windowsBefore;
        // A leaked editor keeps its parsed artwork and its cached images: megabytes each.
        EXPECT_LT (memoryInUseKilobytes() - kilobytesBefore, 16 * 1024) << "audio " << audioRuns;

        plugin.reset();
    }
}

TEST_F (EditorHost, RealInputArrivesAtEditorPositions)
{
    loadPlugin();
    auto window = openEditor();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->waitForPixels());

    // No window manager: the window lands where asked, the editor under JUCE's title bar.
    const auto editorTopLeft = window->getEditorScreenBounds().getPosition();
    EXPECT_EQ (editorTopLeft, windowTopLeft + juce::Point<int> (HostedEditorWindow::borderSize,
                                                                HostedEditorWindow::titleBarHeight
                                                                    + HostedEditorWindow::borderSize));

    ASSERT_TRUE (window->moveMouse ({ 10, 20 }));
    EXPECT_EQ (juce::Desktop::getMousePosition(), editorTopLeft + juce::Point<int> (10, 20));

    ASSERT_TRUE (window->drag ({ 30, 40 }, { 300, 200 }));
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return juce::Desktop::getMousePosition() == editorTopLeft + juce::Point<int> (300, 200); }))
        << "the drag ended at " << juce::Desktop::getMousePosition().toString();

    ASSERT_TRUE (window->click ({ 5, 5 }));
    ASSERT_TRUE (window->pressKeys ("ctrl+z"));
    EXPECT_FALSE (HostedEditorWindow::runXdotool ({ "no-such-command" }));
}

// Run on a 1024 x 768 screen: 1.5 needs a work area of at least 1193 x 749.
TEST_F (EditorHost, SmallScreenOpensTheLargeScaleAtBaseSize)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_TRUE (area.getWidth() < 1193 || area.getHeight() < 749)
        << "this test needs a small screen, got " << area.toString().toStdString();

    storeEditorScale ("1.5");
    loadPlugin();
    auto window = openEditor();
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (editorSizeOnTheMainScreen (*window), juce::Rectangle<int> (baseWidth, baseHeight));
    EXPECT_EQ (SettingsManager().get (SettingsManager::getEditorScaleKey()), "1.5")
        << "the request stays stored for a larger screen";
}
