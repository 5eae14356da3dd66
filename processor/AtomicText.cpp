#include "processor/AtomicText.h"

AtomicText::AtomicText()
    : AtomicText (juce::String())
{
}

AtomicText::AtomicText (const juce::String& initial)
    : text (std::make_shared<const juce::String> (initial))
{
}

juce::String AtomicText::get() const
{
    // The loaded pointer keeps the text alive while it is copied, even if a writer
    // replaces it at that moment.
    const auto current = std::atomic_load (&text);
    return current != nullptr ? *current : juce::String();
}

void AtomicText::set (const juce::String& newText)
{
    std::atomic_store (&text, std::make_shared<const juce::String> (newText));
}

juce::String AtomicText::exchange (const juce::String& newText)
{
    const auto previous = std::atomic_exchange (&text, std::make_shared<const juce::String> (newText));
    return previous != nullptr ? *previous : juce::String();
}
