#pragma once

// A processor with its editor, as a host has them while the editor window is open, each
// test in its own home folder (settings file, presets, desktop); and synthetic mouse
// gestures delivered straight to real components (the handlers a window would call), so a
// test can drag a handle or click without a window.

#include "editor/PluginProcessorEditor.h"
#include "processor/PluginProcessor.h"

#include "support/MessageLoop.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// A mouse event for target at a position given in target's own coordinates.
inline juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position,
                                        juce::Point<float> downPosition, bool dragged,
                                        juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1, dragged);
}

// One pointer gesture on a child component, with positions given in its parent's
// coordinates, as a window would deliver it: press, any number of moves, release.
class PointerGesture
{
public:
    PointerGesture (juce::Component& target, juce::Point<float> pressInParent)
        : child (target), press (pressInParent), last (pressInParent)
    {
        const auto p = inChild (press);
        child.mouseDown (makeMouseEvent (child, p, p, false));
    }

    void moveTo (juce::Point<float> inParent)
    {
        // The child moves between steps, so every event is relative to where it is now.
        child.mouseDrag (makeMouseEvent (child, inChild (inParent), inChild (press), true));
        last = inParent;
        moved = true;
    }

    void release()
    {
        child.mouseUp (makeMouseEvent (child, inChild (last), inChild (press), moved, juce::ModifierKeys()));
    }

private:
    juce::Point<float> inChild (juce::Point<float> p) const { return p - child.getPosition().toFloat(); }

    juce::Component& child;
    juce::Point<float> press, last;
    bool moved = false;
};

inline void dragChild (juce::Component& child, juce::Point<float> pressInParent,
                       std::initializer_list<juce::Point<float>> pathInParent)
{
    PointerGesture gesture (child, pressInParent);
    for (auto p : pathInParent)
        gesture.moveTo (p);
    gesture.release();
}

inline void clickChild (juce::Component& child)
{
    const auto centre = child.getLocalBounds().getCentre().toFloat();
    child.mouseDown (makeMouseEvent (child, centre, centre, false));
    child.mouseUp (makeMouseEvent (child, centre, centre, false, juce::ModifierKeys()));
}

// Counts the host notifications the processor sends.
class HostNotificationCounter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    int nonParameterStateChanges = 0;
};

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<PluginProcessor>();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        editor.reset();
        if (processor != nullptr)
            processor->removeListener (&host);
        processor.reset();
    }

    PluginProcessorEditor& openEditor()
    {
        editor = std::make_unique<PluginProcessorEditor> (*processor);
        return *editor;
    }

    // Lets the sections' 16 ms timers see the processor's values.
    static void runTimers (int ms = 60)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
        runMessageLoopUntil ([until] { return juce::Time::getMillisecondCounterHiRes() >= until; }, ms + 1000);
    }

    // Lets the processor's start-up second pass without waiting for it.
    void endStartupSplash()
    {
        processor->startupSplashPending.exchange (false);
    }

    ScopedTestHome home;
    HostNotificationCounter host;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginProcessorEditor> editor;
};
