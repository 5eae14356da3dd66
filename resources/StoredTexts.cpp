#include "resources/StoredTexts.h"

#include <array>
#include <vector>

namespace
{
    // Must match tools/encipher_text.py.
    constexpr std::uint8_t cipherKey[] = { 0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                                           0x3D, 0xA8, 0x42, 0xE7, 0x0F, 0xB6, 0x79, 0xD1 };

    const std::uint8_t settingsFolderNameBytes[] = { 0xe6, 0x0b, 0xd1, 0x0b, 0x4c, 0xa7, 0x3c, 0xf4, 0x97, 0x63 };
    const std::uint8_t settingsFileSuffixBytes[] = { 0xfa, 0x50, 0xba, 0x3b, 0x0b, 0xaa, 0x3b, 0xb8, 0x24 };
    const std::uint8_t settingsOsxSubFolderBytes[] = { 0xe0, 0x03, 0xb3, 0xa6, 0x2b, 0xae, 0x08, 0xf1, 0xa1, 0x03, 0xfe, 0x47, 0x50, 0xfe, 0x43, 0xff, 0xfe, 0x51, 0xe7 };
    const std::uint8_t editorScaleKeyBytes[] = { 0xa1, 0x20, 0xa6, 0x1f, 0xec, 0xb4, 0x3d, 0xf1, 0x18, 0x69, 0xec };
    const std::uint8_t instanceIdentifierKeyBytes[] = { 0xbd, 0x3a, 0xac, 0x2f, 0x12, 0x98, 0x7d, 0xc7, 0x20, 0x71 };
    const std::uint8_t presetRootFolderNameBytes[] = { 0x0a, 0x9b, 0x69, 0xc8, 0xe8, 0x53, 0xd1, 0x5d, 0x32, 0xe7 };
    const std::uint8_t presetProductFolderNameBytes[] = { 0xc4, 0x70, 0xbf, 0x45, 0x8c, 0xc7, 0x3b, 0xc1, 0x7a, 0x6c, 0xff, 0x59, 0xdf, 0x53, 0x36 };
    const std::uint8_t presetFileExtensionBytes[] = { 0x54, 0xda, 0x12, 0xfd, 0xb2, 0x11, 0xfb, 0x1a, 0x7f };
    const std::uint8_t versionTextBytes[] = { 0xfa, 0x5b, 0x09, 0xef, 0x09 };
    const std::uint8_t productIdentifierBytes[] = { 0x38, 0x2d, 0xaa, 0x2b, 0xa0, 0x85, 0x51, 0xe3, 0x54, 0x7a, 0xc1, 0x7b, 0xc0, 0x64, 0x6b };
    const std::uint8_t webPageFirstParameterValueBytes[] = { 0x64, 0x8f, 0xea, 0x68, 0xd6, 0x6d };
    const std::uint8_t webPageSecondParameterValueBytes[] = { 0xb6, 0x16, 0x5d, 0xa3, 0x4c, 0xa3, 0x6c, 0x42, 0x84, 0x5d, 0x91, 0xdf, 0x3c, 0xe1, 0x50, 0x6f, 0xe0, 0x5b, 0x9f, 0x6e };
    const std::uint8_t webPageBaseAddressBytes[] = { 0x7c, 0x97, 0xeb, 0x7f, 0xcc, 0x39, 0x3a, 0xb0, 0x66, 0xeb, 0x71, 0x6b, 0xec, 0x47, 0x91, 0xb4, 0x17, 0xa3, 0x41, 0xb6, 0x81, 0x25, 0xa4, 0x23, 0x4e, 0x8a, 0x01 };
    const std::uint8_t webPageFirstParameterNameBytes[] = { 0x72, 0x0f, 0xd0, 0x28, 0xbc, 0xa9, 0x33, 0xc3, 0x0e, 0xe4 };
    const std::uint8_t webPageSecondParameterNameBytes[] = { 0xd4, 0x07, 0xae, 0x95, 0x21, 0xac, 0x04, 0xf5, 0xa9, 0x05, 0xf7, 0x09 };
    const std::uint8_t webPageThirdParameterNameBytes[] = { 0xc2, 0x7f, 0x80, 0xf8, 0x7c, 0xf9, 0x78, 0x75, 0xf8, 0x5f, 0xc0 };

    const StoredTexts::EncipheredText entries[] =
    {
        { StoredTexts::Id::settingsFolderName, 41, settingsFolderNameBytes, sizeof (settingsFolderNameBytes) },
        { StoredTexts::Id::settingsFileSuffix, 113, settingsFileSuffixBytes, sizeof (settingsFileSuffixBytes) },
        { StoredTexts::Id::settingsOsxSubFolder, 7, settingsOsxSubFolderBytes, sizeof (settingsOsxSubFolderBytes) },
        { StoredTexts::Id::editorScaleKey, 202, editorScaleKeyBytes, sizeof (editorScaleKeyBytes) },
        { StoredTexts::Id::instanceIdentifierKey, 58, instanceIdentifierKeyBytes, sizeof (instanceIdentifierKeyBytes) },
        { StoredTexts::Id::presetRootFolderName, 78, presetRootFolderNameBytes, sizeof (presetRootFolderNameBytes) },
        { StoredTexts::Id::presetProductFolderName, 147, presetProductFolderNameBytes, sizeof (presetProductFolderNameBytes) },
        { StoredTexts::Id::presetFileExtension, 59, presetFileExtensionBytes, sizeof (presetFileExtensionBytes) },
        { StoredTexts::Id::versionText, 178, versionTextBytes, sizeof (versionTextBytes) },
        { StoredTexts::Id::productIdentifier, 73, productIdentifierBytes, sizeof (productIdentifierBytes) },
        { StoredTexts::Id::webPageFirstParameterValue, 177, webPageFirstParameterValueBytes, sizeof (webPageFirstParameterValueBytes) },
        { StoredTexts::Id::webPageSecondParameterValue, 66, webPageSecondParameterValueBytes, sizeof (webPageSecondParameterValueBytes) },
        { StoredTexts::Id::webPageBaseAddress, 177, webPageBaseAddressBytes, sizeof (webPageBaseAddressBytes) },
        { StoredTexts::Id::webPageFirstParameterName, 181, webPageFirstParameterNameBytes, sizeof (webPageFirstParameterNameBytes) },
        { StoredTexts::Id::webPageSecondParameterName, 7, webPageSecondParameterNameBytes, sizeof (webPageSecondParameterNameBytes) },
        { StoredTexts::Id::webPageThirdParameterName, 229, webPageThirdParameterNameBytes, sizeof (webPageThirdParameterNameBytes) },
    };

    constexpr auto numIds = (std::size_t) StoredTexts::Id::numTexts;

    std::array<juce::String, numIds> decipherAll()
    {
        std::array<juce::String, numIds> texts;
        for (const auto& entry : entries)
            if ((std::size_t) entry.id < numIds)
                texts[(std::size_t) entry.id] = StoredTexts::decipher (entry);
        return texts;
    }
}

juce::String StoredTexts::decipher (const EncipheredText& text)
{
    constexpr std::size_t keyLength = sizeof (cipherKey);
    std::vector<char> plain (text.size);

    for (std::size_t i = 0; i < text.size; ++i)
    {
        const auto mix = (std::uint8_t) ((i * 29u + (std::size_t) text.salt * 7u) & 0xffu);
        plain[i] = (char) (text.bytes[i] ^ cipherKey[(i + text.salt) % keyLength] ^ mix);
    }

    return juce::String::fromUTF8 (plain.data(), (int) plain.size());
}

const juce::String& StoredTexts::get (Id id)
{
    static const std::array<juce::String, numIds> texts = decipherAll();
    static const juce::String none;

    const auto index = (std::size_t) id;
    return index < numIds ? texts[index] : none;
}

const StoredTexts::EncipheredText* StoredTexts::getEntries() noexcept
{
    return entries;
}

int StoredTexts::getNumEntries() noexcept
{
    return (int) (sizeof (entries) / sizeof (entries[0]));
}
