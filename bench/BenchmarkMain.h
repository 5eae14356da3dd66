#pragma once

// The end of main for the benchmark programs that set up JUCE and register benchmarks
// themselves, and the scratch home folder they run in so that the plug-in's settings file
// never lands in the real user's. Main thread, before and after JUCE starts.

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a scratch folder; call before JUCE looks anything up.
inline void useScratchHome (const char* folderName)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folderName);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

// Google Benchmark's own main, after the caller has registered its benchmarks.
inline int runRegisteredBenchmarks (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
