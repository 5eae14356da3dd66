// What the editor draws again when something changes: the background's vector artwork only
// when its size or the pixel scale changes (never on a drag, an undo or a state change), and
// a window that, after drags that repaint only where the curve was and is, shows exactly what
// a full paint of the editor draws.

#include "editor/BackgroundSection.h"
#include "editor/CurveComponent.h"
#include "editor/Infobar.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"

#include "EditorTestSupport.h"
#include "SyntheticInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress   // an X event type, and JUCE's key class below

#include <cstdlib>
#include <functional>

namespace
{
    struct RedrawCase
    {
        const char* what;
        std::function<void (PluginProcessorEditor&)> change;
        bool rasterisesArtwork;
    };

    RealtimeScreen& mainScreen (PluginProcessorEditor& e) { return *e.pluginInterface->realtimeScreen; }

    juce::Component& endHandle (PluginProcessorEditor& e)
    {
        return *mainScreen (e).curve->findChildWithID ("curveEndPoint");
    }
}

TEST_F (EditorFixture, BackgroundArtworkIsRasterisedOnlyWhenItsSizeOrScaleChanges)
{
    endStartupSplash();
    auto& e = openEditor();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return mainScreen (e).isVisible(); }, 2000));
    auto& background = *mainScreen (e).background;

    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    const RedrawCase cases[] = {
        { "a curve drag", [] (PluginProcessorEditor& ed)
          {
              auto& end = endHandle (ed);
              const auto centre = end.getBounds().getCentre().toFloat();
              dragChild (end, centre, { centre.translated (-100.0f, 0.0f), centre.translated (-200.0f, 0.0f) });
          }, false },
        { "an undo", [undoKey] (PluginProcessorEditor& ed) { mainScreen (ed).keyPressed (undoKey, &mainScreen (ed)); }, false },
        { "a state-counter change", [] (PluginProcessorEditor& ed) { ++ed.processor.stateCounter; }, false },
        { "a new editor scale", [] (PluginProcessorEditor& ed)
          {
              ed.scalingManager.setScale (1.5f);
              ed.applyScale();
              runMessageLoopUntil ([&ed] { return ed.pluginInterface->scale == 1.5f; }, 2000);
          }, true },
        { "a new size", [] (PluginProcessorEditor& ed) { mainScreen (ed).background->setSize (700, 400); }, true },
    };

    // The first paint rasterises it.
    e.createComponentSnapshot (e.getLocalBounds());
    ASSERT_GE (background.getRenderCount(), 1);

    for (const auto& c : cases)
    {
        const int before = background.getRenderCount();
        c.change (e);
        runTimers (100);   // every section's poll sees the change
        e.createComponentSnapshot (e.getLocalBounds());

        if (c.rasterisesArtwork)
            EXPECT_GT (background.getRenderCount(), before) << c.what;
        else
            EXPECT_EQ (background.getRenderCount(), before) << c.what;
    }
}

//==============================================================================
namespace
{
    // The window's pixels as the X server shows them, read over a connection of our own.
    juce::Image readWindowPixels (juce::ComponentPeer& peer, int width, int height)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};

        juce::Image pixels;
        if (auto* x = XGetImage (display, (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(),
                                 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap))
        {
            pixels = juce::Image (juce::Image::RGB, width, height, false);
            const auto channel = [] (unsigned long value, unsigned long mask)
            {
                int shift = 0;
                while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
                return (juce::uint8) ((value >> shift) & 0xff);
            };

            for (int y = 0; y < height; ++y)
                for (int px = 0; px < width; ++px)
                {
                    const auto v = XGetPixel (x, px, y);
                    pixels.setPixelAt (px, y, juce::Colour (channel (v, x->red_mask), channel (v, x->green_mask),
                                                            channel (v, x->blue_mask)));
                }
            XDestroyImage (x);
        }
        XCloseDisplay (display);
        return pixels;
    }

    // The area where the two pictures differ outside the given places, empty when they are
    // the same there. A level or two of rounding on an antialiased edge, which depends on how
    // the window's repaints were split, is the same picture; anything left behind (an old
    // curve, tangent line, fill or handle) differs by tens of levels.
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& ignored)
    {
        constexpr int roundingLevels = 2;
        const auto differs = [] (juce::Colour p, juce::Colour q)
        {
            return std::abs ((int) p.getRed() - (int) q.getRed()) > roundingLevels
                || std::abs ((int) p.getGreen() - (int) q.getGreen()) > roundingLevels
                || std::abs ((int) p.getBlue() - (int) q.getBlue()) > roundingLevels;
        };

        juce::Rectangle<int> area;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)) && ! ignored.containsPoint ({ x, y }))
                    area = area.getUnion ({ x, y, 1, 1 });
        return area;
    }

    class DragRedrawOnScreen : public EditorFixture,
                               public ::testing::WithParamInterface<float> {};
}

TEST_P (DragRedrawOnScreen, WindowShowsWhatAFullPaintDrawsAfterDrags)
{
    using SyntheticInput::peerPoint;

    endStartupSplash();
    // A run in progress, so the progress fill moves with the curve too.
    processor->isPlaying.exchange (true);
    processor->progress.exchange (0.6f);

    // The X pointer stays away from the window: the server's own pointer events (without a
    // button held) would end the drags below.
    juce::Desktop::setMousePosition ({ 5, 5 });

    auto& e = openEditor();
    e.scalingManager.setScale (GetParam());
    e.applyScale();
    e.addToDesktop (0);
    e.setTopLeftPosition (50, 50);
    e.setVisible (true);
    auto& screen = mainScreen (e);
    auto& curve = *screen.curve;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.isShowing() && e.pluginInterface->scale == GetParam(); }, 3000));
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto send = [peer] (juce::Point<float> position, bool buttonDown)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // Steps through the window as a mouse makes them, the window repainting between them.
    const auto drag = [&] (const juce::String& handleId, std::initializer_list<juce::Point<int>> offsets)
    {
        auto& handle = *curve.findChildWithID (handleId);
        juce::Point<float> press;
        peerPoint (handle, handle.getLocalBounds().getCentre() - juce::Point<int> (2, 2), press);
        send (press, false);
        send (press, true);

        for (auto offset : offsets)
        {
            const auto counter = processor->stateCounter.load();
            send (press + offset.toFloat() * GetParam(), true);
            EXPECT_NE (processor->stateCounter.load(), counter) << handleId << " did not move by " << offset.toString();
            peer->performAnyPendingRepaintsNow();
            runMessageLoopUntil ([&] { return e.pluginInterface->infobar->getShownText() == e.statusMessage; }, 1000);
        }
        send (press + (offsets.end() - 1)->toFloat() * GetParam(), false);
    };

    // Control points about, then the end point far to the left, so the curve ends up drawn
    // in a small part of the area where it was drawn before.
    drag ("curveControl1", { { 30, 60 }, { 80, 150 }, { -20, 40 } });
    drag ("curveControl2", { { -60, -120 }, { 10, -40 } });
    drag ("curveEndPoint", { { -40, 0 }, { -160, 0 }, { -60, 0 }, { -330, 0 }, { -450, 0 } });

    // Settled: the status line cleared and shown, nothing left to change.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return e.statusMessage.isEmpty()
                                                   && e.pluginInterface->infobar->getShownText() == Infobar::getLinkText(); }, 2000));
    const auto fullPaint = e.createComponentSnapshot (e.getLocalBounds());

    // The handles' own discs are left out: JUCE antialiases a disc's rim up to a dozen levels
    // differently depending on how the repaints around it were split, which no one can see.
    juce::RectangleList<int> handles;
    for (auto* handle : curve.getChildren())
        handles.add (e.getLocalArea (handle, handle->getLocalBounds()).expanded (1));

    juce::Rectangle<int> stale;
    juce::Image shown;
    const bool same = runMessageLoopUntil ([&]
    {
        peer->performAnyPendingRepaintsNow();
        shown = readWindowPixels (*peer, fullPaint.getWidth(), fullPaint.getHeight());
        stale = shown.isValid() ? differingArea (shown, fullPaint, handles) : e.getLocalBounds();
        return stale.isEmpty();
    }, 3000);
    EXPECT_TRUE (same) << "the window still shows old drawing in " << stale.toString() << ": "
                       << shown.getPixelAt (stale.getX(), stale.getY()).toDisplayString (false) << " where a full paint draws "
                       << fullPaint.getPixelAt (stale.getX(), stale.getY()).toDisplayString (false);

    e.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Scales, DragRedrawOnScreen, ::testing::Values (1.0f, 1.5f),
                          [] (const auto& info) { return info.param == 1.0f ? std::string ("Scale1") : std::string ("Scale1_5"); });
