#pragma once

// Marks a stretch of code as real-time for RealtimeSanitizer (linked into the real-time
// tests): inside it, the first allocation, lock or blocking system call aborts the process
// with "Real-time violation" and a stack. Used on the thread that plays the audio thread.

extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

class RealtimeContext
{
public:
    RealtimeContext() { __rtsan_realtime_enter(); }
    ~RealtimeContext() { __rtsan_realtime_exit(); }

    RealtimeContext (const RealtimeContext&) = delete;
    RealtimeContext& operator= (const RealtimeContext&) = delete;
};
