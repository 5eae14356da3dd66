#include "processor/SettingsManager.h"

#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/SafeFileWriter.h"
#include "processor/StateBlob.h"
#include "resources/StoredTexts.h"

#include <exception>

namespace
{
    // Only set() and remove() change the file, and they save at once.
    constexpr int millisecondsBeforeSaving = 3000;

    // JUCE's XML properties format.
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";

    // Earlier builds saved through JUCE, whose temporary files are named after the file:
    // "<name>_temp<hex digits><suffix>", beside it.
    bool isEarlierBuildsTemporary (const juce::String& fileName, const juce::File& settingsFile)
    {
        const auto start = settingsFile.getFileNameWithoutExtension() + "_temp";
        const auto end = settingsFile.getFileExtension();

        if (! fileName.startsWith (start) || ! fileName.endsWith (end))
            return false;

        const auto digits = fileName.substring (start.length(), fileName.length() - end.length());
        return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
    }

    bool somethingIsAt (const juce::File& path)
    {
        return path.exists() || path.isSymbolicLink();
    }
}

SettingsManager::SettingsManager()
{
    try
    {
        const auto file = getSettingsFile();
        if (file == juce::File())
            return;

        SafeFileWriter::removeStaleTemporaries (file.getParentDirectory(), [&file] (const juce::String& name)
                                                { return isEarlierBuildsTemporary (name, file); });

        if (! somethingIsAt (file))
            writeValues ({});
    }
    catch (const std::exception&)
    {
    }
}

SettingsManager::~SettingsManager() = default;

juce::PropertiesFile::Options SettingsManager::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.folderName = PlatformPaths::getSettingsFolderName (StoredTexts::get (StoredTexts::Id::settingsFolderName));
    options.filenameSuffix = StoredTexts::get (StoredTexts::Id::settingsFileSuffix);
    options.osxLibrarySubFolder = StoredTexts::get (StoredTexts::Id::settingsOsxSubFolder);
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File SettingsManager::getSettingsFile()
{
    return getOptions().getDefaultFile();
}

juce::StringPairArray SettingsManager::readValues()
{
    juce::StringPairArray values (false);

    const auto contents = RegularFileReader::read (getSettingsFile(), maxFileBytes);
    if (! contents.wasRead())
        return values;

    // The state's checks: strict UTF-8, no document type, no processing instruction after
    // the declaration, bounded nesting. JUCE's binary formats fail them too.
    const auto xml = StateBlob::parseXmlText (static_cast<const char*> (contents.bytes.getData()), contents.bytes.getSize());
    if (xml == nullptr || ! xml->hasTagName (fileTag))
        return values;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        // JUCE stores a value that is itself XML as a child element.
        const auto* child = e->getFirstChildElement();
        values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : e->getStringAttribute (valueAttribute));
    }

    return values;
}

bool SettingsManager::writeValues (const juce::StringPairArray& values)
{
    const auto file = getSettingsFile();
    if (file == juce::File())
        return false;

    // A FIFO, a device or a folder at the path is not ours to replace.
    if (file.exists() && ! RegularFileReader::isRegularFile (file))
        return false;

    if (file.getParentDirectory().createDirectory().failed())
        return false;

    juce::XmlElement doc (fileTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    juce::MemoryOutputStream text;
    doc.writeTo (text, {});
    return SafeFileWriter::replace (file, text.getData(), text.getDataSize());
}

juce::String SettingsManager::get (const juce::String& key) const
{
    try
    {
        return readValues()[key];
    }
    catch (const std::exception&)
    {
    }
    return {};
}

bool SettingsManager::set (const juce::String& key, const juce::String& value)
{
    try
    {
        auto values = readValues();
        values.set (key, value);
        return writeValues (values);
    }
    catch (const std::exception&)
    {
    }
    return false;
}

bool SettingsManager::remove (const juce::StringArray& keys)
{
    try
    {
        auto values = readValues();
        for (const auto& key : keys)
            values.remove (juce::StringRef (key));
        return writeValues (values);
    }
    catch (const std::exception&)
    {
    }
    return false;
}

juce::String SettingsManager::getInstanceIdentifier()
{
    const auto& key = getInstanceIdentifierKey();

    if (auto stored = get (key); stored.isNotEmpty())
        return stored;

    // juce::Uuid is a version-4 UUID; toString() gives its 16 bytes as 32 lowercase hex digits.
    const auto identifier = juce::Uuid().toString();
    set (key, identifier);
    return identifier;
}

const juce::String& SettingsManager::getEditorScaleKey()
{
    return StoredTexts::get (StoredTexts::Id::editorScaleKey);
}

const juce::String& SettingsManager::getInstanceIdentifierKey()
{
    return StoredTexts::get (StoredTexts::Id::instanceIdentifierKey);
}
