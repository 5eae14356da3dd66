#include "processor/SettingsManager.h"

#include "platform/PlatformPaths.h"
#include "resources/StoredTexts.h"

#include <exception>

namespace
{
    // Only set() and remove() change the file, and they save at once; the delayed save
    // never comes into play because each file object lives for one call.
    constexpr int millisecondsBeforeSaving = 3000;
}

SettingsManager::SettingsManager()
{
    try
    {
        if (auto file = openSettingsFile())
        {
            const auto path = file->getFile();
            if (path.getFullPathName().isEmpty() || ! path.exists())
                file->save();
        }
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

std::unique_ptr<juce::PropertiesFile> SettingsManager::openSettingsFile() const
{
    try
    {
        return std::make_unique<juce::PropertiesFile> (getOptions());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

juce::String SettingsManager::get (const juce::String& key) const
{
    try
    {
        if (auto file = openSettingsFile())
            return file->getValue (key);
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
        if (auto file = openSettingsFile())
        {
            file->setValue (key, value);
            return file->save();
        }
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
        if (auto file = openSettingsFile())
        {
            for (const auto& key : keys)
                file->removeValue (key);
            return file->save();
        }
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
