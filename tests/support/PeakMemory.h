#pragma once

// How far the test process's resident memory rises above where it stood when the
// measurement began. Linux: the kernel's peak (VmHWM) is reset through
// /proc/self/clear_refs, so what earlier tests in the same process did does not count.

#include <juce_core/juce_core.h>

#include <fstream>
#include <malloc.h>

class PeakMemory
{
public:
    PeakMemory()
    {
        // Memory freed earlier but kept by the allocator would be reused unseen.
        malloc_trim (0);

        std::ofstream clear ("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        available = clear.good();
        baseline = readKilobytes ("VmRSS:");
    }

    // False where the peak cannot be reset (the measurement would then be meaningless).
    bool isAvailable() const { return available && baseline > 0; }

    double riseInMegabytes() const
    {
        return (double) (readKilobytes ("VmHWM:") - baseline) / 1024.0;
    }

private:
    static juce::int64 readKilobytes (const char* field)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith (field))
                return line.fromFirstOccurrenceOf (field, false, false).trim().getLargeIntValue();
        return 0;
    }

    bool available = false;
    juce::int64 baseline = 0;
};
