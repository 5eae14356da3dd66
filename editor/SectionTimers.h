#pragma once

// The editor sections' polls. Each section's 16 ms poll is its juce::Timer callback, but the
// section does not start that timer: it hands it here, and one ticker of the editor's runs
// every section's poll in the same tick, so an open editor wakes its host once per period,
// not once per section (on Linux once per period in all: see IntervalTicker). The polls run
// only while the editor's window is on the screen: a host may hide the window without
// closing the editor (Ardour unmaps its plug-in window when the user closes it); the polls
// stop then, and when the window shows again they run at once and go on from there. A
// section may ask to go on polling while hidden for as long as a condition holds (the dialog
// layer, while one of its dialogs, which are windows of their own, is open). Sections hand
// their timer to add() in their constructor and take it back with remove() before they go.
//
// Message thread only.

#include "platform/IntervalTicker.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

class SectionTimers
{
public:
    SectionTimers();
    ~SectionTimers();

    // Runs the section's poll (its timerCallback) every intervalMs while the window shows,
    // and while it is hidden as long as pollsWhileHidden (when given) returns true.
    void add (juce::Timer& section, int intervalMs, std::function<bool()> pollsWhileHidden = {});
    // Forgets the section; its poll does not run again.
    void remove (juce::Timer& section);

    // Stops every poll, or runs every poll at once and goes on polling.
    void setShown (bool shouldBeShown);
    bool isShown() const noexcept { return shown; }

private:
    struct Entry
    {
        juce::Timer* section;
        int intervalMs;
        int dueInMs;
        std::function<bool()> pollsWhileHidden;

        bool polls (bool shown) const { return shown || (pollsWhileHidden != nullptr && pollsWhileHidden()); }
    };

    void tick();
    void updateTicker();
    bool isRegistered (const juce::Timer* section) const;

    IntervalTicker ticker;
    std::vector<Entry> entries;
    bool shown = true;

    SectionTimers (const SectionTimers&) = delete;
    SectionTimers& operator= (const SectionTimers&) = delete;
};
