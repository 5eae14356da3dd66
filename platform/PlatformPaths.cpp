#include "platform/PlatformPaths.h"

juce::String PlatformPaths::getHostExecutablePath()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
}

juce::String PlatformPaths::getSettingsFolderName (const juce::String& vendorFolder)
{
   #if JUCE_LINUX || JUCE_BSD
    return ".config/" + vendorFolder;
   #else
    return vendorFolder;
   #endif
}

juce::File PlatformPaths::getSharedDocumentsFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}
