#include "tools/hostsupport/BuildPaths.h"

#ifndef OSTREL_DEFAULT_VST3_BUNDLE
 #error "the build passes the bundle's path in OSTREL_DEFAULT_VST3_BUNDLE"
#endif

juce::File BuildPaths::defaultPluginBundle()
{
    return juce::File (OSTREL_DEFAULT_VST3_BUNDLE);
}
