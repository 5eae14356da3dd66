// The built VST3 bundle in the bare host behaving as a GTK host does (Ardour is one), on a
// virtual X desktop with a window manager: the host's X error handler ends the host on any
// X error that reaches it, from whichever connection of the process, and the host hands
// every key that reaches its window around the editor back to the editor's window, as
// GTK's plug-in socket does. Hiding and showing the editor's window (the window manager
// destroys its frame each time) leaves the host running and the editor drawing; a key the
// editor does not use reaches the host once and does not come round again; a state the host
// applies as Ardour applies a preset of its own shows in the editor, without a call back
// into the host from inside the host's call, and undo does not bring back what was there.
//
// Real X input (XTest). Every wait is for a condition with a timeout: a picture on the
// screen, a window framed or given up by the window manager, keys received by the host.
// The program is named as Ardour's stand-in (ArdourStandInTests): the plug-in takes its host
// for Ardour by that name, as it does in Ardour.
//
// OSTREL_TEST_BUNDLE=<path to a .vst3> runs the tests on another build of the plug-in.

#include "tools/barehost/HostContext.h"
#include "tools/barehost/HostDisplay.h"
#include "tools/barehost/HostFrame.h"
#include "tools/barehost/SharedRunLoop.h"
#include "tools/barehost/Vst3Instance.h"
#include "tools/barehost/Vst3Module.h"
#include "tests/support/ScreenPictures.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int paintTimeoutMs = 20000;
    constexpr int windowManagerTimeoutMs = 10000;
    constexpr int keyTimeoutMs = 10000;
    constexpr int editorLeft = 100;
    constexpr int editorTop = 100;

    using Pixels = std::vector<std::uint32_t>;

    // The info bar's dark background, under the main screen: the splash of the plug-in's first
    // second is white there.
    constexpr int infobarX = 100, infobarY = 417 + 14;
    constexpr std::uint32_t infobarColour = 0xff1f1f1fu;

    // The right preset arrow and the fade button of the top bar, at scale 1.0.
    constexpr int presetRightArrowX = 461 + 5, presetRightArrowY = 8 + 7;
    constexpr int fadeButtonX = 514 + 40, fadeButtonY = 4 + 12;
    // Where the pointer rests while a picture is taken: the curve area's empty lower left
    // corner, where nothing hovers.
    constexpr int restX = 40, restY = 380;
    // A picture has settled when it has not changed for this long (longer than the editor's
    // slowest poll at rest, 100 ms).
    constexpr auto settledFor = std::chrono::milliseconds (300);

    // A key that neither the editor nor the host uses. Pressed once the host has received the
    // keys under test, its arrival at the host shows that the editor has handled everything
    // the host handed back before it: X delivers each client's events in order.
    constexpr KeySym markerKey = XK_F6;

    bool showsMainScreen (const Pixels& pixels, int width)
    {
        const auto index = (size_t) infobarY * (size_t) width + (size_t) infobarX;
        return index < pixels.size() && pixels[index] == infobarColour;
    }

    class GtkHost : public testing::Test
    {
    protected:
        void SetUp() override
        {
            host = std::make_unique<HostDisplay> (HostDisplay::Behaviour::gtk, loop);
            ASSERT_TRUE (host->isOpen()) << "no X display (run under tests/support/run-with-xvfb.sh --window-manager)";

            std::string error;
            const char* other = std::getenv ("OSTREL_TEST_BUNDLE");
            module = Vst3Module::load (other != nullptr ? other : OSTREL_VST3_BUNDLE, error);
            ASSERT_NE (module, nullptr) << error;
            instance = Vst3Instance::create (*module, context, error);
            ASSERT_NE (instance, nullptr) << error;
            ASSERT_TRUE (instance->activate (48000.0, 512));

            view = instance->createEditorView();
            ASSERT_NE (view, nullptr);
            frame = std::make_unique<HostFrame> (*host, loop, editorLeft, editorTop);
            ASSERT_TRUE (frame->open (view));

            ASSERT_TRUE (loop.runUntil ([this] { return frame->isFramedByWindowManager(); }, windowManagerTimeoutMs))
                << "no window manager framed the host's window (run under run-with-xvfb.sh --window-manager)";
            mainScreen = waitForMainScreen();
            ASSERT_FALSE (mainScreen.empty()) << "the editor never showed its main screen";
        }

        void TearDown() override
        {
            if (frame != nullptr)
                frame->close();
            if (view != nullptr)
                view->release();
            frame.reset();
            instance.reset();
            module.reset();
            host.reset();
        }

        // Runs the loop until the editor shows its main screen and two captures in a row
        // agree; that picture, or nothing on timeout.
        Pixels waitForMainScreen()
        {
            Pixels last, settled;
            loop.runUntil ([&]
            {
                auto now = frame->capture();
                if (showsMainScreen (now, frame->getWidth()) && now == last)
                    settled = now;
                last = std::move (now);
                return ! settled.empty();
            }, paintTimeoutMs);
            return settled;
        }

        // The editor's picture with the pointer at rest once it has stopped changing; empty
        // on timeout.
        Pixels settledPicture()
        {
            movePointerTo (restX, restY);
            Pixels last;
            auto unchangedSince = std::chrono::steady_clock::now();
            const bool settled = loop.runUntil ([&]
            {
                auto now = frame->capture();
                if (! showsMainScreen (now, frame->getWidth()) || now != last)
                {
                    last = std::move (now);
                    unchangedSince = std::chrono::steady_clock::now();
                    return false;
                }
                return std::chrono::steady_clock::now() - unchangedSince >= settledFor;
            }, paintTimeoutMs);
            return settled ? last : Pixels {};
        }

        bool waitForPictureOtherThan (const Pixels& previous)
        {
            return loop.runUntil ([&]
            {
                const auto now = frame->capture();
                return showsMainScreen (now, frame->getWidth()) && ! ScreenPictures::samePicture (now, previous);
            }, paintTimeoutMs);
        }

        Display* display() const { return host->get(); }

        unsigned int keycodeOf (KeySym key) const { return XKeysymToKeycode (display(), key); }

        void movePointerTo (int editorX, int editorY)
        {
            XTestFakeMotionEvent (display(), DefaultScreen (display()),
                                  frame->getScreenX() + editorX, frame->getScreenY() + editorY, CurrentTime);
            XFlush (display());
        }

        void click (int editorX, int editorY)
        {
            movePointerTo (editorX, editorY);
            XTestFakeButtonEvent (display(), 1, True, CurrentTime);
            XTestFakeButtonEvent (display(), 1, False, CurrentTime);
            XFlush (display());
        }

        // Presses the keys in order and lets them go in reverse order, as a musician presses
        // Ctrl+Z.
        void pressChord (const std::vector<KeySym>& keys)
        {
            for (auto key : keys)
                XTestFakeKeyEvent (display(), keycodeOf (key), True, CurrentTime);
            for (auto key = keys.rbegin(); key != keys.rend(); ++key)
                XTestFakeKeyEvent (display(), keycodeOf (*key), False, CurrentTime);
            XFlush (display());
        }

        int countReceived (int type, KeySym key) const
        {
            const auto keycode = keycodeOf (key);
            const auto& keys = frame->getReceivedKeys();
            return (int) std::count_if (keys.begin(), keys.end(), [&] (const HostFrame::ReceivedKey& k)
                                        { return k.type == type && k.keycode == keycode; });
        }

        bool waitUntilReceived (int type, KeySym key, int atLeast)
        {
            return loop.runUntil ([&] { return countReceived (type, key) >= atLeast; }, keyTimeoutMs);
        }

        SharedRunLoop loop;
        std::unique_ptr<HostDisplay> host;
        HostContext context;
        std::unique_ptr<Vst3Module> module;
        std::unique_ptr<Vst3Instance> instance;
        Steinberg::IPlugView* view = nullptr;
        std::unique_ptr<HostFrame> frame;
        Pixels mainScreen;
    };
}

TEST_F (GtkHost, HidingAndShowingTheEditorsWindowLeavesTheHostRunningAndTheEditorDrawing)
{
    // Hidden, the window is given up by the window manager, which destroys the frame it had
    // put around it: a window the editor may still be asking the X server about. An X error
    // from that question would end this host, as it ends Ardour.
    constexpr int cycles = 3;

    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        // As a GTK host does, the host finishes with its own windows before its loop serves
        // the plug-in again: by then the window manager has given the window up. The editor
        // then finds all of it at once (it stops drawing while hidden).
        frame->hide();
        ASSERT_TRUE (loop.runHostUntil ([this] { return ! frame->isFramedByWindowManager(); }, windowManagerTimeoutMs))
            << "the window manager kept the hidden window (cycle " << cycle << ")";

        frame->show();
        ASSERT_TRUE (loop.runUntil ([this] { return frame->isFramedByWindowManager(); }, windowManagerTimeoutMs))
            << "the window manager did not frame the window shown again (cycle " << cycle << ")";
        EXPECT_TRUE (loop.runUntil ([this] { return frame->capture() == mainScreen; }, paintTimeoutMs))
            << "the editor did not draw again after its window was shown (cycle " << cycle << ")";
    }
}

namespace
{
    struct KeysCase
    {
        const char* name;
        std::vector<KeySym> chord;   // pressed in order, let go in reverse order
        KeySym usedByEditor;         // a key whose press the editor keeps (0: none)
    };

    void PrintTo (const KeysCase& c, std::ostream* os) { *os << c.name; }

    class GtkHostKeys : public GtkHost,
                        public testing::WithParamInterface<KeysCase>
    {
    };
}

TEST_P (GtkHostKeys, EachKeyTheEditorDoesNotUseReachesTheHostOnceAndNeverComesRound)
{
    const auto& keys = GetParam();

    // A click gives the editor the keyboard (and loads the next preset: after a preset load
    // there is nothing to undo, and the undo key is still the editor's).
    click (presetRightArrowX, presetRightArrowY);
    ASSERT_TRUE (loop.runUntil ([this] { return frame->capture() != mainScreen; }, paintTimeoutMs))
        << "the click on the preset arrow changed nothing";
    movePointerTo (frame->getWidth() / 2, frame->getHeight() / 2);

    pressChord (keys.chord);
    // The first key of the chord is let go last; it is a key the editor does not use.
    ASSERT_TRUE (waitUntilReceived (KeyRelease, keys.chord.front(), 1))
        << "the host never received the release of the chord's first key";

    const auto markersBefore = countReceived (KeyRelease, markerKey);
    pressChord ({ markerKey });
    ASSERT_TRUE (waitUntilReceived (KeyRelease, markerKey, markersBefore + 1)) << "the marker key never reached the host";

    for (auto key : keys.chord)
    {
        const int expectedPresses = key == keys.usedByEditor ? 0 : 1;
        EXPECT_EQ (countReceived (KeyPress, key), expectedPresses)
            << XKeysymToString (key) << " presses that reached the host (the host hands each back to the editor)";
        EXPECT_LE (countReceived (KeyRelease, key), 1)
            << XKeysymToString (key) << " releases that reached the host (the host hands each back to the editor)";
    }
}

INSTANTIATE_TEST_SUITE_P (Keys, GtkHostKeys, testing::Values (
    KeysCase { "Return", { XK_Return }, 0 },
    KeysCase { "Space", { XK_space }, 0 },
    KeysCase { "CtrlZ", { XK_Control_L, XK_z }, XK_z },
    KeysCase { "CtrlShiftZ", { XK_Control_L, XK_Shift_L, XK_z }, XK_z }),
    [] (const testing::TestParamInfo<KeysCase>& info) { return std::string (info.param.name); });

TEST_F (GtkHost, AStateTheHostAppliesShowsInTheEditorAndUndoDoesNotBringBackWhatWasThere)
{
    // The host keeps a preset of its own: the state after the next preset.
    click (presetRightArrowX, presetRightArrowY);
    ASSERT_TRUE (waitForPictureOtherThan (mainScreen)) << "the click on the next-preset arrow changed nothing";
    const auto kept = settledPicture();
    ASSERT_FALSE (kept.empty());
    std::vector<char> componentState, controllerState;
    ASSERT_TRUE (instance->saveState (componentState, controllerState));

    // Then another preset, and an undoable change after it.
    click (presetRightArrowX, presetRightArrowY);
    ASSERT_TRUE (waitForPictureOtherThan (kept)) << "the second click on the next-preset arrow changed nothing";
    const auto otherPreset = settledPicture();
    click (fadeButtonX, fadeButtonY);
    ASSERT_TRUE (waitForPictureOtherThan (otherPreset)) << "the fade button changed nothing";
    ASSERT_FALSE (settledPicture().empty());

    // The host applies its preset as Ardour does. Ardour 7.3 deadlocks on a restart asked for
    // from inside that call; it reads the parameters back itself afterwards.
    ASSERT_TRUE (instance->loadState (componentState, controllerState));
    EXPECT_EQ (context.getNumRestartsInsideStateCalls(), 0)
        << "the plug-in called back into the host from inside the host's state call";
    const auto restored = settledPicture();
    EXPECT_TRUE (ScreenPictures::samePicture (restored, kept)) << "the editor does not show the state the host applied";

    // Undo: the editor handled it once the marker key that follows it reached the host.
    const auto markersBefore = countReceived (KeyRelease, markerKey);
    pressChord ({ XK_Control_L, XK_z });
    pressChord ({ markerKey });
    ASSERT_TRUE (waitUntilReceived (KeyRelease, markerKey, markersBefore + 1)) << "the marker key never reached the host";
    EXPECT_TRUE (ScreenPictures::samePicture (settledPicture(), restored))
        << "Ctrl+Z brought back what was there before the host applied its state";
}
