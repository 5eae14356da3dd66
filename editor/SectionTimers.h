#pragma once

// The editor sections' polls. Each section's 16 ms poll is its juce::Timer callback, but the
// section does not start that timer: it hands it here, and one ticker of the editor's runs
// every section's poll in the same tick, so an open editor wakes its host once per period,
// not once per section (on Linux once per period in all: see IntervalTicker).
//
// An editor at rest shows nothing new, and most of what a tick costs its host is the
// wake-up itself. So the polls run at their own rate only while something may be changing:
// for a second after a poll saw a change, after a mouse event anywhere in the editor, after
// a key reached it, and for as long as a poll says that something moves (a run playing) or a
// menu or dialog is open. After a second with none of these the editor rests: the ticker
// runs every restingIntervalMs, and the first change a poll sees then (host automation, a
// run starting) brings the full rate back at that tick. Input brings it back at once, before
// its own effects are due to show.
//
// The polls run only while the editor's window is on the screen: a host may hide the window
// without closing the editor (Ardour unmaps its plug-in window when the user closes it); the
// polls stop then, and when the window shows again they run at once and go on from there. A
// section may ask to go on polling while hidden for as long as a condition holds (the dialog
// layer, while one of its dialogs, which are windows of their own, is open). Sections hand
// their timer to add() in their constructor and take it back with remove() before they go.
//
// Message thread only.

#include "platform/IntervalTicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class SectionTimers : private juce::MouseListener
{
public:
    // How long the polls keep their own rate after the last change or input, and how often
    // they run once that has passed.
    static constexpr int restAfterMs = 1000;
    static constexpr int restingIntervalMs = 100;

    SectionTimers();
    ~SectionTimers() override;

    // Runs the section's poll (its timerCallback) every intervalMs while the window shows,
    // and while it is hidden as long as pollsWhileHidden (when given) returns true.
    void add (juce::Timer& section, int intervalMs, std::function<bool()> pollsWhileHidden = {});
    // Forgets the section; its poll does not run again.
    void remove (juce::Timer& section);

    // Every mouse event in this component (the editor) or any of its children keeps the
    // polls at their own rate. The component must outlive these timers or be watched no more
    // (watch another, or nothing) before it goes.
    void watchMouseIn (juce::Component* editor);

    // Something the editor shows changed, or may change any moment: the polls run at their
    // own rate from now on, for at least another restAfterMs. A poll calls it when it saw a
    // change, and at every tick while something it shows moves.
    void keepFullRate();

    // Stops every poll, or runs every poll at once and goes on polling.
    void setShown (bool shouldBeShown);
    bool isShown() const noexcept { return shown; }

    bool isResting() const noexcept { return resting; }
    // The ticker's period now; 0 while no poll runs.
    int getTickInterval() const noexcept { return ticker.getInterval(); }

    // One tick: every poll that is due. The ticker calls it; public so that tests can tick
    // on a clock of their own.
    void tick();

private:
    struct Entry
    {
        juce::Timer* section;
        int intervalMs;
        int dueInMs;
        std::function<bool()> pollsWhileHidden;

        bool polls (bool shown) const { return shown || (pollsWhileHidden != nullptr && pollsWhileHidden()); }
    };

    void updateTicker();
    // The section's entry; null once it has been taken back.
    Entry* find (const juce::Timer* section);

    void mouseMove (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseEnter (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseExit (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseDown (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseDrag (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseUp (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseDoubleClick (const juce::MouseEvent&) override { keepFullRate(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { keepFullRate(); }
    void mouseMagnify (const juce::MouseEvent&, float) override { keepFullRate(); }

    IntervalTicker ticker;
    std::vector<Entry> entries;
    juce::Component::SafePointer<juce::Component> watchedEditor;
    bool shown = true;
    bool resting = false;
    // What is left of the second at full rate since the last change or input.
    int fullRateLeftMs = restAfterMs;

    SectionTimers (const SectionTimers&) = delete;
    SectionTimers& operator= (const SectionTimers&) = delete;
};
