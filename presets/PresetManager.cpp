#include "presets/PresetManager.h"

#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/SafeFileWriter.h"
#include "processor/StateBlob.h"
#include "processor/StateTree.h"
#include "resources/StoredTexts.h"

namespace
{
const char* const userFolderName = "User Presets";
const char* const defaultFolderName = "Default Presets";
const char* const defaultPresetName = "Default Preset";

// Characters that Windows refuses in file names; they are removed everywhere so a preset
// saved here can be copied to any machine.
const char* const charactersRemovedFromNames = "<>:\"/\\|?*";

bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f;
}

// The name a preset file is listed under: its file name without the extension.
juce::String presetNameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// A preset file's whole text, as it is written.
juce::MemoryBlock presetFileText (const juce::XmlElement& xml)
{
    juce::MemoryOutputStream out;
    xml.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

// The file's bytes through the same strict checks as a host state: preset files are
// user-editable, so the XML parser must never see a file that fails them. Only a regular
// file is opened, and no more than the cap is read from it.
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file, juce::String& problem)
{
    const auto contents = RegularFileReader::read (file, (std::size_t) PresetManager::maxPresetFileBytes);

    switch (contents.outcome)
    {
        case RegularFileReader::Outcome::read:           break;
        case RegularFileReader::Outcome::missing:        problem = "Preset file does not exist: "; return {};
        case RegularFileReader::Outcome::notRegularFile: problem = "Not a preset file: "; return {};
        case RegularFileReader::Outcome::tooLarge:       problem = "Preset file is too large: "; return {};
        case RegularFileReader::Outcome::failed:         problem = "Cannot read preset file: "; return {};
    }

    auto xml = StateBlob::parseXmlText (static_cast<const char*> (contents.bytes.getData()), contents.bytes.getSize());

    if (xml == nullptr)
        problem = "XML parse error in: ";

    return xml;
}

// Tries this many names before a save gives up: each one taken means another writer saved
// under it a moment ago.
constexpr int maxSaveAttempts = 100;
} // namespace

const juce::Identifier PresetManager::pluginVersionProperty { "pluginVersion" };

// A name read from a state is cut to the longest name that a preset file can have.
static_assert (Model::PresetState::maxNameBytes == PresetManager::maxFileNameBytes);

juce::String PresetManager::getPresetRootFolder()
{
    return PlatformPaths::getSharedDocumentsFolder()
        .getChildFile (StoredTexts::get (StoredTexts::Id::presetRootFolderName))
        .getChildFile (StoredTexts::get (StoredTexts::Id::presetProductFolderName))
        .getFullPathName();
}

juce::String PresetManager::getDefaultFileExtension()
{
    return StoredTexts::get (StoredTexts::Id::presetFileExtension);
}

PresetManager::PresetManager (const juce::File& root, const juce::String& fileExtension)
    : rootFolder (root),
      userFolder (root.getChildFile (userFolderName)),
      defaultFolder (root.getChildFile (defaultFolderName)),
      extension (fileExtension.startsWithChar ('.') ? fileExtension : "." + fileExtension)
{
    for (const auto* folder : { &rootFolder, &userFolder, &defaultFolder })
        if (folder->getFullPathName().isNotEmpty() && ! folder->exists())
            (void) folder->createDirectory();

    // Saves killed part way leave their temporary files behind.
    for (const auto* folder : { &userFolder, &defaultFolder })
        SafeFileWriter::removeStaleTemporaries (*folder);
}

const juce::File& PresetManager::getFolder (FolderType folder) const noexcept
{
    return folder == FolderType::defaultPresets ? defaultFolder : userFolder;
}

juce::String PresetManager::sanitisePresetName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return {};

    juce::String result;
    result.preallocateBytes (trimmed.getNumBytesAsUTF8());

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isControlCharacter (c) || juce::String (charactersRemovedFromNames).containsChar (c))
            continue;

        result += juce::String::charToString (c);
    }

    return result;
}

bool PresetManager::nameFitsFileName (const juce::String& name, const juce::String& extension)
{
    const auto dotted = extension.startsWithChar ('.') ? extension : "." + extension;
    return (int) (sanitisePresetName (name) + dotted).getNumBytesAsUTF8() <= maxFileNameBytes;
}

juce::File PresetManager::getPresetFile (const juce::String& name, FolderType folder) const
{
    const auto sanitised = sanitisePresetName (name);

    if (sanitised.isEmpty())
        return {};

    const auto fileName = sanitised + extension;

    if ((int) fileName.getNumBytesAsUTF8() > maxFileNameBytes)
        return {};

    // Joined by hand, not with getChildFile: that treats a leading "~" as the home folder
    // and a leading "../" as the parent. The result must be a direct child of the folder
    // under exactly this file name, or there is no file for the name.
    const auto& parent = getFolder (folder);
    const juce::File file (parent.getFullPathName() + juce::File::getSeparatorString() + fileName);

    if (file.getParentDirectory() != parent || file.getFileName() != fileName)
        return {};

    return file;
}

juce::Array<juce::File> PresetManager::findPresetFiles (FolderType folder) const
{
    const auto& dir = getFolder (folder);

    if (! dir.isDirectory())
        return {};

    // Only regular files: a FIFO or a link to a device named like a preset is no preset, and
    // reading one would wait or never end.
    auto files = dir.findChildFiles (juce::File::findFiles, false, "*" + extension);
    files.removeIf ([] (const juce::File& f) { return ! RegularFileReader::isRegularFile (f); });
    return files;
}

juce::StringArray PresetManager::listPresets (FolderType folder) const
{
    juce::StringArray names;

    for (const auto& file : findPresetFiles (folder))
    {
        const auto name = presetNameOf (file);

        // A file named only by the extension has no name to load it by.
        if (name.isNotEmpty())
            names.add (name);
    }

    names.sort (true);
    return names;
}

juce::StringArray PresetManager::listDefaultPresets() const
{
    auto names = listPresets (FolderType::defaultPresets);
    const int index = names.indexOf (defaultPresetName);

    if (index > 0)
        names.move (index, 0);

    return names;
}

juce::StringArray PresetManager::listAllPresets() const
{
    auto names = listDefaultPresets();
    const int numDefault = names.size();

    // A user preset that shares a factory preset's name is loaded by that name in place of
    // the factory preset; listing the name a second time would make the top bar's by-name
    // stepping jump back to the first entry of that name and never reach the presets after it.
    for (const auto& name : listPresets (FolderType::userPresets))
    {
        bool listed = false;

        for (int i = 0; i < numDefault && ! listed; ++i)
            listed = names[i] == name;

        if (! listed)
            names.add (name);
    }

    return names;
}

juce::String PresetManager::makeUniquePresetName (const juce::String& name) const
{
    return makeUniquePresetName (name, {});
}

juce::String PresetManager::makeUniquePresetName (const juce::String& name, const juce::StringArray& alsoTaken) const
{
    const auto base = sanitisePresetName (name);

    if (base.isEmpty())
        return {};

    // Factory names count as taken too: a new user preset of a factory preset's name would
    // hide the factory preset when loading by name.
    auto taken = listPresets (FolderType::userPresets);
    taken.addArray (listPresets (FolderType::defaultPresets));
    taken.addArray (alsoTaken);

    if (! taken.contains (base, false))
        return base;

    for (int n = 2;; ++n)
    {
        const auto number = " " + juce::String (n);
        auto shortened = base;

        // A name that fills a file name on its own still gets its number: the base gives
        // way, a character at a time.
        while (shortened.isNotEmpty() && ! nameFitsFileName (shortened + number, extension))
            shortened = shortened.dropLastCharacters (1).trimEnd();

        const auto candidate = shortened + number;

        if (! taken.contains (candidate, false))
            return candidate;
    }
}

juce::Result PresetManager::savePresetFile (const juce::String& name, const juce::ValueTree& state, FolderType folder)
{
    const auto sanitised = sanitisePresetName (name);

    if (name.isEmpty() || sanitised.isEmpty())
        return juce::Result::fail ("Preset name is empty");

    const auto file = getPresetFile (name, folder);

    if (file == juce::File())
        return juce::Result::fail ("Preset name is too long: " + sanitised);

    const auto& dir = getFolder (folder);

    if (! dir.isDirectory() && dir.createDirectory().failed())
        return juce::Result::fail ("Cannot create preset folder: " + dir.getFullPathName());

    const auto xml = state.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not convert ValueTree to XML");

    // Written completely to a hidden file beside the target, then moved over it: a failed
    // write never leaves a half-written preset, and the hidden name neither matches the
    // preset pattern (so a crash leaves nothing listable) nor lengthens the target's name.
    const auto text = presetFileText (*xml);

    if (! SafeFileWriter::replace (file, text.getData(), text.getSize()))
        return juce::Result::fail ("Failed to write preset file: " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result PresetManager::saveNewUserPreset (const juce::String& name,
                                               const std::function<juce::ValueTree (const juce::String&)>& stateForName,
                                               juce::String& savedName)
{
    if (sanitisePresetName (name).isEmpty())
        return juce::Result::fail ("Preset name is empty");

    if (! userFolder.isDirectory() && userFolder.createDirectory().failed())
        return juce::Result::fail ("Cannot create preset folder: " + userFolder.getFullPathName());

    // Names found taken by another writer since this save listed the folder.
    juce::StringArray takenMeanwhile;

    for (int attempt = 0; attempt < maxSaveAttempts; ++attempt)
    {
        const auto candidate = makeUniquePresetName (name, takenMeanwhile);
        const auto file = getPresetFile (candidate, FolderType::userPresets);

        if (file == juce::File())
            return juce::Result::fail ("Preset name is too long: " + candidate);

        const auto xml = stateForName (candidate).createXml();

        if (xml == nullptr)
            return juce::Result::fail ("Could not convert ValueTree to XML");

        const auto text = presetFileText (*xml);

        switch (SafeFileWriter::createNew (file, text.getData(), text.getSize()))
        {
            case SafeFileWriter::Outcome::written:
                savedName = candidate;
                return juce::Result::ok();

            case SafeFileWriter::Outcome::nameTaken:
                takenMeanwhile.add (candidate);
                break;

            case SafeFileWriter::Outcome::failed:
                return juce::Result::fail ("Failed to write preset file: " + file.getFullPathName());
        }
    }

    return juce::Result::fail ("No free preset name for: " + sanitisePresetName (name));
}

juce::Result PresetManager::readPresetFile (const juce::File& file, juce::ValueTree& state) const
{
    juce::String problem;
    const auto xml = parsePresetXml (file, problem);

    if (xml == nullptr)
        return juce::Result::fail (problem + file.getFullPathName());

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return juce::Result::fail ("File does not contain a valid ValueTree: " + file.getFullPathName());

    // Applying a tree without these parts changes nothing; the load would look successful
    // (and the editor would drop its undo history) while the preset was never applied.
    if (! tree.hasType (StateTreeIds::pluginState)
        || ! tree.getChildWithName (StateTreeIds::internalState).isValid()
        || ! tree.getChildWithName (StateTreeIds::parameterState).isValid())
        return juce::Result::fail ("File does not contain a preset: " + file.getFullPathName());

    state = tree;
    return juce::Result::ok();
}

juce::Result PresetManager::loadPresetFile (const juce::String& name, juce::ValueTree& state) const
{
    // The user folder first: a user preset shadows a factory preset of the same name (one
    // saved by an older build or copied there by hand), which is listed once under that name
    // and would otherwise be neither listed nor loadable. The factory file stays loadable
    // from its own folder.
    auto file = getPresetFile (name, FolderType::userPresets);

    if (! RegularFileReader::isRegularFile (file))
        file = getPresetFile (name, FolderType::defaultPresets);

    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist: " + file.getFullPathName());

    return readPresetFile (file, state);
}

juce::Result PresetManager::loadPresetFile (const juce::String& name, juce::ValueTree& state, FolderType folder) const
{
    const auto file = getPresetFile (name, folder);

    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist: " + file.getFullPathName());

    return readPresetFile (file, state);
}

juce::String PresetManager::readPluginVersion (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::String problem;

    if (const auto xml = parsePresetXml (file, problem))
        return xml->getStringAttribute (pluginVersionProperty);

    return {};
}

void PresetManager::installFactoryPresets (const std::vector<FactoryPreset>& presets, const juce::String& currentVersion)
{
    juce::StringArray factoryNames;

    for (const auto& preset : presets)
    {
        factoryNames.add (sanitisePresetName (preset.name));

        const auto file = getPresetFile (preset.name, FolderType::defaultPresets);

        // The parser accepts a file cut off inside its root tag, so a truncated file can still
        // show the current version; it counts as up to date only when it also loads.
        juce::ValueTree installed;
        const bool upToDate = readPluginVersion (file) == currentVersion
                           && readPresetFile (file, installed).wasOk();

        if (! upToDate)
        {
            auto copy = preset.state.createCopy();
            copy.setProperty (pluginVersionProperty, currentVersion, nullptr);
            (void) savePresetFile (preset.name, copy, FolderType::defaultPresets);
        }
    }

    // Files of other builds that this build no longer ships. A file without a version text
    // is one the user put here; it stays.
    for (const auto& file : findPresetFiles (FolderType::defaultPresets))
    {
        if (factoryNames.contains (presetNameOf (file)))
            continue;

        if (readPluginVersion (file).isNotEmpty())
            (void) file.deleteFile();
    }
}
