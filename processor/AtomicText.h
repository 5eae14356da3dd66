#pragma once

// A text that one thread replaces as a whole while others poll it (the preset name, and
// any other text the editor reads by polling). Readers always see a complete text, the
// old one or the new one, never a half-written one.
//
// set/exchange: message thread. get: any thread except the audio thread (the shared
// pointer's atomic load may briefly take a library-internal lock, and copying the text
// touches its reference count).

#include <juce_core/juce_core.h>

#include <memory>

class AtomicText
{
public:
    AtomicText();
    explicit AtomicText (const juce::String& initial);

    juce::String get() const;
    void set (const juce::String& newText);
    juce::String exchange (const juce::String& newText);

private:
    std::shared_ptr<const juce::String> text;

    JUCE_DECLARE_NON_COPYABLE (AtomicText)
};
