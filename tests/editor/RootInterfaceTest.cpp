#include "EditorTestSupport.h"

#include "editor/BackgroundSection.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"
#include "editor/SplashComponent.h"

TEST_F (EditorFixture, SplashFirstThenTheMainScreenOnceTheStartupSecondIsOver)
{
    processor->startupSplashPending.exchange (true);
    auto& root = *openEditor().pluginInterface;

    EXPECT_TRUE (root.splash->isVisible());
    EXPECT_FALSE (root.realtimeScreen->isVisible());

    endStartupSplash();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 1000));
    EXPECT_FALSE (root.splash->isVisible());
}

TEST_F (EditorFixture, EveryNewEditorShowsTheSplashForOneTickFirst)
{
    endStartupSplash();
    auto& root = *openEditor().pluginInterface;
    EXPECT_TRUE (root.splash->isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 1000));
}

TEST_F (EditorFixture, VisibleChildrenFollowTheTwoProcessorFlags)
{
    struct Case { bool splashPending, adActive, mainVisible, splashVisible; };
    const Case cases[] = {
        { false, false, true, false },
        { true, false, false, true },
        { false, true, false, true },
        { true, true, false, true },
    };

    auto& root = *openEditor().pluginInterface;
    for (const auto& c : cases)
    {
        processor->startupSplashPending.exchange (c.splashPending);
        processor->adOverlayActive.exchange (c.adActive);
        runMessageLoopUntil ([&] { return root.startupSplashShown == c.splashPending && root.adOverlayShown == c.adActive; }, 1000);
        EXPECT_EQ (root.realtimeScreen->isVisible(), c.mainVisible) << c.splashPending << c.adActive;
        EXPECT_EQ (root.splash->isVisible(), c.splashVisible) << c.splashPending << c.adActive;
    }
}

TEST_F (EditorFixture, SplashIsRenderedOnceAtThePixelScaleAndDroppedWhenHidden)
{
    processor->startupSplashPending.exchange (true);
    auto& splash = *openEditor().pluginInterface->splash;

    const auto first = splash.createComponentSnapshot (splash.getLocalBounds(), true, 1.5f);
    EXPECT_FLOAT_EQ (splash.getCachedScale(), 1.5f);
    EXPECT_EQ (splash.getCachedImage().getWidth(), 1113);
    const auto* pixels = juce::Image::BitmapData (splash.getCachedImage(), juce::Image::BitmapData::readOnly).data;

    splash.createComponentSnapshot (splash.getLocalBounds(), true, 1.5f);
    EXPECT_EQ (juce::Image::BitmapData (splash.getCachedImage(), juce::Image::BitmapData::readOnly).data, pixels);

    splash.createComponentSnapshot (splash.getLocalBounds(), true, 1.5004f);  // below the 0.001 threshold
    EXPECT_FLOAT_EQ (splash.getCachedScale(), 1.5f);

    splash.createComponentSnapshot (splash.getLocalBounds(), true, 1.0f);
    EXPECT_FLOAT_EQ (splash.getCachedScale(), 1.0f);
    EXPECT_EQ (splash.getCachedImage().getWidth(), 742);

    splash.setVisible (false);
    EXPECT_FALSE (splash.getCachedImage().isValid());
    EXPECT_EQ (splash.getCachedScale(), 0.0f);

    // The logo is drawn over white: the picture is not blank.
    int nonWhite = 0;
    for (int y = 0; y < first.getHeight(); y += 7)
        for (int x = 0; x < first.getWidth(); x += 7)
            nonWhite += first.getPixelAt (x, y) != juce::Colours::white ? 1 : 0;
    EXPECT_GT (nonWhite, 100);
}

TEST_F (EditorFixture, BackgroundArtworkSitsOnTheBottomEdgeWithTheSymbolCentred)
{
    auto& background = *openEditor().pluginInterface->realtimeScreen->background;
    ASSERT_EQ (background.getBounds(), juce::Rectangle<int> (0, 0, 742, 417));
    EXPECT_EQ (background.getBackgroundPosition(), juce::Point<int> (0, 30));
    EXPECT_EQ (background.getSymbolPosition(), juce::Point<int> (302, 117));
    // It covers itself with opaque black, so it says it is opaque: nothing behind it is drawn
    // and its cached image is copied, not blended, into the window.
    EXPECT_TRUE (background.isOpaque());
    EXPECT_NE (background.getCachedComponentImage(), nullptr);
}

namespace
{
    struct KeyCase
    {
        juce::KeyPress key;
        bool handled;
        int undoneSteps;  // +1 undo, -1 redo, 0 nothing
    };
}

TEST_F (EditorFixture, UndoAndRedoKeys)
{
    using juce::ModifierKeys;
    const auto ctrl = ModifierKeys::commandModifier;
    const KeyCase cases[] = {
        { juce::KeyPress ('z', ctrl, 0), true, 1 },
        { juce::KeyPress ('Z', ctrl, 0), true, 1 },
        { juce::KeyPress ('y', ctrl, 0), true, -1 },
        { juce::KeyPress ('z', ctrl | ModifierKeys::shiftModifier, 0), true, -1 },
        { juce::KeyPress ('z', ctrl | ModifierKeys::altModifier, 0), false, 0 },
        { juce::KeyPress ('z', 0, 0), false, 0 },
        { juce::KeyPress (juce::KeyPress::spaceKey, 0, 0), false, 0 },
        { juce::KeyPress (juce::KeyPress::spaceKey, ctrl, 0), false, 0 },
    };

    auto& e = openEditor();
    auto& screen = *e.pluginInterface->realtimeScreen;

    for (const auto& c : cases)
    {
        e.setFadeout (false);  // one step to undo
        if (c.undoneSteps < 0)
            e.undoManager.undo();  // and one to redo

        const auto counter = processor->stateCounter.load();
        const auto fadeBefore = processor->shouldFadeOut.load();
        EXPECT_EQ (screen.keyPressed (c.key, &screen), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (processor->stateCounter.load(), counter + (c.handled ? 1 : 0));

        const bool expectedFade = c.undoneSteps > 0 ? true : c.undoneSteps < 0 ? false : fadeBefore;
        EXPECT_EQ (processor->shouldFadeOut.load(), expectedFade) << c.key.getTextDescription();
        processor->shouldFadeOut.exchange (true);
    }
}

TEST_F (EditorFixture, UndoWithAnEmptyHistoryCountsButDoesNotTellTheHost)
{
    auto& e = openEditor();
    auto& screen = *e.pluginInterface->realtimeScreen;
    const auto counter = processor->stateCounter.load();
    const auto notifications = host.nonParameterStateChanges;

    EXPECT_TRUE (screen.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), &screen));
    EXPECT_EQ (processor->stateCounter.load(), counter + 1);
    EXPECT_EQ (host.nonParameterStateChanges, notifications);
}

TEST_F (EditorFixture, OnlyTheMainScreenTakesTheKeyboardFocus)
{
    // The main screen holds the focus for the undo and redo keys; a button, the curve or a
    // bar holding it would take Return and the host's other keys for itself.
    auto& e = openEditor();
    juce::StringArray takingFocus;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (c.getWantsKeyboardFocus())
            takingFocus.add (c.getComponentID().isNotEmpty() ? c.getComponentID() : c.getName());
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (e);

    EXPECT_EQ (takingFocus, juce::StringArray ("realtimeScreen"));
}

TEST_F (EditorFixture, UndoAndRedoDoNotReachBackAcrossAHostRestore)
{
    auto& e = openEditor();
    auto& screen = *e.pluginInterface->realtimeScreen;
    e.setFadeout (false);
    ASSERT_TRUE (e.undoManager.canUndo());

    // The host saves and restores (a project reopened in the same session): undoing the
    // change before it would switch fade-out back on.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto notifications = host.nonParameterStateChanges;

    for (const auto& key : { juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0),
                             juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0) })
    {
        EXPECT_TRUE (screen.keyPressed (key, &screen));
        EXPECT_FALSE (processor->shouldFadeOut.load()) << key.getTextDescription();
    }
    EXPECT_EQ (host.nonParameterStateChanges, notifications);
    EXPECT_FALSE (e.undoManager.canUndo());

    // New steps after the restore are undone as usual.
    e.setFadeout (true);
    EXPECT_TRUE (screen.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), &screen));
    EXPECT_FALSE (processor->shouldFadeOut.load());
}
