#include "processor/AtomicText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (AtomicText, ExchangeReturnsTheTextItReplaced)
{
    AtomicText text ("Default Preset");
    EXPECT_EQ (text.exchange ("Other"), "Default Preset");
    EXPECT_EQ (text.get(), "Other");
}

// A poller on another thread sees one of the written texts whole, never a mixture or a
// freed one, while the writer keeps replacing it.
TEST (AtomicText, PollerAlwaysSeesAWholeText)
{
    AtomicText text (juce::String::repeatedString ("a", 64));
    std::atomic<bool> stop { false };

    std::thread writer ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            text.set (juce::String::repeatedString ((i & 1) != 0 ? "b" : "a", 64 + (i % 7)));
    });

    int bad = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const auto seen = text.get();
        const bool whole = seen.length() >= 64 && seen.length() < 71
                        && (seen.containsOnly ("a") || seen.containsOnly ("b"));
        bad += whole ? 0 : 1;
    }

    stop = true;
    writer.join();
    EXPECT_EQ (bad, 0);
}
