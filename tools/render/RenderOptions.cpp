#include "tools/render/RenderOptions.h"

#include "tools/hostsupport/BuildPaths.h"

namespace
{
    bool parseNumber (const juce::String& text, double& value)
    {
        auto t = text.trim();

        if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
            return false;

        value = t.getDoubleValue();
        return std::isfinite (value);
    }

    juce::File fileFromArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }
}

juce::String RenderOptions::usage()
{
    return "usage: ostrel-render [input.wav] -o output.wav [options]\n"
           "  input.wav            audio to render; without it a test signal is generated\n"
           "  -o, --output FILE    the WAV file to write (never the input)\n"
           "  --on SECONDS         when \"Spin Down\" goes on (default 1.0)\n"
           "  --off SECONDS        when it goes off again (default: stays on)\n"
           "  --mode spindown|spinup\n"
           "  --signal chord|sine|sweep   generated signal (default chord)\n"
           "  --seconds SECONDS    length of the generated signal (default 12)\n"
           "  --rate HZ            sample rate of the generated signal (default 48000)\n"
           "  --block SAMPLES      block size, 1 to 8192 (default 512)\n"
           "  --float              write 32-bit float instead of 24-bit\n"
           "  --plugin PATH        the .vst3 bundle (default: the one this build made)\n"
           "  --quiet              no progress output\n";
}

RenderOptions RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    options.plugin = BuildPaths::defaultPluginBundle();
    bool inputGiven = false, outputGiven = false;
    error.clear();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];

        auto takeValue = [&] (juce::String& value) -> bool
        {
            if (i + 1 >= args.size())
            {
                error = "option " + arg + " needs a value";
                return false;
            }

            value = args[++i];
            return true;
        };

        auto takeNumber = [&] (double& value, double low, double high) -> bool
        {
            juce::String text;

            if (! takeValue (text))
                return false;

            if (! parseNumber (text, value) || value < low || value > high)
            {
                error = "invalid value for " + arg + ": " + text;
                return false;
            }

            return true;
        };

        juce::String text;
        double number = 0.0;

        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
        }
        else if (arg == "-o" || arg == "--output")
        {
            if (! takeValue (text)) return options;
            options.output = fileFromArgument (text);
            outputGiven = true;
        }
        else if (arg == "--plugin")
        {
            if (! takeValue (text)) return options;
            options.plugin = fileFromArgument (text);
        }
        else if (arg == "--on")
        {
            if (! takeNumber (options.onSeconds, 0.0, maxSeconds)) return options;
        }
        else if (arg == "--off")
        {
            if (! takeNumber (options.offSeconds, 0.0, maxSeconds)) return options;
        }
        else if (arg == "--mode")
        {
            if (! takeValue (text)) return options;

            if (text == "spindown" || text == "1")    options.mode = 1;
            else if (text == "spinup" || text == "2") options.mode = 2;
            else { error = "invalid value for --mode: " + text + " (spindown or spinup)"; return options; }
        }
        else if (arg == "--signal")
        {
            if (! takeValue (text)) return options;

            if (text == "chord")      options.signal = Signal::chord;
            else if (text == "sine")  options.signal = Signal::sine;
            else if (text == "sweep") options.signal = Signal::sweep;
            else { error = "invalid value for --signal: " + text + " (chord, sine or sweep)"; return options; }
        }
        else if (arg == "--seconds")
        {
            if (! takeNumber (options.seconds, 0.001, maxSeconds)) return options;
            options.secondsGiven = true;
        }
        else if (arg == "--rate")
        {
            if (! takeNumber (options.sampleRate, 8000.0, 384000.0)) return options;
            options.sampleRateGiven = true;
        }
        else if (arg == "--block")
        {
            if (! takeNumber (number, 1.0, (double) maxBlockSize)) return options;

            if (number != std::floor (number)) { error = "invalid value for --block: " + args[i]; return options; }
            options.blockSize = (int) number;
        }
        else if (arg == "--float")
        {
            options.floatOutput = true;
        }
        else if (arg == "--quiet")
        {
            options.quiet = true;
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            error = "unknown option: " + arg;
            return options;
        }
        else
        {
            if (inputGiven)
            {
                error = "more than one input file given: " + arg;
                return options;
            }

            options.input = fileFromArgument (arg);
            inputGiven = true;
        }
    }

    if (options.showHelp)
        return options;

    if (! outputGiven)
        error = "no output file given (-o output.wav)";
    else if (options.offSeconds >= 0.0 && options.offSeconds <= options.onSeconds)
        error = "--off must come after --on";
    else if (inputGiven && options.sampleRateGiven)
        error = "--rate applies only to the generated signal; an input file keeps its own rate";
    else if (inputGiven && options.secondsGiven)
        error = "--seconds applies only to the generated signal";

    return options;
}
