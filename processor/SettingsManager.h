#pragma once

// Per-call access to the plug-in's settings file (editor scale, instance identifier),
// shared by every instance in every host. Nothing is kept in memory: each call opens the
// file, reads it whole, acts, saves at once when it changed something and closes it, so
// two managers (or two instances, or two processes) see each other's writes on their next
// call; the last save wins.
//
// Message thread (never the audio thread: every call reads and may write the file).
// No call throws; failures come back as an empty text or false.
//
// It derives from juce::Component only so owners can keep it beside their components;
// it is never shown.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SettingsManager : public juce::Component
{
public:
    // Creates the settings folder and an empty file when there is none yet.
    SettingsManager();
    ~SettingsManager() override;

    // The options every call opens the file with; getDefaultFile() of them is the file.
    static juce::PropertiesFile::Options getOptions();

    // A freshly read file object, or none when the options or the file could not be built.
    std::unique_ptr<juce::PropertiesFile> openSettingsFile() const;

    // The value under key (keys are case-sensitive); empty when missing or unreadable.
    juce::String get (const juce::String& key) const;

    // Stores the value and saves at once; false (and nothing stored) when saving failed.
    bool set (const juce::String& key, const juce::String& value);

    // Removes every listed key and saves at once; the save's result.
    bool remove (const juce::StringArray& keys);

    // The 32-digit lowercase hexadecimal identifier of this installation; made and stored
    // on first use.
    juce::String getInstanceIdentifier();

    static const juce::String& getEditorScaleKey();
    static const juce::String& getInstanceIdentifierKey();
};
