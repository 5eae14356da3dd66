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

    // Longer than the editor's one-shot check of its scale against the display (300 ms).
    constexpr int scaleSettleMs = 800;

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

        juce::Rectangle<int> editorSizeAfterSettling (HostedEditorWindow& window)
        {
            HostedEditorWindow::pump (scaleSettleMs);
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
        EXPECT_EQ (editorSizeAfterSettling (*window), juce::Rectangle<int> (c.width, c.height)) << "stored " << c.stored;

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
    // The plug-in's second starts when the instance is made, just before loading ends. On
    // a crowded machine opening the editor may take most of it, so a late look is retried
    // with a new instance rather than read as a missing splash.
    constexpr int attempts = 3;
    constexpr double lookWithinMs = 900.0;

    for (int attempt = 1; attempt <= attempts; ++attempt)
    {
        loadPlugin();
        const auto loadedAt = juce::Time::getMillisecondCounterHiRes();
        const auto sinceLoaded = [loadedAt] { return juce::Time::getMillisecondCounterHiRes() - loadedAt; };

        auto window = openEditor();
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (window->waitForPixels());
        const auto early = window->captureEditor();

        if (sinceLoaded() > lookWithinMs)
        {
            window.reset();
            plugin.reset();
            // A machine this busy (or a sanitized build) cannot show the editor inside the
            // plug-in's first second at all: that says nothing about the splash.
            if (attempt == attempts)
                GTEST_SKIP() << "the editor never showed within the plug-in's first second";
            continue;
        }

        EXPECT_TRUE (showsSplash (early)) << "white fraction " << nearlyWhiteFraction (early);
        EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return ! showsSplash (window->captureEditor()); }, 3000))
            << "the main screen never replaced the splash";
        EXPECT_GT (sinceLoaded(), 800.0) << "the splash left too early";
        break;
    }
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
        openEditor().reset();
        HostedEditorWindow::pump (300);
        const auto windowsBefore = countXWindows();
        ASSERT_GT (windowsBefore, 0) << "xwininfo (x11-utils) did not run";
        const auto kilobytesBefore = memoryInUseKilobytes();

        for (int i = 0; i < reopenings; ++i)
        {
            auto window = openEditor();
            ASSERT_NE (window, nullptr);
            HostedEditorWindow::pump (150);
            EXPECT_EQ (plugin->instance().getActiveEditor(), &window->editor());
        }

        HostedEditorWindow::pump (300);
        stop = true;
        if (audio.joinable())
            audio.join();

        EXPECT_EQ (plugin->instance().getActiveEditor(), nullptr);
        EXPECT_EQ (countXWindows(), windowsBefore) << "X windows left over, audio " << audioRuns;
        // A leaked editor keeps its parsed artwork and its cached images: megabytes each.
        EXPECT_LT (memoryInUseKilobytes() - kilobytesBefore, 16 * 1024) << "audio " << audioRuns;
        if (audioRuns)
        {
            EXPECT_GT (blocks.load(), 100);
        }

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
    EXPECT_EQ (juce::Desktop::getMousePosition(), editorTopLeft + juce::Point<int> (300, 200));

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

    EXPECT_EQ (editorSizeAfterSettling (*window), juce::Rectangle<int> (baseWidth, baseHeight));
    EXPECT_EQ (SettingsManager().get (SettingsManager::getEditorScaleKey()), "1.5")
        << "the request stays stored for a larger screen";
}
