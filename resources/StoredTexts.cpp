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
    const std::uint8_t advertisementEndpointBytes[] = { 0xaf, 0xba, 0x3a, 0xb9, 0x26, 0x43, 0xe3, 0x4f, 0xe7, 0x06, 0x6d, 0xf9, 0x56, 0xe0, 0xf0, 0x31, 0xe6, 0x6b, 0xf1, 0xeb, 0x6c, 0xc7, 0x11, 0x34, 0x97, 0x23, 0xc1, 0x36, 0x01, 0xa5, 0x24, 0xa3, 0xce, 0x0a, 0x81, 0x1a, 0x45, 0xb0, 0x02, 0xe4, 0x5b, 0x74, 0xd1, 0x40, 0xe9, 0xd2, 0x1a, 0x9e, 0x13 };
    const std::uint8_t viewRegistrationEndpointBytes[] = { 0xe5, 0x55, 0xd0, 0xb8, 0x1f, 0xe1, 0x48, 0x08, 0xa4, 0x4e, 0xbf, 0x31, 0x56, 0x95, 0x53, 0xcf, 0xcc, 0x24, 0xfb, 0x4a, 0xd5, 0xe5, 0x1a, 0x93, 0x74, 0x0b, 0x93, 0x1e, 0xa1, 0xb0, 0x27, 0xdd, 0x04, 0xe5, 0xeb, 0x1b, 0xfc, 0x12, 0x69, 0xe3, 0x58, 0xfc, 0x03, 0x08, 0xe9, 0x27, 0xb9, 0xf7, 0x74, 0xd4, 0x43 };
    const std::uint8_t advertisementPathBytes[] = { 0x65, 0x8f, 0x39 };
    const std::uint8_t viewRegistrationPathBytes[] = { 0x28, 0x0d, 0xd4, 0x12, 0xb8 };
    const std::uint8_t requestMethodTextBytes[] = { 0x9a, 0xa8, 0x09 };
    const std::uint8_t postMethodTextBytes[] = { 0x69, 0x8a, 0x1a, 0x25 };
    const std::uint8_t productParameterNameBytes[] = { 0xd7, 0x1c, 0xc1, 0x0d, 0x40, 0xba, 0x18, 0xdf, 0x5d, 0x67 };
    const std::uint8_t instanceParameterNameBytes[] = { 0x1d, 0xad, 0x0c, 0x5b, 0xbe, 0x4d, 0x96, 0xda, 0x68, 0x97, 0x5a };
    const std::uint8_t advertisementParameterNameBytes[] = { 0x14, 0xa9, 0x9f, 0x08, 0xc6, 0x0d, 0xe3, 0xab, 0x09, 0xd1, 0x14, 0x6d };
    const std::uint8_t webServiceAddressKeyBytes[] = { 0xda, 0x24, 0xe6, 0x7b, 0x29, 0xc9, 0x31, 0xae, 0x94, 0x2e, 0xec, 0x03, 0xbb, 0xa4, 0x33, 0xb2, 0x2e };
    const std::uint8_t infobarLinkTextBytes[] = { 0xeb, 0xe0, 0x6e, 0xdf, 0x49, 0x3a, 0xc5, 0x3b, 0x98, 0xd3, 0x45, 0xbe, 0x27, 0xbd, 0xda, 0x1e, 0xc3, 0x01 };
    const std::uint8_t infobarLinkValueBytes[] = { 0x3e, 0xc5, 0x2b, 0xa8, 0xdd, 0x17, 0xc4, 0x4c, 0x51, 0xb8, 0x7a, 0xd3 };
    const std::uint8_t manualPageAddressBytes[] = { 0x85, 0x69, 0x19, 0xc3, 0x0e, 0xcf, 0x17, 0x5f, 0xca, 0x12, 0xf8, 0xa8, 0x1b, 0xe8, 0x58, 0x95, 0xce, 0x3d, 0x93, 0x0a, 0x43, 0xf3, 0x69, 0xec, 0xe2, 0x73, 0xe8, 0x65, 0xd1, 0xa2, 0x57, 0xa4, 0x21, 0x50, 0xbe, 0x23, 0xb4, 0x3b, 0x3c, 0xbf, 0x2c, 0xa9, 0xd8, 0x17, 0xf3, 0x48, 0x60, 0xf0, 0x71 };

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
        { StoredTexts::Id::advertisementEndpoint, 89, advertisementEndpointBytes, sizeof (advertisementEndpointBytes) },
        { StoredTexts::Id::viewRegistrationEndpoint, 45, viewRegistrationEndpointBytes, sizeof (viewRegistrationEndpointBytes) },
        { StoredTexts::Id::advertisementPath, 112, advertisementPathBytes, sizeof (advertisementPathBytes) },
        { StoredTexts::Id::viewRegistrationPath, 181, viewRegistrationPathBytes, sizeof (viewRegistrationPathBytes) },
        { StoredTexts::Id::requestMethodText, 36, requestMethodTextBytes, sizeof (requestMethodTextBytes) },
        { StoredTexts::Id::postMethodText, 226, postMethodTextBytes, sizeof (postMethodTextBytes) },
        { StoredTexts::Id::productParameterName, 185, productParameterNameBytes, sizeof (productParameterNameBytes) },
        { StoredTexts::Id::instanceParameterName, 209, instanceParameterNameBytes, sizeof (instanceParameterNameBytes) },
        { StoredTexts::Id::advertisementParameterName, 120, advertisementParameterNameBytes, sizeof (advertisementParameterNameBytes) },
        { StoredTexts::Id::webServiceAddressKey, 77, webServiceAddressKeyBytes, sizeof (webServiceAddressKeyBytes) },
        { StoredTexts::Id::infobarLinkText, 91, infobarLinkTextBytes, sizeof (infobarLinkTextBytes) },
        { StoredTexts::Id::infobarLinkValue, 133, infobarLinkValueBytes, sizeof (infobarLinkValueBytes) },
        { StoredTexts::Id::manualPageAddress, 212, manualPageAddressBytes, sizeof (manualPageAddressBytes) },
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
