// The built VST3 bundle in Ardour 7 (Debian's), as a musician uses it: Ardour's GUI on a
// virtual X desktop with a window manager, the "None (Dummy)" audio backend, a session
// holding two instances of the plug-in on one track, real X input. Ardour is a GTK host: its
// X error handler ends it on any X error that reaches it, and its plug-in windows hand the
// keys they get back to the plug-in's window.
//
// In order, on one Ardour: keys in the editor (the next preset, Return, space, undo and
// redo) reach Ardour once, start and stop its transport once each and leave it at rest; the
// editor's window closes and opens again ten times through its title bar and ten times
// through the mixer strip, Ardour running and the editor drawing each time; deleting the
// other instance leaves the open editor repainting and answering clicks; the session saved
// and loaded again shows the same editor.
//
// Windows and places are found at run time (window names, geometry, colours); every wait is
// for a condition with a timeout; Ardour's transport is read through its OSC interface.
//
// OSTREL_TEST_BUNDLE=<path to a .vst3> runs the test on another build of the plug-in.

#include "tools/ardourhost/ArdourSession.h"
#include "tools/ardourhost/ArdourWindows.h"
#include "tools/ardourhost/XDesktop.h"
#include "tests/support/ScreenPictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    using Pixels = XDesktop::Pixels;
    using ScreenPictures::samePicture;

    constexpr int startTimeoutMs = 180000;   // Ardour's start on a busy machine
    constexpr int windowTimeoutMs = 20000;
    constexpr int quitTimeoutMs = 60000;
    constexpr int transportTimeoutMs = 10000;
    constexpr int oscAnswerTimeoutMs = 500;

    // The plug-in's view at scale 1.0, and places in it.
    constexpr int viewWidth = 742, viewHeight = 446;
    constexpr int presetRightArrowX = 461 + 5, presetRightArrowY = 8 + 7;
    constexpr int fadeButtonX = 514 + 40, fadeButtonY = 4 + 12;
    // Where the pointer rests while a picture is taken or keys are pressed: the curve area's
    // empty lower left corner, far from the curve and its handles, where nothing hovers.
    constexpr int restX = 40, restY = 380;
    // The info bar's dark background: the splash of an instance's first second is white there.
    constexpr int infobarX = 100, infobarY = 417 + 14;
    constexpr std::uint32_t infobarColour = 0xff1f1f1fu;

    // A picture has settled when it has not changed for this long (longer than the editor's
    // slowest poll at rest, 100 ms).
    constexpr int settledForMs = 300;

    // Ardour's CPU share once the keys are handled: within 2 s (windows of 500 ms) it is back
    // within 10 % of a core of its share at rest before the keys. A key going round between
    // Ardour and the editor kept Ardour's GUI thread at 56-61 % of a core. (Ardour's own share
    // at rest depends on the machine: 1-2 % on a quiet one, 8 % with every core busy.)
    constexpr double mostCpuAboveRest = 0.10;
    constexpr int cpuWindowMs = 500;
    constexpr int cpuWindowsWithin2s = 4;
    constexpr int cpuWindowsAtRest = 2;

    constexpr int cyclesEachWay = 10;

    const char* const pluginWindowTitlePart = "Ostrel Spindown (by Quorin DSP)";

    // GTK takes two clicks for a double-click only within a few pixels of each other, so
    // double-clicks in a row on one entry alternate between two places on it.
    constexpr int doubleClickShift = 15;
}

class ArdourHost : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setUpError = start();
    }

    static void TearDownTestSuite()
    {
        session.reset();
        windows.reset();
        desktop.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (setUpError.empty()) << setUpError;
        ASSERT_TRUE (session->isRunning()) << "Ardour is gone:\n" << session->getLogTail (3000);
    }

    // Prepares the session, starts Ardour on it and shows the mixer; an error text or nothing.
    static std::string start()
    {
        desktop = XDesktop::open();
        if (desktop == nullptr)
            return "no X display (run under tests/support/run-with-xvfb.sh --window-manager)";

        std::string error;
        ArdourSession::Options options;
        options.scratchFolder = OSTREL_ARDOUR_SCRATCH;
        const char* other = std::getenv ("OSTREL_TEST_BUNDLE");
        options.bundle = other != nullptr ? other : OSTREL_VST3_BUNDLE;
        options.instances = 2;
        session = ArdourSession::prepare (options, error);
        if (session == nullptr)
            return error;

        windows = std::make_unique<ArdourWindows> (*desktop, session->getMainWindowTitle(), pluginWindowTitlePart);
        return startArdourWithMixer (2, false);
    }

    // Starts Ardour and shows its mixer. A session saved with a plug-in window open opens
    // that window again while it loads; the main window takes the keyboard after that.
    static std::string startArdourWithMixer (size_t expectedEntries, bool pluginWindowOpensAgain)
    {
        std::string error;
        if (! session->start (error))
            return error;

        if (! waitUntil ([] { return windows->findMainWindow() != 0; }, startTimeoutMs))
            return "Ardour's main window never showed:\n" + session->getLogTail (3000);
        // The session is loaded and the engine runs once Ardour answers about its transport.
        if (! waitUntil ([] { return session->queryTransportSpeed (oscAnswerTimeoutMs).has_value(); }, startTimeoutMs))
            return "Ardour never answered over OSC:\n" + session->getLogTail (3000);
        if (pluginWindowOpensAgain && ! waitUntil (pluginWindowShown, windowTimeoutMs))
            return "Ardour did not open the plug-in window that was open when the session was saved";

        // The mixer (Alt+M), in the main window that has the keyboard.
        if (! focusMainWindow())
            return "Ardour's main window did not get the keyboard";
        if (windows->findPluginEntries().size() != expectedEntries)
            desktop->pressChord ({ "Alt_L", "m" });
        if (! waitUntil ([&] { return windows->findPluginEntries().size() == expectedEntries; }, windowTimeoutMs))
            return "the mixer strip never showed " + std::to_string (expectedEntries) + " plug-in entries";

        entries = windows->findPluginEntries();
        return {};
    }

    static bool pluginWindowShown() { return windows->findPluginWindow() != 0; }

    // Waits for the condition (checked every 20 ms); false on timeout or when Ardour ends,
    // and then the screen is kept in the scratch folder (screen-<n>.ppm) to look at.
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (Clock::now() >= deadline || ! session->isRunning())
            {
                const auto file = std::string (OSTREL_ARDOUR_SCRATCH) + "/screen-" + std::to_string (++savedScreens) + ".ppm";
                if (desktop->saveScreen (file))
                    std::fprintf (stderr, "The screen when a wait failed: %s\n", file.c_str());
                return false;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }

    // A click on the main window's title bar, and the window manager gives it the keyboard.
    static bool focusMainWindow()
    {
        const auto main = windows->findMainWindow();
        const auto title = windows->findTitleBar (main);
        desktop->click (title.x, title.y);
        return waitUntil ([main] { return desktop->hasKeyboardFocus (main); }, windowTimeoutMs);
    }

    static Pixels captureView()
    {
        const auto view = windows->findPluginView (viewWidth, viewHeight);
        return view.width == viewWidth ? desktop->capture (view) : Pixels {};
    }

    static bool showsMainScreen (const Pixels& pixels)
    {
        const auto index = (size_t) infobarY * (size_t) viewWidth + (size_t) infobarX;
        return index < pixels.size() && pixels[index] == infobarColour;
    }

    static void pointAt (int viewX, int viewY)
    {
        const auto view = windows->findPluginView (viewWidth, viewHeight);
        desktop->movePointer (view.x + viewX, view.y + viewY);
    }

    static void clickAt (int viewX, int viewY)
    {
        const auto view = windows->findPluginView (viewWidth, viewHeight);
        desktop->click (view.x + viewX, view.y + viewY);
    }

    // The editor's picture with the pointer at rest once it has stopped changing; empty on
    // timeout.
    static Pixels settledPicture()
    {
        pointAt (restX, restY);
        Pixels last;
        auto unchangedSince = Clock::now();
        const bool settled = waitUntil ([&]
        {
            auto now = captureView();
            if (! showsMainScreen (now) || now != last)
            {
                last = std::move (now);
                unchangedSince = Clock::now();
                return false;
            }
            return Clock::now() - unchangedSince >= std::chrono::milliseconds (settledForMs);
        }, windowTimeoutMs);
        return settled ? last : Pixels {};
    }

    static bool waitForPicture (const Pixels& expected)
    {
        pointAt (restX, restY);
        Pixels last;
        if (waitUntil ([&] { last = captureView(); return samePicture (last, expected); }, windowTimeoutMs))
            return true;
        savePictures (expected, last);
        return false;
    }

    // Keeps both pictures in the scratch folder (expected-<n>.ppm, seen-<n>.ppm) to look at.
    static void savePictures (const Pixels& expected, const Pixels& seen)
    {
        const auto folder = std::string (OSTREL_ARDOUR_SCRATCH) + "/";
        const auto n = std::to_string (++savedPictures);
        XDesktop::savePicture (expected, viewWidth, folder + "expected-" + n + ".ppm");
        XDesktop::savePicture (seen, viewWidth, folder + "seen-" + n + ".ppm");
        std::fprintf (stderr, "Pictures kept: %sexpected-%s.ppm, %sseen-%s.ppm\n", folder.c_str(), n.c_str(),
                      folder.c_str(), n.c_str());
    }

    // The editor at rest shows this picture (now, without waiting).
    static bool showsPicture (const Pixels& expected)
    {
        const auto seen = settledPicture();
        if (samePicture (seen, expected))
            return true;
        savePictures (expected, seen);
        return false;
    }

    static bool waitForPictureOtherThan (const Pixels& previous)
    {
        return waitUntil ([&]
        {
            const auto now = captureView();
            return showsMainScreen (now) && ! samePicture (now, previous);
        }, windowTimeoutMs);
    }

    static void doubleClickFirstEntry (int& shift)
    {
        shift = -shift;
        desktop->doubleClick (entries[0].x + shift, entries[0].y);
    }

    // Opens the first instance's editor from the mixer strip, moves its window clear of the
    // strip, and waits until the editor shows its main screen.
    static bool openEditorFromMixer (int& shift)
    {
        doubleClickFirstEntry (shift);
        if (! waitUntil (pluginWindowShown, windowTimeoutMs))
            return false;

        const auto window = windows->findPluginWindow();
        const auto frame = desktop->getFrameArea (window);
        const int left = desktop->getWidth() - frame.width - 20, top = 40;
        if (frame.x != left || frame.y != top)
        {
            desktop->moveWindow (window, left, top);
            if (! waitUntil ([&] { const auto f = desktop->getFrameArea (window); return f.x == left && f.y == top; },
                             windowTimeoutMs))
                return false;
        }
        return ! settledPicture().empty();
    }

    // Ardour's CPU share (of one core) over the next window.
    static double measureCpuShare (int windowMs)
    {
        const auto before = session->getCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for (std::chrono::milliseconds (windowMs));
        const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
        return (session->getCpuSeconds() - before) / seconds;
    }

    // Until the transport rolls (asked to, and its position moves) or stands (not asked to,
    // its position still): Ardour's space key asks for the opposite of what the transport
    // does at that moment, so the next key waits for this.
    static bool waitForTransport (bool rolling)
    {
        std::optional<double> lastPosition;
        return waitUntil ([&]
        {
            const auto speed = session->queryTransportSpeed (oscAnswerTimeoutMs);
            const auto position = session->queryTransportPosition (oscAnswerTimeoutMs);
            const bool moved = lastPosition.has_value() && position.has_value() && *position != *lastPosition;
            const bool done = speed.has_value() && position.has_value() && lastPosition.has_value()
                           && (*speed != 0.0) == rolling && moved == rolling;
            lastPosition = position;
            return done;
        }, transportTimeoutMs);
    }

    static inline std::string setUpError;
    static inline std::unique_ptr<XDesktop> desktop;
    static inline std::unique_ptr<ArdourSession> session;
    static inline std::unique_ptr<ArdourWindows> windows;
    static inline std::vector<ArdourWindows::Point> entries;
    // The editor at rest as the last step left it.
    static inline Pixels editorPicture;
    static inline int entryShift = doubleClickShift;
    static inline int savedScreens = 0;
    static inline int savedPictures = 0;
};

TEST_F (ArdourHost, KeysInTheEditorReachArdourOnceAndLeaveItAtRest)
{
    ASSERT_TRUE (openEditorFromMixer (entryShift)) << "the editor did not open from the mixer strip";
    const auto opened = settledPicture();

    // The next preset: a click that also gives the editor's window the keyboard.
    clickAt (presetRightArrowX, presetRightArrowY);
    ASSERT_TRUE (waitForPictureOtherThan (opened)) << "the click on the next-preset arrow changed nothing";
    ASSERT_TRUE (waitUntil ([] { return desktop->hasKeyboardFocus (windows->findPluginWindow()); }, windowTimeoutMs))
        << "the editor's window did not get the keyboard";
    const auto nextPreset = settledPicture();
    ASSERT_FALSE (nextPreset.empty());

    // Ardour at rest with the editor open (the lower of two windows: Ardour itself is busy
    // now and then).
    double restShare = 1.0;
    for (int i = 0; i < cpuWindowsAtRest; ++i)
        restShare = std::min (restShare, measureCpuShare (cpuWindowMs));

    // Return is Ardour's (go to start), then space starts the transport once and space again
    // stops it: each press toggled it once. X delivers the keys in order, so once the
    // transport rolls the editor has handled Return too.
    pointAt (restX, restY);
    desktop->pressChord ({ "Return" });
    desktop->pressChord ({ "space" });
    ASSERT_TRUE (waitForTransport (true)) << "space did not start Ardour's transport";
    desktop->pressChord ({ "space" });
    ASSERT_TRUE (waitForTransport (false)) << "the second space did not stop Ardour's transport";
    EXPECT_TRUE (showsPicture (nextPreset)) << "Return changed the editor (a button clicked again?)";

    // Undo and redo are the editor's.
    clickAt (fadeButtonX, fadeButtonY);
    ASSERT_TRUE (waitForPictureOtherThan (nextPreset)) << "the fade button changed nothing";
    const auto faded = settledPicture();
    desktop->pressChord ({ "Control_L", "z" });
    EXPECT_TRUE (waitForPicture (nextPreset)) << "Ctrl+Z did not undo the fade change";
    desktop->pressChord ({ "Control_L", "Shift_L", "z" });
    EXPECT_TRUE (waitForPicture (faded)) << "Ctrl+Shift+Z did not redo the fade change";
    desktop->pressChord ({ "Control_L", "z" });
    EXPECT_TRUE (waitForPicture (nextPreset)) << "Ctrl+Z did not undo the fade change again";

    // No key goes round between Ardour and the editor: Ardour is soon back at rest.
    const auto limit = restShare + mostCpuAboveRest;
    std::vector<double> shares;
    for (int i = 0; i < cpuWindowsWithin2s && (shares.empty() || shares.back() >= limit); ++i)
        shares.push_back (measureCpuShare (cpuWindowMs));
    std::string measured;
    for (auto share : shares)
        measured += std::to_string ((int) (share * 100.0 + 0.5)) + " % ";
    EXPECT_LT (shares.back(), limit) << "Ardour's CPU at rest before the keys: " << (int) (restShare * 100.0 + 0.5)
                                     << " %; in 500 ms windows after them: " << measured;

    EXPECT_TRUE (session->isRunning()) << session->getLogTail (3000);
    EXPECT_TRUE (showsPicture (nextPreset)) << "the keys changed the preset";
    editorPicture = nextPreset;
}

TEST_F (ArdourHost, TheEditorClosesAndOpensAgainBothWaysWhileArdourRuns)
{
    ASSERT_TRUE (pluginWindowShown()) << "the editor is not open";
    ASSERT_FALSE (editorPicture.empty());

    for (int cycle = 1; cycle <= cyclesEachWay; ++cycle)
    {
        // The close button on the window manager's title bar.
        const auto close = windows->findCloseButton (windows->findPluginWindow());
        desktop->click (close.x, close.y);
        ASSERT_TRUE (waitUntil ([] { return ! pluginWindowShown(); }, windowTimeoutMs))
            << "the editor's window did not close through its title bar (cycle " << cycle << "), Ardour "
            << (session->isRunning() ? "runs" : "is gone") << ":\n" << session->getLogTail (3000);

        doubleClickFirstEntry (entryShift);
        ASSERT_TRUE (waitUntil (pluginWindowShown, windowTimeoutMs)) << "the editor did not open again (cycle " << cycle << ")";
        ASSERT_TRUE (waitForPicture (editorPicture)) << "the editor did not draw after it opened again (cycle " << cycle << ")";
    }

    for (int cycle = 1; cycle <= cyclesEachWay; ++cycle)
    {
        // A double-click on the plug-in in the mixer strip hides its window, and another
        // one shows it again.
        doubleClickFirstEntry (entryShift);
        ASSERT_TRUE (waitUntil ([] { return ! pluginWindowShown(); }, windowTimeoutMs))
            << "a double-click in the mixer strip did not close the editor (cycle " << cycle << "), Ardour "
            << (session->isRunning() ? "runs" : "is gone") << ":\n" << session->getLogTail (3000);

        doubleClickFirstEntry (entryShift);
        ASSERT_TRUE (waitUntil (pluginWindowShown, windowTimeoutMs)) << "the editor did not open again (cycle " << cycle << ")";
        ASSERT_TRUE (waitForPicture (editorPicture)) << "the editor did not draw after it opened again (cycle " << cycle << ")";
    }

    EXPECT_TRUE (session->isRunning());
}

TEST_F (ArdourHost, DeletingTheOtherInstanceLeavesTheOpenEditorRepaintingAndAnsweringClicks)
{
    ASSERT_TRUE (pluginWindowShown()) << "the editor is not open";
    ASSERT_EQ (entries.size(), 2u);

    // Select the second instance in the mixer strip and delete it (Delete acts on what is
    // selected once Ardour shows it selected).
    desktop->click (entries[1].x, entries[1].y);
    ASSERT_TRUE (waitUntil ([] { return windows->isPluginEntrySelected (entries[1]); }, windowTimeoutMs))
        << "a click did not select the second instance";
    ASSERT_TRUE (waitUntil ([] { return desktop->hasKeyboardFocus (windows->findMainWindow()); }, windowTimeoutMs))
        << "the main window did not get the keyboard";
    desktop->pressChord ({ "Delete" });
    ASSERT_TRUE (waitUntil ([] { return windows->findPluginEntries().size() == 1; }, windowTimeoutMs))
        << "the second instance was not deleted";

    // The first editor still answers a click and repaints.
    clickAt (presetRightArrowX, presetRightArrowY);
    EXPECT_TRUE (waitForPictureOtherThan (editorPicture)) << "the open editor did not answer a click after the deletion";
    editorPicture = settledPicture();
    EXPECT_FALSE (editorPicture.empty());
    EXPECT_TRUE (session->isRunning());
}

TEST_F (ArdourHost, TheSessionSavedAndLoadedAgainShowsTheSameEditor)
{
    ASSERT_FALSE (editorPicture.empty());

    struct stat before {};
    ::stat (session->getSessionFile().c_str(), &before);

    // Save (Ctrl+S) and quit (Ctrl+Q) in the main window.
    ASSERT_TRUE (focusMainWindow()) << "the main window did not get the keyboard";
    desktop->pressChord ({ "Control_L", "s" });
    ASSERT_TRUE (waitUntil ([&]
    {
        struct stat now {};
        return ::stat (session->getSessionFile().c_str(), &now) == 0
            && (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
    }, windowTimeoutMs)) << "Ardour did not save the session";
    desktop->pressChord ({ "Control_L", "q" });
    ASSERT_TRUE (session->waitForExit (quitTimeoutMs)) << "Ardour did not quit:\n" << session->getLogTail (3000);

    // Ardour opens the plug-in window that was open when the session was saved.
    const auto error = startArdourWithMixer (1, true);
    ASSERT_TRUE (error.empty()) << error;
    EXPECT_TRUE (waitForPicture (editorPicture)) << "the loaded session's editor differs from the saved one's";
    EXPECT_TRUE (session->isRunning());
}
