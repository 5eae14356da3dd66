#include "editor/SvgButton.h"

#include "support/MessageLoop.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    const juce::Colour red { 0xffff0000 };
    const juce::Colour blue { 0xff0000ff };

    std::unique_ptr<juce::Drawable> makeBox (juce::Rectangle<float> area, juce::Colour colour)
    {
        auto box = std::make_unique<juce::DrawableRectangle>();
        box->setRectangle (juce::Parallelogram<float> (area));
        box->setFill (colour);
        return box;
    }

    // Round shapes give the cached-image comparison antialiased edges to get wrong.
    std::unique_ptr<juce::Drawable> makeEllipse (juce::Rectangle<float> area, juce::Colour colour)
    {
        auto path = std::make_unique<juce::DrawablePath>();
        juce::Path p;
        p.addEllipse (area);
        path->setPath (p);
        path->setFill (colour);
        return path;
    }

    std::unique_ptr<SvgButton> makeButton (const juce::Drawable& artwork, float padding = 0.0f,
                                           float x = 0.0f, float y = 0.0f,
                                           juce::String caption = {},
                                           juce::Colour captionColour = juce::Colours::white,
                                           std::function<void()> onClick = {})
    {
        return std::make_unique<SvgButton> ("TestButton", caption, artwork, juce::Font(), 36.0f,
                                            captionColour, x, y, false, std::move (onClick), padding);
    }

    juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    juce::Image paintButtonDirectly (SvgButton& button, bool highlighted)
    {
        juce::Image out (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (out);
        button.paintButton (g, highlighted, false);
        return out;
    }

    ::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return ::testing::AssertionFailure() << "sizes differ: " << a.getBounds().toString()
                                                 << " vs " << b.getBounds().toString();
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs: "
                                                         << a.getPixelAt (x, y).toString() << " vs "
                                                         << b.getPixelAt (x, y).toString();
        return ::testing::AssertionSuccess();
    }

    // Edges of filled shapes may come out a step or two short of opaque.
    ::testing::AssertionResult isNearlyOpaque (juce::Colour pixel, juce::Colour expected)
    {
        if (pixel.getAlpha() >= 250 && pixel.withAlpha ((juce::uint8) 255) == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << pixel.toString() << " is not " << expected.toString();
    }

    juce::Colour mostOpaquePixel (const juce::Image& image)
    {
        juce::Colour best = juce::Colours::transparentBlack;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    }
}

//==============================================================================
TEST (SvgButtonGeometry, SizeComesFromArtworkPlusPaddingAndThePositionTruncates)
{
    struct Case
    {
        juce::Rectangle<float> artwork;
        float padding, x, y;
        juce::Rectangle<int> expectedBounds, expectedSpinner;
    };

    const Case cases[] = {
        { { 0.0f, 0.0f, 87.0f, 21.0f }, 3.0f, 0.9f, 293.7f, { 0, 293, 90, 24 }, { 39, 6, 12, 12 } },
        // The artwork's origin does not move or grow the button.
        { { 5.0f, 5.0f, 10.0f, 10.0f }, 0.0f, 0.0f, 0.0f, { 0, 0, 10, 10 }, { 2, 2, 5, 5 } },
        { { 0.0f, 0.0f, 20.7f, 9.9f }, 0.5f, -1.5f, 2.5f, { -1, 2, 21, 10 }, { 8, 2, 5, 5 } },
    };

    for (const auto& c : cases)
    {
        auto button = makeButton (*makeBox (c.artwork, red), c.padding, c.x, c.y);
        EXPECT_EQ (button->getBounds(), c.expectedBounds) << c.artwork.toString();
        EXPECT_EQ (button->getSpinner().getBounds(), c.expectedSpinner) << c.artwork.toString();
    }
}

TEST (SvgButtonGeometry, NewArtworkKeepsTheSizeUntilTheButtonIsPlacedAgain)
{
    auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 87.0f, 21.0f }, red), 3.0f, 10.0f, 20.0f);
    button->setImages (*makeBox ({ 0.0f, 0.0f, 40.0f, 30.0f }, blue), nullptr);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 20, 90, 24));

    button->setTopLeftPosition (4.9f, 5.1f);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (4, 5, 43, 33));
}

TEST (SvgButtonPainting, ArtworkFillsTheButtonAt3xAndSitsAtItsOwnCoordinatesWithout)
{
    auto button = makeButton (*makeBox ({ 5.0f, 5.0f, 10.0f, 10.0f }, red));

    const auto oversampled = snapshot (*button);
    for (auto p : { juce::Point<int> (0, 0), { 9, 0 }, { 0, 9 }, { 9, 9 }, { 5, 5 } })
        EXPECT_TRUE (isNearlyOpaque (oversampled.getPixelAt (p.x, p.y), red)) << p.toString();

    button->render3x = false;
    const auto direct = snapshot (*button);
    EXPECT_EQ (direct.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (direct.getPixelAt (4, 9).getAlpha(), 0);
    EXPECT_TRUE (isNearlyOpaque (direct.getPixelAt (5, 5), red));
    EXPECT_TRUE (isNearlyOpaque (direct.getPixelAt (9, 9), red));
}

TEST (SvgButtonPainting, HoverArtworkOnlyWhenHighlightedAndNotLoading)
{
    struct Case
    {
        bool withHoverArtwork, loading, highlighted;
        juce::Colour expected;
    };

    const Case cases[] = {
        { false, false, true, red },
        { true, false, true, blue },
        { true, true, true, red },
        { true, false, false, red },
    };

    for (const auto& c : cases)
    {
        auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, red));
        if (c.withHoverArtwork)
            button->setHoverImage (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, blue));
        button->setLoading (c.loading);

        EXPECT_EQ (paintButtonDirectly (*button, c.highlighted).getPixelAt (10, 10), c.expected)
            << "hover artwork " << c.withHoverArtwork << ", loading " << c.loading
            << ", highlighted " << c.highlighted;
    }
}

TEST (SvgButtonPainting, CaptionIsOpaqueWhenEnabledAndFadedWhenDisabled)
{
    struct Case
    {
        juce::Colour textColour;
        bool disabled;
        juce::uint8 expectedAlpha;
    };

    const Case cases[] = {
        { juce::Colour (0x80ff0000), false, 255 },
        { juce::Colour (0xffff0000), true, 178 },
        { juce::Colour (0x20ff0000), true, 178 },
    };

    const auto transparentArtwork = makeBox ({ 0.0f, 0.0f, 60.0f, 44.0f }, juce::Colours::transparentBlack);

    for (const auto& c : cases)
    {
        auto button = makeButton (*transparentArtwork, 0.0f, 0.0f, 0.0f, "I", c.textColour);
        button->setDisabled (c.disabled);

        const auto strongest = mostOpaquePixel (snapshot (*button));
        EXPECT_EQ (strongest.getAlpha(), c.expectedAlpha) << c.textColour.toString() << " disabled " << c.disabled;
        EXPECT_GE (strongest.getRed(), 250) << "un-premultiplying rounds";
        EXPECT_EQ (strongest.getGreen(), 0);
    }
}

TEST (SvgButtonPainting, LoadingHidesTheCaption)
{
    auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 60.0f, 44.0f }, juce::Colours::transparentBlack),
                              0.0f, 0.0f, 0.0f, "I", red);
    button->setLoading (true);
    EXPECT_EQ (mostOpaquePixel (paintButtonDirectly (*button, false)).getAlpha(), 0);
}

TEST (SvgButtonPainting, CachedArtworkGivesTheSamePixelsAsAFreshRender)
{
    const auto normal = makeEllipse ({ 0.0f, 0.0f, 87.0f, 21.0f }, juce::Colour (0xff3a7bd5));
    const auto hover = makeEllipse ({ 0.0f, 0.0f, 87.0f, 21.0f }, juce::Colour (0xffd53a7b));
    const auto other = makeEllipse ({ 2.0f, 1.0f, 40.0f, 30.0f }, juce::Colour (0xc040c040));

    auto button = makeButton (*normal, 3.0f);
    const auto freshNormal = snapshot (*makeButton (*normal, 3.0f));

    EXPECT_TRUE (samePixels (snapshot (*button), freshNormal));
    EXPECT_TRUE (samePixels (snapshot (*button), freshNormal)) << "second paint, from the cache";

    // Physical scale: the 1.5 snapshot goes through the cache made at 1.0.
    {
        auto fresh = makeButton (*normal, 3.0f);
        EXPECT_TRUE (samePixels (snapshot (*button, 1.5f), snapshot (*fresh, 1.5f)));
    }

    // Hovered artwork, then back to the normal one.
    {
        button->setHoverImage (*hover);
        button->setState (juce::Button::buttonOver);
        auto fresh = makeButton (*normal, 3.0f);
        fresh->setHoverImage (*hover);
        fresh->setState (juce::Button::buttonOver);
        EXPECT_TRUE (samePixels (snapshot (*button), snapshot (*fresh)));

        button->setState (juce::Button::buttonNormal);
        EXPECT_TRUE (samePixels (snapshot (*button), freshNormal));
    }

    // New artwork of the same size, and a new size.
    {
        button->setImages (*other, nullptr);
        auto fresh = makeButton (*normal, 3.0f);
        fresh->setImages (*other, nullptr);
        EXPECT_TRUE (samePixels (snapshot (*button), snapshot (*fresh)));

        button->setSize (50, 40);
        fresh = makeButton (*other, 0.0f);
        fresh->setSize (50, 40);
        EXPECT_TRUE (samePixels (snapshot (*button), snapshot (*fresh)));
    }
}

TEST (SvgButtonSpinnerTest, AnimatesOnlyWhileShown)
{
    auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, red));
    EXPECT_FALSE (button->getSpinner().isVisible());
    EXPECT_FALSE (button->getSpinner().isAnimating());

    button->setLoading (true);
    EXPECT_TRUE (button->getSpinner().isVisible());
    EXPECT_TRUE (button->getSpinner().isAnimating());

    button->setLoading (false);
    EXPECT_FALSE (button->getSpinner().isAnimating());
}

TEST (SvgButtonState, CursorIsAPointingHandOnlyWhenClickable)
{
    auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, red));
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    button->setLoading (true);
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    button->setLoading (false);

    button->setDisabled (true);
    EXPECT_FALSE (button->isEnabled());
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (SvgButtonClicks, LoadingOrDisabledButtonsCallNothing)
{
    struct Case
    {
        bool loading, disabled;
        int expectedCalls;
    };

    const Case cases[] = { { false, false, 1 }, { true, false, 0 }, { false, true, 0 } };

    for (const auto& c : cases)
    {
        int calls = 0;
        auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, red), 0.0f, 0.0f, 0.0f, {},
                                  juce::Colours::white, [&calls] { ++calls; });
        button->setVisible (true); // the framework completes clicks on visible buttons only
        button->setLoading (c.loading);
        button->setDisabled (c.disabled);

        // A click by mouse, and one triggered without the mouse (keyboard, accessibility).
        const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, button.get(), button.get(), juce::Time::getCurrentTime(),
                                     { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        juce::Component& asComponent = *button; // Button's own mouse handlers are protected
        asComponent.mouseDown (down);
        asComponent.mouseUp (down);
        button->triggerClick();
        ASSERT_TRUE (runMessagesPostedSoFar());   // a triggered click arrives as a posted message

        EXPECT_EQ (calls, c.expectedCalls * 2) << "loading " << c.loading << ", disabled " << c.disabled;
    }
}

TEST (SvgButtonClicks, ReturnNeverClicksAndTheButtonNeverTakesTheKeyboardFocus)
{
    int calls = 0;
    auto button = makeButton (*makeBox ({ 0.0f, 0.0f, 20.0f, 20.0f }, red), 0.0f, 0.0f, 0.0f, {},
                              juce::Colours::white, [&calls] { ++calls; });
    button->setVisible (true);

    EXPECT_FALSE (button->getWantsKeyboardFocus());
    juce::Component& asComponent = *button;
    EXPECT_FALSE (asComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    runMessageLoopUntil ([] { return false; }, 50);
    EXPECT_EQ (calls, 0);
}

//==============================================================================
TEST (SvgButtonHelpers, HoverShadeDarkensBrightColoursAndLightensTheRest)
{
    struct Case
    {
        juce::uint32 in, expected;
    };

    const Case cases[] = {
        { 0xffe6e6e6, 0xffbfbfbf }, // 230 -> 191
        { 0xffe5e5e5, 0xffe9e9e9 }, // 229 -> 233
        { 0x80ffffff, 0x80d4d4d4 }, // alpha kept, 255 -> 212
        { 0xff000000, 0xff2a2a2a }, // 0 -> 42
        { 0xff10e620, 0xff0dbf1a }, // largest channel decides for all three
    };

    for (const auto& c : cases)
        EXPECT_EQ (hoverShade (juce::Colour (c.in)).getARGB(), c.expected) << std::hex << c.in;
}

TEST (SvgButtonHelpers, RoundedButtonImageHasTheBaseAndAnInsetBorder)
{
    const juce::Colour fill (0xff202020), border (0xffa0a0a0);

    const auto plain = makeRoundedButtonImage (211.0f, 26.0f, 2.0f, fill, border, 0.0f, nullptr, 0.0f, 0.0f);
    ASSERT_EQ (plain->getNumChildComponents(), 1);
    EXPECT_EQ (plain->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 211.0f, 26.0f));
    auto* base = dynamic_cast<juce::DrawableRectangle*> (plain->getChildComponent (0));
    ASSERT_NE (base, nullptr);
    EXPECT_EQ (base->getRectangle().getBoundingBox(), juce::Rectangle<float> (0.0f, 0.0f, 211.0f, 26.0f));
    EXPECT_EQ (base->getCornerSize(), juce::Point<float> (2.0f, 2.0f));

    const auto framed = makeRoundedButtonImage (211.0f, 26.0f, 2.0f, fill, border, 2.0f, nullptr, 0.0f, 0.0f);
    ASSERT_EQ (framed->getNumChildComponents(), 2);
    auto* frame = dynamic_cast<juce::DrawableRectangle*> (framed->getChildComponent (1));
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getRectangle().getBoundingBox(), juce::Rectangle<float> (1.0f, 1.0f, 209.0f, 24.0f));
    EXPECT_EQ (frame->getCornerSize(), juce::Point<float> (1.0f, 1.0f));
    EXPECT_EQ (frame->getStrokeType().getStrokeThickness(), 2.0f);
    EXPECT_EQ (frame->getStrokeFill().colour, border);
}

TEST (SvgButtonHelpers, RoundedButtonImagePlacesItsIcon)
{
    struct Case
    {
        juce::Rectangle<float> icon;
        float anchorY, targetY;
        juce::Point<float> expectedShift;
    };

    const Case cases[] = {
        { { 0.0f, 0.0f, 10.0f, 10.0f }, 0.0f, 0.0f, { 45.0f, 15.0f } },  // centred
        { { 3.0f, 2.0f, 10.0f, 10.0f }, 5.0f, 30.0f, { 42.0f, 25.0f } }, // its y 5 lands on 30
        { { 7.0f, 8.0f, 0.0f, 10.0f }, 0.0f, 0.0f, { 0.0f, 0.0f } },     // empty: left where it is
    };

    for (const auto& c : cases)
    {
        const auto icon = makeBox (c.icon, red);
        const auto image = makeRoundedButtonImage (100.0f, 40.0f, 4.0f, blue, blue, 0.0f, icon.get(), c.anchorY, c.targetY);
        ASSERT_EQ (image->getNumChildComponents(), 2);
        auto* placed = dynamic_cast<juce::Drawable*> (image->getChildComponent (1));
        ASSERT_NE (placed, nullptr);
        const auto t = placed->getTransform();
        EXPECT_TRUE (t.isOnlyTranslation()) << c.icon.toString();
        EXPECT_EQ (juce::Point<float> (t.getTranslationX(), t.getTranslationY()), c.expectedShift) << c.icon.toString();
    }
}

TEST (SvgButtonHelpers, DrawableHeightRoundsHalvesToEven)
{
    struct Case
    {
        float height, yScale;
        int expected;
    };

    const Case cases[] = { { 20.5f, 1.0f, 20 }, { 21.5f, 1.0f, 22 }, { 10.25f, 2.0f, 20 }, { 10.4f, 1.0f, 10 } };

    for (const auto& c : cases)
    {
        auto box = makeBox ({ 0.0f, 3.0f, 10.0f, c.height }, red);
        box->setTransform (juce::AffineTransform::scale (1.0f, c.yScale));
        EXPECT_EQ (getDrawableHeight (*box), c.expected) << c.height << " x " << c.yScale;
    }
}

//==============================================================================
// These run in a real window under Xvfb: whether the mouse still rests on the button after
// a click is asked of the X server's pointer, which a headless test cannot place.
class SvgButtonOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SyntheticInput::parkPointer();
        window.setBounds (200, 200, 200, 100);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return window.isShowing(); }, 10000));
        SyntheticInput::handleSentXEvents();
    }

    void TearDown() override
    {
        window.removeFromDesktop();
    }

    SvgButton& addButton (std::function<void()> onClick)
    {
        button = makeButton (*makeBox ({ 0.0f, 0.0f, 80.0f, 40.0f }, red), 0.0f, 20.0f, 20.0f, {},
                             juce::Colours::white, std::move (onClick));
        button->setOnMouseEnter ([this] { ++hoverCalls; });
        window.addAndMakeVisible (*button);
        return *button;
    }

    // Puts the X pointer over the button's centre and tells the window the mouse moved
    // there (the X server's own motion event may come late while the window is new).
    void restMouseOnButton()
    {
        juce::Desktop::setMousePosition (button->getScreenBounds().getCentre());
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            button->getBounds().getCentre().toFloat(), juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, 0.0f,
                                            juce::Time::currentTimeMillis());
        ASSERT_TRUE (runMessageLoopUntil ([this] { return button->isMouseOver (true) && hoverCalls > 0; }, 10000));
        hoverCalls = 0;
    }

    void pressAndRelease()
    {
        auto* peer = window.getPeer();
        const auto at = button->getBounds().getCentre().toFloat();
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, now + 50);
    }

    juce::Component window;
    std::unique_ptr<SvgButton> button;
    int hoverCalls = 0;
};

TEST_F (SvgButtonOnScreen, HoverCallbackRunsAgainAfterAClickOnlyWhileTheMouseStaysOver)
{
    struct Case
    {
        bool moveMouseOffDuringClick;
        int expectedHoverCalls;
    };

    for (const auto c : { Case { false, 1 }, Case { true, 0 } })
    {
        int clicks = 0;
        int hoverCallsAtClick = -1;
        addButton ([&]
        {
            ++clicks;
            hoverCallsAtClick = hoverCalls;
            if (c.moveMouseOffDuringClick)
                juce::Desktop::setMousePosition ({ 10, 10 });
        });
        restMouseOnButton();

        pressAndRelease();

        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (hoverCallsAtClick, 0) << "the hover callback runs after the click callback";
        EXPECT_EQ (hoverCalls, c.expectedHoverCalls) << "mouse moved off " << c.moveMouseOffDuringClick;

        window.removeChildComponent (button.get());
        button.reset();
        juce::Desktop::setMousePosition ({ 10, 10 });
        SyntheticInput::handleSentXEvents();
    }
}

TEST_F (SvgButtonOnScreen, AClickThatDeletesTheButtonCallsNothingAfterwards)
{
    int clicks = 0;
    addButton ([&]
    {
        ++clicks;
        button.reset();
    });
    restMouseOnButton();

    pressAndRelease();

    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (hoverCalls, 0);
}
