#pragma once

// The few places where the plug-in's file locations differ per operating system: the
// host's executable (for the Audacity test), the settings folder and the folder under
// which the presets live.
//
// Message thread (or any non-audio thread): every call touches the file system or
// allocates.

#include <juce_core/juce_core.h>

class PlatformPaths
{
public:
    // Full path of the running host's executable; empty when the system does not say.
    static juce::String getHostExecutablePath();

    // The folderName that juce::PropertiesFile::Options needs so the settings file lands
    // in the user's application-data folder under vendorFolder. On Linux JUCE puts the
    // file under ~/<folderName>, so the folder name carries the ".config/" prefix there.
    static juce::String getSettingsFolderName (const juce::String& vendorFolder);

    // The folder shared preset roots live in: the Public Documents folder on Windows and
    // macOS; Linux has none that users may write, so the user's documents folder.
    static juce::File getSharedDocumentsFolder();
};
