#include "editor/SectionTimers.h"

#include <algorithm>

SectionTimers::~SectionTimers()
{
    // Every section takes its timer back before it goes.
    jassert (entries.empty());
}

void SectionTimers::add (juce::Timer& timer, int intervalMs)
{
    entries.push_back ({ &timer, intervalMs });
    if (shown)
        timer.startTimer (intervalMs);
}

void SectionTimers::remove (juce::Timer& timer)
{
    timer.stopTimer();
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&timer] (const Entry& e) { return e.timer == &timer; }),
                   entries.end());
}

void SectionTimers::setShown (bool shouldBeShown)
{
    if (shown == shouldBeShown)
        return;

    shown = shouldBeShown;

    if (! shown)
    {
        for (const auto& e : entries)
            e.timer->stopTimer();
        return;
    }

    // Walks a copy and skips a timer that an earlier poll took back.
    const auto current = entries;
    for (const auto& e : current)
    {
        const auto stillThere = std::any_of (entries.begin(), entries.end(),
                                             [&e] (const Entry& other) { return other.timer == e.timer; });
        if (! stillThere)
            continue;

        e.timer->startTimer (e.intervalMs);
        e.timer->timerCallback();
    }
}
