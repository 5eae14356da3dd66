// A second DAW for the preset save race: saves a number of user presets under one name into
// a preset root, the way the editor's save does, and prints the name each one was saved
// under, one per line. It announces itself by creating a file and starts saving only once
// the test creates another, so two of them save at the same moment.
//
// ostrel-preset-save-racer <preset root> <name> <count> <curve mark> <ready file> <go file>

#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

int main (int argc, char** argv)
{
    if (argc != 7)
    {
        std::fprintf (stderr, "usage: %s <preset root> <name> <count> <curve mark> <ready file> <go file>\n", argv[0]);
        return 2;
    }

    const juce::File root (juce::String::fromUTF8 (argv[1]));
    const auto name = juce::String::fromUTF8 (argv[2]);
    const int count = std::atoi (argv[3]);
    const auto mark = (float) std::atof (argv[4]);
    const juce::File ready (juce::String::fromUTF8 (argv[5]));
    const juce::File go (juce::String::fromUTF8 (argv[6]));

    PresetManager presets (root, PresetManager::getDefaultFileExtension());

    if (! ready.create().wasOk())
        return 3;

    // The test creates the go file once both racers are ready; it gives up long before this.
    for (int waited = 0; ! go.exists(); ++waited)
    {
        if (waited > 60000)
            return 4;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    Model::Curve curve;
    curve.control1X = mark;

    for (int i = 0; i < count; ++i)
    {
        juce::String saved;
        const auto result = presets.saveNewUserPreset (name, [&curve] (const juce::String& chosen)
                                                       { return makePresetState (chosen, curve, Model::Fadeout (true)); },
                                                       saved);
        if (result.failed())
        {
            std::fprintf (stderr, "%s\n", result.getErrorMessage().toRawUTF8());
            return 1;
        }
        std::printf ("%s\n", saved.toRawUTF8());
    }

    return 0;
}
