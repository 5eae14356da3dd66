#pragma once

// CPU time, for the idle-cost measurement: of this whole process (every thread, including
// threads that ended meanwhile) and of another process (the X server), each as a share of
// one core over the wall-clock time between start() and stop(); and how often this
// process's threads woke up (went to sleep of their own accord) per second meanwhile, which
// a busy machine does not distort the way it distorts CPU time.
//
// One thread (the host's main thread).

#include <chrono>
#include <cstdint>

struct _XDisplay;

class CpuTimeMeter
{
public:
    struct Shares
    {
        double process = 0.0;   // percent of one core
        double other = 0.0;     // percent of one core; 0 when there is no other process
        double wakeUps = 0.0;   // this process, per second
    };

    // otherPid: the second process to measure, or -1 for none.
    explicit CpuTimeMeter (int otherPid);

    void start();
    Shares stop() const;

    // The process on the other end of the X connection (the X server), or -1 when the
    // connection is not a local socket.
    static int findXServerPid (_XDisplay* display);

private:
    static std::int64_t ownCpuNanoseconds();
    static std::int64_t ownWaits();
    static std::int64_t processCpuNanoseconds (int pid);

    int otherPid;
    std::chrono::steady_clock::time_point startTime;
    std::int64_t ownStart = 0;
    std::int64_t waitsStart = 0;
    std::int64_t otherStart = 0;
};
