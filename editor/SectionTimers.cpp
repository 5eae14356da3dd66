#include "editor/SectionTimers.h"

#include <algorithm>

SectionTimers::SectionTimers()
    : ticker ([this] { tick(); })
{
}

SectionTimers::~SectionTimers()
{
    watchMouseIn (nullptr);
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

SectionTimers::Entry* SectionTimers::find (const juce::Timer* section)
{
    const auto entry = std::find_if (entries.begin(), entries.end(), [section] (const Entry& e) { return e.section == section; });
    return entry != entries.end() ? &*entry : nullptr;
}

void SectionTimers::watchMouseIn (juce::Component* editor)
{
    if (auto* previous = watchedEditor.getComponent())
        previous->removeMouseListener (this);

    watchedEditor = editor;

    if (editor != nullptr)
        editor->addMouseListener (this, true);
}

void SectionTimers::keepFullRate()
{
    fullRateLeftMs = restAfterMs;

    if (resting)
    {
        resting = false;
        updateTicker();
    }
}

// One tick at the shortest interval of the sections that poll now, or at the resting
// interval while the editor rests; none when no section polls.
void SectionTimers::updateTicker()
{
    int shortest = 0;
    for (const auto& e : entries)
        if (e.polls (shown) && (shortest == 0 || e.intervalMs < shortest))
            shortest = e.intervalMs;

    const int interval = shortest > 0 && resting ? juce::jmax (shortest, restingIntervalMs) : shortest;

    if (interval == 0)
        ticker.stop();
    else if (ticker.getInterval() != interval)
        ticker.start (interval);
}

void SectionTimers::tick()
{
    const auto elapsed = ticker.getInterval();

    if (! resting)
        fullRateLeftMs -= elapsed;

    // Walks a copy and skips a section that an earlier poll took back.
    const auto current = entries;
    for (const auto& e : current)
    {
        auto* entry = find (e.section);
        if (entry == nullptr || ! entry->polls (shown))
            continue;

        entry->dueInMs -= elapsed;
        if (entry->dueInMs > 0)
            continue;

        entry->dueInMs = entry->intervalMs;
        e.section->timerCallback();
    }

    // An open menu or dialog acts on the editor without a mouse event in it (the pop-ups are
    // windows of their own), and its result shows through a poll.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
        keepFullRate();

    if (! resting && fullRateLeftMs <= 0)
    {
        resting = true;
        updateTicker();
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

    // Shown again is when the musician looks at it: full rate.
    if (shown)
    {
        resting = false;
        fullRateLeftMs = restAfterMs;
    }

    updateTicker();

    if (! shown)
        return;

    // Shown again: every poll at once, so what shows is up to date.
    const auto current = entries;
    for (const auto& e : current)
    {
        auto* entry = find (e.section);
        if (entry == nullptr)
            continue;

        entry->dueInMs = entry->intervalMs;
        e.section->timerCallback();
    }
}
