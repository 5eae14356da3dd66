#pragma once

// Where the build put the things a console host needs: the plug-in bundle these hosts load
// unless told otherwise. Any thread; the path is fixed when the host is compiled.

#include <juce_core/juce_core.h>

class BuildPaths
{
public:
    static juce::File defaultPluginBundle();
};
