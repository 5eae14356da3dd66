#pragma once

// The literal texts the plug-in keeps out of plain sight in its binary (settings file
// names and keys, and later web addresses, preset folder names and the like). Each is
// stored enciphered and deciphered the first time any of them is asked for.
//
// Any thread may call get(); the first call deciphers all texts once (thread-safe static
// initialisation). Call it from the message thread in practice: the first call allocates.
//
// Adding a text: run tools/encipher_text.py <roleName> "<text>", add <roleName> to Id
// (before numTexts) and paste the two printed lines into StoredTexts.cpp.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

class StoredTexts
{
public:
    enum class Id
    {
        settingsFolderName,     // vendor folder of the settings file
        settingsFileSuffix,     // suffix of the settings file
        settingsOsxSubFolder,   // library sub-folder on macOS
        editorScaleKey,         // settings key of the editor scale
        instanceIdentifierKey,  // settings key of the instance identifier
        presetRootFolderName,   // first folder of the preset root, in the documents folder
        presetProductFolderName, // second folder of the preset root
        presetFileExtension,    // extension of preset files, with its leading point
        versionText,            // the program's version, shown in the info bar and stamped into factory presets
        productIdentifier,      // the product's identifier at the maker's web service
        webPageFirstParameterValue,  // first fixed parameter value of the web-page address
        webPageSecondParameterValue, // second fixed parameter value of the web-page address
        webPageBaseAddress,          // the maker's web page that the info bar's link opens
        webPageFirstParameterName,   // the web-page address's three parameter names
        webPageSecondParameterName,
        webPageThirdParameterName,
        advertisementEndpoint,  // default address of the advertisement request
        viewRegistrationEndpoint, // default address of the view registration
        advertisementPath,      // path of the advertisement request under a configured service address
        viewRegistrationPath,   // path of the view registration under a configured service address
        requestMethodText,      // method text of the advertisement request
        postMethodText,         // the method text that makes a web request a POST
        productParameterName,   // request parameter carrying the product identifier
        instanceParameterName,  // request parameter carrying the instance identifier
        advertisementParameterName, // request parameter carrying the advertisement's public id
        webServiceAddressKey,   // settings key of an optional web service address
        infobarLinkText,        // the info bar's link text, shown when the status line is empty
        infobarLinkValue,       // the value the info bar's link adds to the web-page address
        manualPageAddress,      // the manual's web page, opened from the settings menu
        numTexts
    };

    struct EncipheredText
    {
        Id id;
        std::uint8_t salt;
        const std::uint8_t* bytes;
        std::size_t size;
    };

    // The deciphered text; an empty text for an id that has no stored entry.
    static const juce::String& get (Id id);

    static juce::String decipher (const EncipheredText& text);

    // The stored table, for tests that check the texts are really enciphered.
    static const EncipheredText* getEntries() noexcept;
    static int getNumEntries() noexcept;
};
