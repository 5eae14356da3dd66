#include "processor/SettingsManager.h"

#include "support/ScopedTestHome.h"
#include "support/ScopedUnprivileged.h"

#include <gtest/gtest.h>

namespace
{
    juce::File settingsFile()
    {
        return SettingsManager::getOptions().getDefaultFile();
    }

    bool isLowercaseHex32 (const juce::String& text)
    {
        return text.length() == 32 && text.containsOnly ("0123456789abcdef");
    }

    bool canWriteInto (const juce::File& folder)
    {
        ScopedUnprivileged unprivileged;
        const auto probe = folder.getChildFile ("probe");
        const bool written = probe.replaceWithText ("x");
        probe.deleteFile();
        return written;
    }
}

class SettingsManagerTest : public ::testing::Test
{
protected:
    ScopedTestHome home;
};

TEST_F (SettingsManagerTest, FileLivesUnderTheUsersConfigFolder)
{
    const auto file = settingsFile();
    EXPECT_TRUE (file.isAChildOf (home.getFolder().getChildFile (".config"))) << file.getFullPathName();
    EXPECT_EQ (file.getFileName(), juce::String ("Ostrel Spindown") + file.getFileExtension());
}

TEST_F (SettingsManagerTest, FirstStartCreatesTheFolderAndAFileWithoutValues)
{
    const auto file = settingsFile();
    ASSERT_FALSE (file.getParentDirectory().exists());

    SettingsManager settings;

    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (SettingsManagerTest, KeyNeverWrittenReadsEmpty)
{
    SettingsManager settings;
    EXPECT_TRUE (settings.get ("neverWritten").isEmpty());
    EXPECT_TRUE (settings.get (SettingsManager::getEditorScaleKey()).isEmpty());
}

TEST_F (SettingsManagerTest, ValueSetOnOneManagerIsSeenAtOnceByAnother)
{
    SettingsManager writer, reader;
    ASSERT_TRUE (reader.get ("editorScale").isEmpty());

    EXPECT_TRUE (writer.set ("editorScale", "1.5"));
    EXPECT_EQ (reader.get ("editorScale"), "1.5");

    EXPECT_TRUE (writer.set ("editorScale", "1.0"));
    EXPECT_EQ (reader.get ("editorScale"), "1.0");
}

TEST_F (SettingsManagerTest, KeysAreCaseSensitive)
{
    SettingsManager settings;
    ASSERT_TRUE (settings.set ("Scale", "1.5"));
    EXPECT_TRUE (settings.get ("scale").isEmpty());
    EXPECT_TRUE (settings.get ("SCALE").isEmpty());
    EXPECT_EQ (settings.get ("Scale"), "1.5");
}

TEST_F (SettingsManagerTest, RemoveDeletesEveryListedKeyAndKeepsTheRest)
{
    SettingsManager settings;
    settings.set ("a", "1");
    settings.set ("b", "2");
    settings.set ("c", "3");

    EXPECT_TRUE (settings.remove ({ "a", "c", "missing" }));

    SettingsManager other;
    EXPECT_TRUE (other.get ("a").isEmpty());
    EXPECT_EQ (other.get ("b"), "2");
    EXPECT_TRUE (other.get ("c").isEmpty());
}

TEST_F (SettingsManagerTest, ReadOnlyFolderRefusesWritesAndKeepsTheOldValue)
{
    SettingsManager settings;
    ASSERT_TRUE (settings.set ("editorScale", "1.5"));

    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.setReadOnly (true, true));

    if (canWriteInto (folder))
        GTEST_SKIP() << "file permissions are not enforced here";

    {
        ScopedUnprivileged unprivileged;
        EXPECT_FALSE (settings.set ("editorScale", "1.0"));
        EXPECT_FALSE (settings.remove ({ "editorScale" }));
        EXPECT_EQ (settings.get ("editorScale"), "1.5");
    }

    folder.setReadOnly (false, true);
    EXPECT_EQ (SettingsManager().get ("editorScale"), "1.5");
}

TEST_F (SettingsManagerTest, UnwritableSettingsPathMakesSetFailAndGetEmpty)
{
    // A plain file where the settings folder should be: nothing can be created below it.
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    SettingsManager settings;
    EXPECT_FALSE (settings.set ("editorScale", "1.5"));
    EXPECT_TRUE (settings.get ("editorScale").isEmpty());
    EXPECT_FALSE (settings.remove ({ "editorScale" }));
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

TEST_F (SettingsManagerTest, InstanceIdentifierIsStableUntilRemovedThenRenewed)
{
    SettingsManager settings;
    const auto first = settings.getInstanceIdentifier();
    EXPECT_TRUE (isLowercaseHex32 (first)) << first;
    EXPECT_EQ (settings.getInstanceIdentifier(), first);
    EXPECT_EQ (SettingsManager().getInstanceIdentifier(), first);
    EXPECT_EQ (settings.get (SettingsManager::getInstanceIdentifierKey()), first);

    ASSERT_TRUE (settings.remove ({ SettingsManager::getInstanceIdentifierKey() }));
    const auto renewed = settings.getInstanceIdentifier();
    EXPECT_TRUE (isLowercaseHex32 (renewed)) << renewed;
    EXPECT_NE (renewed, first);
    EXPECT_EQ (settings.getInstanceIdentifier(), renewed);
}

TEST_F (SettingsManagerTest, InstanceIdentifierIsAVersion4Uuid)
{
    const auto id = SettingsManager().getInstanceIdentifier();
    ASSERT_TRUE (isLowercaseHex32 (id));
    EXPECT_EQ (id[12], '4');                          // high nibble of byte 6
    EXPECT_TRUE (juce::String ("89ab").containsChar (id[16]));  // top bits of byte 8 are 10
}
