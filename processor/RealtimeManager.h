#pragma once

// Carries the processor's values to the engines. Once per audio block (and inside
// prepareToPlay) syncFromProcessor reads the processor's atomics, its two host parameters
// and the newest curve, compares them with the copy it took last time and turns every
// difference into a call on the engine host: prepare on a new format, curve, fade option
// and direction, engage or release on an edge of "Spin Down", fade to the live input when
// the transport stops, restart when it starts. It writes the run's progress back for the
// editor. Its first synchronisation builds the engine host.
//
// Threads: constructed and destroyed on the message thread. syncFromProcessor and the
// engine host belong to the audio side (the audio thread, or whichever thread the host
// calls prepareToPlay on; hosts never run the two at once). The queue drainer runs on the
// message thread. No locks anywhere: the snapshot members are atomics so the diagnostics
// report may read them from the message thread.

#include "engines/SpindownEngineHost.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

class PluginProcessor;

class RealtimeManager
{
public:
    // Work handed from the audio side to the message thread: a single-producer,
    // single-consumer ring whose items live inline in their slots, so posting never
    // allocates. One slot always stays free to tell a full ring from an empty one, so at
    // most numSlots - 1 items are pending at a time.
    class MessageThreadQueue
    {
    public:
        static constexpr int numSlots = 128;
        static constexpr std::size_t storageBytes = 128;

        struct Slot
        {
            alignas (std::max_align_t) unsigned char storage[storageBytes];
            void (*invoke) (void*) = nullptr;
            void (*destroy) (void*) = nullptr;
        };

        MessageThreadQueue() = default;
        ~MessageThreadQueue() { discard(); }

        // Producer side (audio thread): false when the ring is full; the work is dropped.
        template <typename Callable>
        bool post (Callable&& work) noexcept
        {
            using Work = std::decay_t<Callable>;
            static_assert (sizeof (Work) <= storageBytes, "work too large for a queue slot");
            static_assert (alignof (Work) <= alignof (std::max_align_t), "work over-aligned for a queue slot");
            static_assert (std::is_nothrow_constructible_v<Work, Callable&&>, "constructing the work must not throw");

            const int write = writeIndex.load();
            const int next = (write + 1) % numSlots;
            if (next == readIndex.load())
                return false;

            auto& slot = slots[(std::size_t) write];
            new (slot.storage) Work (std::forward<Callable> (work));
            slot.invoke = [] (void* p) { (*static_cast<Work*> (p))(); };
            slot.destroy = std::is_trivially_destructible_v<Work> ? nullptr
                                                                  : +[] (void* p) { static_cast<Work*> (p)->~Work(); };
            writeIndex.exchange (next);
            return true;
        }

        // Consumer side (message thread).
        int getNumPending() const noexcept;
        void drain();    // runs and then destroys every pending item
        void discard();  // destroys every pending item without running it

        std::array<Slot, numSlots> slots {};
        std::atomic<int> readIndex { 0 };
        std::atomic<int> writeIndex { 0 };

    private:
        void consume (bool run);

        JUCE_DECLARE_NON_COPYABLE (MessageThreadQueue)
    };

    // Empties the queue on the message thread: every 16 ms while work arrives, and every
    // 250 ms once it has found the queue empty for a second, so that a plug-in with nothing
    // to hand over does not wake its host sixty times a second. The first item after a quiet
    // spell waits up to 250 ms.
    class MessageThreadQueueDrainer : public juce::Timer
    {
    public:
        static constexpr int intervalMs = 16;
        static constexpr int idleIntervalMs = 250;
        static constexpr int emptyDrainsBeforeIdle = 64;

        explicit MessageThreadQueueDrainer (RealtimeManager& ownerToDrain) : owner (ownerToDrain) {}
        void timerCallback() override;

    private:
        RealtimeManager& owner;
        int emptyDrains = 0;
    };

    // Message thread. Starts the drainer.
    explicit RealtimeManager (PluginProcessor& processorToSync);
    ~RealtimeManager();

    // Audio side, right before the engine host renders.
    void syncFromProcessor();

    // Message thread.
    void drainMessageThreadQueue();
    void discardMessageThreadQueue();
    juce::String getDebugText() const;

    MessageThreadQueue queue;
    MessageThreadQueueDrainer drainer;
    PluginProcessor& processor;
    std::unique_ptr<SpindownEngineHost> engineHost;
    std::atomic<bool> rebuildEngineHost { true };

    // Values of the last synchronisation.
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<int> numChannels { 0 };
    std::atomic<int> prepareBlockSize { 0 };
    std::atomic<int> currentBlockSize { 0 };
    std::atomic<int> maxBlockSize { 0 };
    std::array<std::atomic<float>, 8> curve;
    std::atomic<bool> isSpinningDown { false };
    std::atomic<int> spindownMode { 1 };
    std::atomic<bool> shouldFadeOut { false };
    std::atomic<bool> isPlaying { false };

    // Free text for the diagnostics report; nothing writes it at present.
    juce::String debugLog;

private:
    // Writes by exchange, as every atomic member is written, but only a value that differs
    // (bitwise, so a NaN curve value is written once, not on every block).
    template <typename T>
    static void exchangeIfChanged (std::atomic<T>& target, T value) noexcept
    {
        const T current = target.load (std::memory_order_relaxed);
        if (std::memcmp (&current, &value, sizeof (T)) != 0)
            target.exchange (value);
    }

    template <typename Fn>
    void forEachEngine (Fn&& fn)
    {
        for (auto* engine : { engineHost->currentEngine.get(), engineHost->nextEngine.get() })
            if (engine != nullptr)
                fn (*engine);
    }

    JUCE_DECLARE_NON_COPYABLE (RealtimeManager)
};
