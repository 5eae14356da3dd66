#pragma once

// Stands in for the system's name lookups in a test program. getaddrinfo is defined in
// NameLookups.cpp, and a symbol defined in the executable is found before libc's, so curl's
// resolver thread calls it too (the executable exports it, see tests/CMakeLists.txt).
//
// Every name asked is recorded. Names under ".test" and ".invalid" never reach the real
// resolver: slowHost answers 127.0.0.1 only after a stall (until released, or after
// stallMs), every other such name is unknown. All other names go to the real resolver.
// Any thread.

#include <juce_core/juce_core.h>

namespace NameLookups
{
    // ".test" is reserved (RFC 6761): no real resolver ever answers it.
    constexpr const char* slowHost = "slow-lookup.ostrel.test";
    constexpr int stallMs = 6000;

    juce::StringArray namesAsked();
    void clear();

    // Lookups of slowHost waiting right now.
    int stalledNow();

    // Lets every waiting lookup of slowHost answer now (and later ones at once, until clear).
    void releaseStalled();
}
