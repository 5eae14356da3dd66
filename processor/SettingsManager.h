#pragma once

// Per-call access to the plug-in's settings file (editor scale, instance identifier),
// shared by every instance in every host. Nothing is kept in memory: each call reads the
// file whole, acts, saves at once when it changed something, so two managers (or two
// instances, or two processes) see each other's writes on their next call; the last save
// wins.
//
// The file is in JUCE's XML properties format (a PROPERTIES element with one VALUE element
// per key), but it is read here, not by juce::PropertiesFile: the file may be anything
// (damaged, hand-edited, a FIFO, a link to a device) and the host is constructing the
// plug-in while it is read. Only a regular file of at most maxFileBytes is read, its text
// passes the same checks as a host state before any XML parser sees it, and anything else
// counts as an unreadable file: no values. Something at the path that is no regular file is
// left alone, never waited on and never replaced. A save writes a whole new file and moves
// it into place, so a reader never sees half of one.
//
// Message thread (never the audio thread: every call reads and may write the file).
// No call throws; failures come back as an empty text or false.
//
// It derives from juce::Component only so owners can keep it beside their components;
// it is never shown.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

class SettingsManager : public juce::Component
{
public:
    // The file holds a handful of short values; anything larger is not ours.
    static constexpr std::size_t maxFileBytes = 64 * 1024;

    // Creates the settings folder and an empty file when nothing is at the path yet, and
    // removes the temporary files that saves killed part way left there.
    SettingsManager();
    ~SettingsManager() override;

    // The options that name the file; getDefaultFile() of them is the file.
    static juce::PropertiesFile::Options getOptions();
    static juce::File getSettingsFile();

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

    // The values in the file: none when it is missing, unreadable, too large or not a
    // property file of ours.
    static juce::StringPairArray readValues();

    // Writes these values as the whole file. False when the folder cannot be made or
    // written, or when something that is no regular file lies at the path.
    static bool writeValues (const juce::StringPairArray& values);
};
