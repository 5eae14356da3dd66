#include "resources/StoredTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    struct Expected
    {
        StoredTexts::Id id;
        const char* text;
    };

    const Expected expectedTexts[] = {
        { StoredTexts::Id::settingsFolderName, "Quorin DSP" },
        { StoredTexts::Id::settingsFileSuffix, ".settings" },
        { StoredTexts::Id::settingsOsxSubFolder, "Application Support" },
        { StoredTexts::Id::editorScaleKey, "editorScale" },
        { StoredTexts::Id::instanceIdentifierKey, "instanceId" },
        { StoredTexts::Id::presetRootFolderName, "Quorin DSP" },
        { StoredTexts::Id::presetProductFolderName, "Ostrel Spindown" },
        { StoredTexts::Id::presetFileExtension, ".ospreset" },
        { StoredTexts::Id::versionText, "3.0.0" },
        { StoredTexts::Id::productIdentifier, "ostrel-spindown" },
        { StoredTexts::Id::webPageFirstParameterValue, "plugin" },
        { StoredTexts::Id::webPageSecondParameterValue, "ostrel-spindown-info" },
        { StoredTexts::Id::advertisementEndpoint, "https://service.quorin-dsp.invalid/spindown/v1/ad" },
        { StoredTexts::Id::viewRegistrationEndpoint, "https://service.quorin-dsp.invalid/spindown/v1/view" },
        { StoredTexts::Id::advertisementPath, "/ad" },
        { StoredTexts::Id::viewRegistrationPath, "/view" },
        { StoredTexts::Id::requestMethodText, "GET" },
        { StoredTexts::Id::postMethodText, "POST" },
        { StoredTexts::Id::productParameterName, "product_id" },
        { StoredTexts::Id::instanceParameterName, "instance_id" },
        { StoredTexts::Id::advertisementParameterName, "ad_public_id" },
        { StoredTexts::Id::webServiceAddressKey, "webServiceAddress" },
    };
}

TEST (StoredTexts, EachTextDeciphersToItsValue)
{
    for (const auto& expected : expectedTexts)
        EXPECT_EQ (StoredTexts::get (expected.id), juce::String::fromUTF8 (expected.text))
            << "id " << (int) expected.id;
}

TEST (StoredTexts, EveryIdHasExactlyOneStoredText)
{
    std::set<int> seen;
    for (int i = 0; i < StoredTexts::getNumEntries(); ++i)
    {
        const int id = (int) StoredTexts::getEntries()[i].id;
        EXPECT_TRUE (seen.insert (id).second) << "id " << id << " stored twice";
        EXPECT_TRUE (StoredTexts::get (StoredTexts::getEntries()[i].id).isNotEmpty());
    }
    EXPECT_EQ ((int) seen.size(), (int) StoredTexts::Id::numTexts);
}

TEST (StoredTexts, StoredBytesDoNotContainThePlainText)
{
    for (int i = 0; i < StoredTexts::getNumEntries(); ++i)
    {
        const auto& entry = StoredTexts::getEntries()[i];
        const juce::String plain = StoredTexts::get (entry.id);
        const juce::String stored (reinterpret_cast<const char*> (entry.bytes), entry.size);
        EXPECT_FALSE (stored.containsIgnoreCase (plain)) << plain;
        EXPECT_NE ((size_t) plain.getNumBytesAsUTF8(), 0u);
        EXPECT_EQ ((size_t) plain.getNumBytesAsUTF8(), entry.size);
    }
}

TEST (StoredTexts, UnknownIdGivesAnEmptyText)
{
    EXPECT_TRUE (StoredTexts::get (StoredTexts::Id::numTexts).isEmpty());
}
