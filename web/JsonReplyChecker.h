#pragma once

// Decides whether a reply of the web service may be handed to juce::JSON::parse. JUCE's
// parser recurses once per nesting level without a limit, reads more than JSON (single-
// quoted strings, any character after a minus sign as a digit) and adds up number digits
// in signed integers that overflow; a check that follows only part of that grammar lets a
// 64 KiB reply through that overflows the stack. So the check does not imitate JUCE: it
// accepts only strict JSON (RFC 8259), read without recursion, within a nesting limit and
// with numbers that JUCE reads without overflow. On such text JUCE's parser reads exactly
// the standard grammar, so its values (and their text, as juce::var gives it) are what
// they always were. Pure function; any thread.

#include <juce_core/juce_core.h>

class JsonReplyChecker
{
public:
    // True when text is one strict JSON value (surrounding whitespace allowed) whose arrays
    // and objects nest at most maxDepth deep and whose numbers are within reach: an integer
    // part of at most 9223372036854775807 in magnitude (JUCE adds it up in an int64 even
    // when a fraction or exponent follows) and an exponent of at most nine digits after its
    // leading zeros (JUCE adds it up in an int).
    static bool isSafeToParse (const juce::String& text, int maxDepth);
};
