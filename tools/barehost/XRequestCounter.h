#pragma once

// Counts the requests other X clients send to the server, through the server's RECORD
// extension (Xvfb has it): what a program's windows really ask of the X server, whatever
// library sends it. The editor tests check with it that an idle editor leaves the X server
// alone, and the idle-cost tool reports it.
//
//     XRequestCounter counter;         // starts recording
//     ...                              // let the program run
//     auto n = counter.count();        // requests so far, by every client but the counter's
//
// One thread, the one that made it.

#include <map>
#include <string>

struct _XDisplay;

class XRequestCounter
{
public:
    XRequestCounter();
    ~XRequestCounter();

    // False when there is no X server or it cannot record.
    bool isRecording() const noexcept { return context != 0; }

    // Waits until the server has passed on everything it received before this call (a round
    // trip of the counter's own), then returns the number of core protocol requests other
    // clients sent since recording started, and lists them by name in breakdown.
    int count (std::string* breakdown = nullptr);

private:
    static void record (char* self, void* data);

    _XDisplay* control = nullptr;
    _XDisplay* data = nullptr;
    unsigned long context = 0;
    unsigned long ownIdBase = 0;
    bool fenceSeen = false;
    std::map<int, int> byOpcode;

    XRequestCounter (const XRequestCounter&) = delete;
    XRequestCounter& operator= (const XRequestCounter&) = delete;
};
