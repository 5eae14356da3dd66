// ostrel-render: renders audio through the built plug-in offline (see RenderOptions for the
// command line). Exit codes: 0 done, 1 the render failed, 2 the command line is wrong.

#include "tools/render/OfflineRenderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = RenderOptions::parse (args, error);

    if (options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    if (error.isNotEmpty())
    {
        std::cerr << "ostrel-render: " << error << " (see --help)" << std::endl;
        return 2;
    }

    // JUCE's VST3 host wants a message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    OfflineRenderer renderer (options);

    if (! options.quiet)
    {
        renderer.onProgress = [] (double done)
        {
            std::cerr << "ostrel-render: " << juce::roundToInt (done * 100.0) << "%" << std::endl;
        };
    }

    const auto result = renderer.run();

    if (result.failed())
    {
        std::cerr << "ostrel-render: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    std::cout << "wrote " << options.output.getFullPathName() << std::endl;
    return 0;
}
