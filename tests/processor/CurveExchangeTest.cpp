#include "processor/CurveExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
    // Eight values tied to one counter, so a curve mixed from two publications shows. The
    // counter is split in two 12-bit halves (even and odd values) so every value stays an
    // exactly representable float for billions of publications.
    CurveExchange::Values curveFor (int counter)
    {
        const int high = counter >> 12, low = counter & 4095;
        CurveExchange::Values v {};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) (((i % 2) == 0 ? high : low) * 8 + (int) i);
        return v;
    }

    // The counter a consistent curve came from, or -1 for a torn one.
    int counterOf (const CurveExchange::Values& v)
    {
        const int counter = (((int) v[0] / 8) << 12) | ((int) v[1] / 8);
        return v == curveFor (counter) ? counter : -1;
    }

    struct HookedPause
    {
        std::function<void()> onChoose, onCopy;
        void afterChoosingSlot() { if (onChoose) onChoose(); }
        void whileCopying() { if (onCopy) onCopy(); }
    };
}

TEST (CurveExchange, StartsWithTheDefaultCurveInEverySlot)
{
    CurveExchange exchange;
    EXPECT_EQ (exchange.read(), CurveExchange::defaultValues);
    for (const auto& slot : exchange.slots)
        EXPECT_EQ (slot, CurveExchange::defaultValues);
}

TEST (CurveExchange, CurvePublishedTwiceBetweenTwoReadsYieldsTheNewest)
{
    CurveExchange exchange;
    exchange.publish (curveFor (1));
    EXPECT_EQ (exchange.read(), curveFor (1));

    exchange.publish (curveFor (2));
    exchange.publish (curveFor (3));
    EXPECT_EQ (exchange.read(), curveFor (3));
    EXPECT_EQ (exchange.read(), curveFor (3));
}

TEST (CurveExchange, ModelCurveRoundTripsInFieldOrder)
{
    Model::Curve curve;
    curve.startPointX = 1;  curve.startPointY = 2;
    curve.control1X = 3;    curve.control1Y = 4;
    curve.control2X = 5;    curve.control2Y = 6;
    curve.endPointX = 7;    curve.endPointY = 8;

    CurveExchange exchange;
    exchange.publish (curve);
    const auto values = exchange.read();
    EXPECT_EQ (values, (CurveExchange::Values { 1, 2, 3, 4, 5, 6, 7, 8 }));

    Model::Curve back;
    CurveExchange::assign (back, values);
    EXPECT_TRUE (back == curve);
}

// The reader looked up the newest slot and was pre-empted before announcing it; the
// writer meanwhile published so often that it came round to that very slot and was in
// the middle of filling it when the reader went on.
TEST (CurveExchange, ReaderPreemptedBeforeAnnouncingNeverCopiesASlotBeingFilled)
{
    CurveExchange exchange;
    exchange.publish (curveFor (1));
    (void) exchange.read();           // announces the slot of curve 1
    exchange.publish (curveFor (2));  // the newest is now another slot

    const int chosen = exchange.latestIndex.load();
    int published = 2;

    HookedPause pause;
    pause.onChoose = [&]
    {
        // Lap the reader until the writer's next slot is the one it chose, then leave that
        // slot half-written, as a writer interrupted mid-copy would.
        for (int guard = 0; exchange.writeIndex.load() != chosen && guard < 100; ++guard)
            exchange.publish (curveFor (++published));
        ASSERT_EQ (exchange.writeIndex.load(), chosen);

        auto& slot = exchange.slots[(size_t) chosen];
        const auto next = curveFor (++published);
        for (size_t i = 0; i < 4; ++i)
            slot[i] = next[i];
    };

    const auto copy = exchange.read (pause);
    EXPECT_NE (counterOf (copy), -1) << "torn curve";
    EXPECT_EQ (counterOf (copy), published - 1) << "not the newest complete curve";
}

// The reader announced its slot and is halfway through copying it when the writer
// publishes many times: the writer must leave the announced slot alone.
TEST (CurveExchange, WriterLeavesTheSlotBeingCopiedAlone)
{
    CurveExchange exchange;
    exchange.publish (curveFor (5));

    HookedPause pause;
    pause.onCopy = [&]
    {
        for (int i = 0; i < 20; ++i)
            exchange.publish (curveFor (100 + i));
    };

    EXPECT_EQ (exchange.read (pause), curveFor (5));
    EXPECT_EQ (exchange.read(), curveFor (119));
}

TEST (CurveExchange, WriterNeverFillsTheAnnouncedOrNewestSlot)
{
    CurveExchange exchange;
    for (int i = 1; i < 50; ++i)
    {
        (void) exchange.read();
        const int announced = exchange.readerIndex.load();
        const int newest = exchange.latestIndex.load();
        const auto announcedBefore = exchange.slots[(size_t) announced];
        const auto newestBefore = exchange.slots[(size_t) newest];

        exchange.publish (curveFor (i));

        EXPECT_EQ (exchange.slots[(size_t) announced], announcedBefore);
        EXPECT_EQ (exchange.slots[(size_t) newest], newestBefore);
    }
}

// A writer publishing as fast as it can against a reader reading as fast as it can: every
// curve read must be whole, and curves never go back in time.
TEST (CurveExchange, ConcurrentReaderOnlySeesCompleteCurvesInOrder)
{
    CurveExchange exchange;
    exchange.publish (curveFor (0));

    std::atomic<bool> stop { false };
    std::atomic<int> lastPublished { 0 };

    std::thread writer ([&]
    {
        for (int counter = 1; ! stop.load (std::memory_order_relaxed); ++counter)
        {
            exchange.publish (curveFor (counter));
            lastPublished.store (counter, std::memory_order_relaxed);
            if ((counter & 1023) == 0)
                std::this_thread::yield();
        }
    });

    long reads = 0, torn = 0, backwards = 0, changes = 0;
    int previous = 0;
    // At least 1.5 s, and on a crowded machine (one core shared with other tests) longer,
    // until the threads have overlapped often enough; never more than 20 s.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return (elapsed >= std::chrono::milliseconds (1500) && changes > 100) || elapsed >= std::chrono::seconds (20);
    };

    while (! enough())
    {
        for (int i = 0; i < 1000; ++i)
        {
            const int counter = counterOf (exchange.read());
            ++reads;
            if (counter < 0)
                ++torn;
            else if (counter < previous)
                ++backwards;
            else
            {
                changes += counter != previous ? 1 : 0;
                previous = counter;
            }
        }
    }

    stop = true;
    writer.join();

    EXPECT_EQ (torn, 0) << "of " << reads << " reads";
    EXPECT_EQ (backwards, 0);
    // The two threads must really have overlapped for the run to prove anything.
    EXPECT_GT (changes, 100) << reads << " reads, " << lastPublished.load() << " publications";
    RecordProperty ("reads", (int) juce::jmin<long> (reads, 2000000000L));
    RecordProperty ("publications", lastPublished.load());
    RecordProperty ("newerCurvesSeen", (int) changes);
}
