#include "processor/SettingsManager.h"

#include "processor/PluginProcessor.h"
#include "support/ScopedTestHome.h"
#include "support/ScopedUnprivileged.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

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

//==============================================================================
// Whatever lies at the settings path, the plug-in's constructor returns at once with the
// defaults: the file holds two short values, so anything that is not a small XML property
// file of ours reads as no values at all.
namespace
{
    // JUCE's compressed properties format: "CPRP", then a zlib stream of the binary format
    // (a value count, then key and value strings). This one claims 2^31 - 1 values and
    // inflates to about a gigabyte of zeros from one megabyte: the same flushed deflate
    // segment of a megabyte of zeros, over and over.
    juce::MemoryBlock makeCompressedPropertiesBomb()
    {
        juce::MemoryOutputStream file;
        file.preallocate ((1 << 20) + (1 << 16));
        file.write ("CPRP", 4);
        z_stream stream {};
        if (deflateInit2 (&stream, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};

        std::vector<unsigned char> zeros (1 << 20), out (1 << 20);
        const auto compress = [&] (const unsigned char* data, size_t size)
        {
            stream.next_in = const_cast<unsigned char*> (data);
            stream.avail_in = (uInt) size;
            stream.next_out = out.data();
            stream.avail_out = (uInt) out.size();
            deflate (&stream, Z_FULL_FLUSH);
            return juce::MemoryBlock (out.data(), out.size() - stream.avail_out);
        };

        const unsigned char count[] = { 0xff, 0xff, 0xff, 0x7f };
        file << compress (count, sizeof (count));
        const auto segment = compress (zeros.data(), zeros.size());
        deflateEnd (&stream);

        while (file.getDataSize() < (1 << 20))
            file << segment;
        return file.getMemoryBlock();
    }

    struct HostileSettings
    {
        const char* name;
        std::function<bool (const juce::File& path)> make;
        // A FIFO, a folder or a link at the path is not ours to replace.
        bool leftInPlace;
    };

    void PrintTo (const HostileSettings& s, std::ostream* os) { *os << s.name; }

    bool writeText (const juce::File& path, const juce::String& text)
    {
        return path.replaceWithText (text, false, false, nullptr);
    }

    juce::String nested (int depth)
    {
        return "<PROPERTIES>" + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth)
             + "</PROPERTIES>";
    }

    const HostileSettings hostileSettings[] = {
        { "ProcessingInstructionBeforeText",
          [] (const juce::File& p) { return writeText (p, "<PROPERTIES><?p?>x</PROPERTIES>"); }, false },
        { "DocumentTypeNamingDevZero",
          [] (const juce::File& p) { return writeText (p, "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES>&x;</PROPERTIES>"); },
          false },
        { "AMillionNestedElements", [] (const juce::File& p) { return writeText (p, nested (1000000)); }, false },
        { "TenThousandNestedElements", [] (const juce::File& p) { return writeText (p, nested (10000)); }, false },
        { "CompressedPropertiesBomb",
          [] (const juce::File& p) { const auto bomb = makeCompressedPropertiesBomb(); return bomb.getSize() > 0 && p.replaceWithData (bomb.getData(), bomb.getSize()); },
          false },
        { "BinaryProperties",
          [] (const juce::File& p)
          {
              juce::MemoryOutputStream out;
              out.write ("PROP", 4);
              out.writeInt (1);
              out.writeString (SettingsManager::getEditorScaleKey());
              out.writeString ("1.5");
              return p.replaceWithData (out.getData(), out.getDataSize());
          },
          false },
        { "Fifo", [] (const juce::File& p) { return ::mkfifo (p.getFullPathName().toRawUTF8(), 0644) == 0; }, true },
        { "LinkToDevZero", [] (const juce::File& p) { return ::symlink ("/dev/zero", p.getFullPathName().toRawUTF8()) == 0; }, true },
        { "Folder", [] (const juce::File& p) { return p.createDirectory().wasOk(); }, true },
    };

    juce::String kindOf (const juce::File& path)
    {
        struct stat info {};
        if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
            return "nothing";
        if (S_ISFIFO (info.st_mode)) return "fifo";
        if (S_ISDIR (info.st_mode))  return "folder";
        if (S_ISLNK (info.st_mode))  return "link";
        if (S_ISREG (info.st_mode))  return "file";
        return "other";
    }
}

class HostileSettingsFile : public ::testing::TestWithParam<HostileSettings>
{
protected:
    ScopedTestHome home;
};

TEST_P (HostileSettingsFile, ThePluginStartsAtOnceWithDefaultsAndLeavesWhatIsNotAFileAlone)
{
    const auto path = settingsFile();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    ASSERT_TRUE (GetParam().make (path));
    const auto kindBefore = kindOf (path);

    {
        Watchdog watchdog ("the settings store's constructor and first read");
        SettingsManager settings;
        EXPECT_TRUE (settings.get (SettingsManager::getEditorScaleKey()).isEmpty());
        EXPECT_LT (watchdog.elapsedMs(), 1000.0);
    }

    {
        Watchdog watchdog ("the plug-in's constructor");
        PluginProcessor processor;
        EXPECT_LT (watchdog.elapsedMs(), 1000.0);
        EXPECT_EQ (processor.presetName.get(), "Default Preset");
    }

    if (GetParam().leftInPlace)
    {
        EXPECT_EQ (kindOf (path), kindBefore) << "what lay at the settings path was replaced";
    }
}

INSTANTIATE_TEST_SUITE_P (SettingsPath, HostileSettingsFile, ::testing::ValuesIn (hostileSettings),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Temporary files that settings saves killed part way left behind: the settings store
// removes its own once they are a minute old, and nothing else.
TEST_F (SettingsManagerTest, StaleTemporaryFilesOfSavesAreRemovedAndNothingElse)
{
    SettingsManager first;
    const auto folder = settingsFile().getParentDirectory();
    const auto twoMinutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
    const auto settingsName = settingsFile().getFileNameWithoutExtension();
    const auto suffix = settingsFile().getFileExtension();

    struct Leftover { juce::String name; bool old; bool removed; };
    const Leftover leftovers[] = {
        { ".write-0123456789abcdef.tmp",              true,  true },
        { settingsName + "_temp1a2b3c4d" + suffix,    true,  true },   // an earlier build's saves
        { settingsName + "_temp9" + suffix,           true,  true },
        { ".write-fedcba9876543210.tmp",              false, false },  // a save running right now
        { settingsName + "_temp5e6f7a8b" + suffix,    false, false },
        { settingsName + "_tempnotes" + suffix,       true,  false },  // not the pattern
        { "Another Product_temp1a2b3c4d" + suffix,    true,  false },
        { settingsName + "_temp1a2b3c4d.txt",         true,  false },
        { ".hidden",                                  true,  false },
    };

    for (const auto& l : leftovers)
    {
        const auto f = folder.getChildFile (l.name);
        ASSERT_TRUE (f.replaceWithText ("x"));
        if (l.old)
        {
            ASSERT_TRUE (f.setLastModificationTime (twoMinutesAgo));
        }
    }
    ASSERT_TRUE (settingsFile().setLastModificationTime (twoMinutesAgo));

    SettingsManager next;

    for (const auto& l : leftovers)
        EXPECT_EQ (folder.getChildFile (l.name).existsAsFile(), ! l.removed) << l.name;
    EXPECT_TRUE (settingsFile().existsAsFile());
}
