#pragma once

// The editor sections poll the processor every 16 ms and keep their own copy of each value
// they show. This takes a newly polled value into the copy and says whether it differed, so
// a section repaints only what changed. Any inequality counts (a NaN always differs).
//
// Message thread (the sections' timers).

template <typename T>
bool takeIfChanged (T& copy, const T& polled)
{
    if (polled != copy)
    {
        copy = polled;
        return true;
    }
    return false;
}
