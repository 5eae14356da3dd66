#pragma once

// The command line of ostrel-render: what to render, through which plug-in bundle, when
// "Spin Down" goes on and off, and where the result goes. Parsing reports the first problem
// as one line of text. Main thread only.

#include <juce_core/juce_core.h>

class RenderOptions
{
public:
    enum class Signal { chord, sine, sweep };

    // Fills the options from the arguments (without the program name). An empty error text
    // means success.
    static RenderOptions parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();

    juce::File input;                 // none: a generated test signal
    juce::File output;
    juce::File plugin;
    double onSeconds = 1.0;
    double offSeconds = -1.0;         // negative: stays on to the end
    int mode = 1;                     // 1 spindown, 2 spinup
    double sampleRate = 48000.0;      // for the generated signal
    bool sampleRateGiven = false;
    int blockSize = 512;
    double seconds = 12.0;            // length of the generated signal
    bool secondsGiven = false;
    Signal signal = Signal::chord;
    bool floatOutput = false;         // 32-bit float instead of 24-bit integer
    bool quiet = false;
    bool showHelp = false;

    static constexpr int maxBlockSize = 8192;
    static constexpr double maxSeconds = 3600.0;
};
