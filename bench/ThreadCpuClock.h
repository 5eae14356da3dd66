#pragma once

// CPU time the calling thread has used, in seconds: what the benchmarks divide work by, so
// other processes on a shared machine do not count. A call costs about 2 us here: time
// whole runs of work, never single blocks. Any thread.

#include <ctime>

inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}
