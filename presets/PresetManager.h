#pragma once

// Preset files: where they live, what they are called, how they are listed, written and
// read. Two folders under one preset root: "User Presets" for what the user saves and
// "Default Presets" for the factory presets, which installFactoryPresets keeps in step with
// the running build. A preset file is the XML of a PLUGINSTATE tree; the caller applies the
// tree it reads (the processor's preset apply), so this class never touches a processor.
//
// Message thread only (the editor creates one per opening). No locks: several editors may
// read and write the same folders at once. A new user preset never replaces a file, so two
// editors saving under one name at the same moment get two presets; factory preset files
// are replaced by whichever editor writes last (they have the same content).
//
// Files are only read when they are regular files, up to maxPresetFileBytes, so a FIFO or a
// link to a device named like a preset is neither listed nor waited on. A save writes a
// hidden temporary file and moves it into place; the constructor removes such files that a
// save killed part way left behind.
//
// Preset names come from the user (the save dialog) and from file names in folders the user
// can edit, so a name is only ever turned into a file inside its folder: characters that
// are illegal in file names, control characters and path tricks ("~", "..") never reach
// the file system as a path, and names too long for one file name are refused.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

class PresetManager
{
public:
    enum class FolderType
    {
        userPresets = 0,
        defaultPresets = 1
    };

    // One factory preset: its name and its PLUGINSTATE tree.
    struct FactoryPreset
    {
        juce::String name;
        juce::ValueTree state;
    };

    // Longest file name (preset name and extension, in UTF-8 bytes) that the common file
    // systems accept.
    static constexpr int maxFileNameBytes = 255;

    // Preset files above this size are not presets (a preset is well under a kilobyte).
    static constexpr juce::int64 maxPresetFileBytes = 1 << 20;

    // The root property that factory preset files carry: the version text of the build
    // that installed them. User presets never carry it.
    static const juce::Identifier pluginVersionProperty;

    // Full path of the preset root: the shared documents folder (on Linux the user's
    // documents folder) / vendor folder / product folder. Nothing is created here.
    static juce::String getPresetRootFolder();

    // The preset file extension (a stored text).
    static juce::String getDefaultFileExtension();

    // Creates the root and both folders when they are missing (failures are silent; a save
    // tries again and reports). The extension is taken with or without its leading point.
    PresetManager (const juce::File& rootFolder, const juce::String& fileExtension);

    // Trims the name and removes the characters that no file system takes in a name
    // (< > : " / \ | ? *) and control characters; the result is not trimmed again.
    static juce::String sanitisePresetName (const juce::String& name);

    // True when the sanitised name and the extension make a file name of at most
    // maxFileNameBytes (an empty sanitised name fits: it takes no room).
    static bool nameFitsFileName (const juce::String& name, const juce::String& extension);

    // The file of the (sanitised) name in the folder. Always a direct child of the folder;
    // an empty or over-long sanitised name gives the null file (File()).
    juce::File getPresetFile (const juce::String& name, FolderType folder) const;

    // Names of the preset files directly in a folder, sorted ignoring case.
    juce::StringArray listPresets (FolderType folder) const;

    // The default folder's list with "Default Preset" moved to the front when present.
    juce::StringArray listDefaultPresets() const;

    // Default presets, then the user presets whose names are not already listed: every name
    // appears once, so stepping through the list by name always moves on.
    juce::StringArray listAllPresets() const;

    // A name for a new user preset that neither a user preset nor a factory preset has yet
    // ("Name", "Name 2", "Name 3", ...); empty when the sanitised name is empty. When the
    // number does not fit into a file name beside the name, the name is shortened so it does.
    juce::String makeUniquePresetName (const juce::String& name) const;
    // ... and that is none of alsoTaken either.
    juce::String makeUniquePresetName (const juce::String& name, const juce::StringArray& alsoTaken) const;

    // Writes the tree as a preset file, replacing an existing one (the factory presets are
    // written so). Fails with a message when the name is empty, unusable or too long, the
    // folder cannot be made, the tree is invalid or the file cannot be written completely.
    juce::Result savePresetFile (const juce::String& name, const juce::ValueTree& state, FolderType folder);

    // Saves a new user preset under a free name made from name (makeUniquePresetName) and
    // never replaces a file: when another writer (another DAW saving at the same moment)
    // takes the chosen name first, the next free one is taken. stateForName gives the tree
    // to write under a name (it carries the name). On success savedName is the name saved
    // under. Fails as savePresetFile does.
    juce::Result saveNewUserPreset (const juce::String& name,
                                    const std::function<juce::ValueTree (const juce::String&)>& stateForName,
                                    juce::String& savedName);

    // Reads the preset of that name from the user folder when it has it, else from the
    // default folder: a user preset shadows a factory preset of its name. On failure state is
    // left unchanged; on success it holds a PLUGINSTATE tree with an "InternalState" and a
    // "ParameterState" child, so the caller can apply it.
    juce::Result loadPresetFile (const juce::String& name, juce::ValueTree& state) const;

    // Reads the preset of that name from the given folder only.
    juce::Result loadPresetFile (const juce::String& name, juce::ValueTree& state, FolderType folder) const;

    // The "pluginVersion" attribute of a preset file's root element; empty when the file is
    // missing, a folder, unreadable, not XML or without the attribute.
    static juce::String readPluginVersion (const juce::File& file);

    // Brings the default folder up to date with this build's factory presets: rewrites
    // every factory file that is missing or carries another version text, then deletes the
    // files of other builds whose names are no longer factory presets. Files without a
    // version text (the user's own) stay. Failures are silent.
    void installFactoryPresets (const std::vector<FactoryPreset>& presets, const juce::String& currentVersion);

    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    const juce::File& getFolder (FolderType folder) const noexcept;
    const juce::String& getFileExtension() const noexcept { return extension; }

private:
    juce::Array<juce::File> findPresetFiles (FolderType folder) const;
    juce::Result readPresetFile (const juce::File& file, juce::ValueTree& state) const;

    juce::File rootFolder;
    juce::File userFolder;
    juce::File defaultFolder;
    juce::String extension;
};
