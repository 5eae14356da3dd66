#pragma once

// The editor sections' polls: each section's 16 ms timer runs only while the editor's
// window is on the screen. A host may hide the window without closing the editor (Ardour
// unmaps its plug-in window when the user closes it); the polls stop then, and when the
// window shows again they start at once, each with one poll right away so what shows is
// up to date. Sections hand their timer to add() instead of starting it, and take it back
// with remove() before they go.
//
// Message thread only.

#include <juce_events/juce_events.h>

#include <vector>

class SectionTimers
{
public:
    SectionTimers() = default;
    ~SectionTimers();

    // Runs the timer at this interval whenever the window is shown (from now on, when it is).
    void add (juce::Timer& timer, int intervalMs);
    // Stops the timer and forgets it.
    void remove (juce::Timer& timer);

    // Stops every timer, or starts every timer and polls once.
    void setShown (bool shouldBeShown);
    bool isShown() const noexcept { return shown; }

private:
    struct Entry
    {
        juce::Timer* timer;
        int intervalMs;
    };

    std::vector<Entry> entries;
    bool shown = true;

    SectionTimers (const SectionTimers&) = delete;
    SectionTimers& operator= (const SectionTimers&) = delete;
};
