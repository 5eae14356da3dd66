#include "editor/SectionTimers.h"

#include <algorithm>

SectionTimers::SectionTimers()
    : ticker ([this] { tick(); })
{
}

SectionTimers::~SectionTimers()
{
    ticker.stop();
    // Every section takes its poll back before it goes.
    jassert (entries.empty());
}

void SectionTimers::add (juce::Timer& section, int intervalMs, std::function<bool()> pollsWhileHidden)
{
    entries.push_back ({ &section, intervalMs, intervalMs, std::move (pollsWhileHidden) });
    updateTicker();
}

void SectionTimers::remove (juce::Timer& section)
{
    section.stopTimer();
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&section] (const Entry& e) { return e.section == &section; }),
                   entries.end());
    updateTicker();
}

bool SectionTimers::isRegistered (const juce::Timer* section) const
{
    return std::any_of (entries.begin(), entries.end(), [section] (const Entry& e) { return e.section == section; });
}

// One tick at the shortest interval of the sections that poll now; none when none does.
void SectionTimers::updateTicker()
{
    int shortest = 0;
    for (const auto& e : entries)
        if (e.polls (shown) && (shortest == 0 || e.intervalMs < shortest))
            shortest = e.intervalMs;

    if (shortest == 0)
        ticker.stop();
    else if (ticker.getInterval() != shortest)
        ticker.start (shortest);
}

void SectionTimers::tick()
{
    const auto elapsed = ticker.getInterval();

    // Walks a copy and skips a section that an earlier poll took back.
    const auto current = entries;
    for (const auto& e : current)
    {
        if (! isRegistered (e.section))
            continue;

        auto entry = std::find_if (entries.begin(), entries.end(), [&e] (const Entry& other) { return other.section == e.section; });
        if (! entry->polls (shown))
            continue;

        entry->dueInMs -= elapsed;
        if (entry->dueInMs > 0)
            continue;

        entry->dueInMs = entry->intervalMs;
        e.section->timerCallback();
    }

    // While hidden, the last section that needed its polls may no longer need them.
    if (! shown)
        updateTicker();
}

void SectionTimers::setShown (bool shouldBeShown)
{
    if (shown == shouldBeShown)
        return;

    shown = shouldBeShown;
    updateTicker();

    if (! shown)
        return;

    // Shown again: every poll at once, so what shows is up to date.
    const auto current = entries;
    for (const auto& e : current)
    {
        if (! isRegistered (e.section))
            continue;

        for (auto& entry : entries)
            if (entry.section == e.section)
                entry.dueInMs = entry.intervalMs;

        e.section->timerCallback();
    }
}
