#pragma once

// Hands the curve from the message thread (editor drags, undo, state restore) to the
// audio thread without locks, waiting or allocation. Five slots of eight floats: the
// writer fills a free slot and then marks it the newest; the reader announces the slot
// it is about to copy, and the writer never fills the announced slot nor the newest one.
//
// publish: one writer thread (the message thread). read: one reader thread (the audio
// thread).
//
// Why the reader checks again after announcing: between looking up the newest slot and
// announcing it, the reader may be pre-empted while the writer publishes five times and
// comes round to that slot again. The writer could not know the slot was about to be
// read, so the reader only copies a slot that was still the newest after its
// announcement became visible; from then on the writer leaves the slot alone.

#include "processor/Model.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class CurveExchange
{
public:
    static constexpr int numSlots = 5;
    static constexpr int valuesPerCurve = 8;

    // start x, start y, control 1 x, control 1 y, control 2 x, control 2 y, end x, end y
    using Values = std::array<float, valuesPerCurve>;

    static constexpr Values defaultValues { 0.0f, 0.0f, 33.0f, 20.0f, 66.0f, 80.0f, 100.0f, 100.0f };

    CurveExchange() noexcept;

    // Message thread.
    void publish (const Values& values) noexcept;
    void publish (const Model::Curve& curve) noexcept;

    // Audio thread: the newest complete curve.
    Values read() noexcept { return read (NoPause {}); }

    // The same, with hooks at the two points where a pre-empted reader is most exposed,
    // so tests can make the writer run exactly there.
    template <typename Pause>
    Values read (Pause&& pause) noexcept
    {
        int slot = latestIndex.load();
        pause.afterChoosingSlot();

        // Nothing published since the last read: the newest slot is the one this reader
        // announced then, which the writer has left alone ever since. Announcing it again
        // would cost a locked exchange on every audio block for nothing.
        const bool alreadyAnnounced = slot == readerIndex.load (std::memory_order_relaxed)
                                   && latestIndex.load() == slot;

        while (! alreadyAnnounced)
        {
            readerIndex.exchange (slot);
            const int newest = latestIndex.load();
            if (newest == slot)
                break;
            slot = newest;
        }

        readSlot = slots[(size_t) slot].data();

        Values copy;
        for (int i = 0; i < valuesPerCurve; ++i)
        {
            if (i == valuesPerCurve / 2)
                pause.whileCopying();
            copy[(size_t) i] = readSlot[i];
        }
        return copy;
    }

    static Values toValues (const Model::Curve& curve) noexcept;
    static void assign (Model::Curve& curve, const Values& values) noexcept;

    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readerIndex { -1 };
    std::atomic<int> latestIndex { 0 };
    std::array<Values, numSlots> slots;
    const float* readSlot = nullptr;

private:
    struct NoPause
    {
        void afterChoosingSlot() noexcept {}
        void whileCopying() noexcept {}
    };

    JUCE_DECLARE_NON_COPYABLE (CurveExchange)
};
