#pragma once

// This process's resident memory, read from /proc/self/status, with its peak reset through
// /proc/self/clear_refs, so a test can measure the peak of one operation (Linux only).

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <unistd.h>

namespace ProcessMemory
{
    inline juce::int64 readStatusBytes (const char* key)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith (juce::String (key) + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
        return -1;
    }

    inline juce::int64 residentBytes() { return readStatusBytes ("VmRSS"); }
    inline juce::int64 peakBytes() { return readStatusBytes ("VmHWM"); }

    // From here on the peak counts from the current resident size.
    inline bool resetPeak()
    {
        const int fd = ::open ("/proc/self/clear_refs", O_WRONLY);
        if (fd < 0)
            return false;
        const bool written = ::write (fd, "5", 1) == 1;
        ::close (fd);
        return written;
    }
}
