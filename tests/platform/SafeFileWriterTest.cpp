#include "platform/SafeFileWriter.h"

#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    bool write (const juce::File& f, const char* text)
    {
        return SafeFileWriter::createNew (f, text, std::strlen (text)) == SafeFileWriter::Outcome::written;
    }
}

TEST (SafeFileWriter, CreateNewNeverReplacesWhateverHasTheName)
{
    ScopedTestHome home;
    const auto folder = home.getFolder();
    const auto path = [&] (const char* name) { return folder.getChildFile (name); };

    ASSERT_TRUE (path ("file").replaceWithText ("old"));
    ASSERT_TRUE (path ("folder").createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (path ("fifo").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("nowhere", path ("dangling").getFullPathName().toRawUTF8()), 0);

    for (const auto* name : { "file", "folder", "fifo", "dangling" })
        EXPECT_EQ (SafeFileWriter::createNew (path (name), "new", 3), SafeFileWriter::Outcome::nameTaken) << name;

    EXPECT_TRUE (write (path ("fresh"), "new"));
    EXPECT_EQ (path ("fresh").loadFileAsString(), "new");
    EXPECT_EQ (path ("file").loadFileAsString(), "old");

    EXPECT_EQ (SafeFileWriter::createNew (path ("missing folder/x"), "new", 3), SafeFileWriter::Outcome::failed);

    // No temporary file is left, whatever the outcome.
    EXPECT_EQ (namesIn (folder), juce::StringArray ("dangling", "fifo", "file", "folder", "fresh"));
}

TEST (SafeFileWriter, ReplaceWritesWholeFilesAndLeavesNoTemporary)
{
    ScopedTestHome home;
    const auto target = home.getFolder().getChildFile ("settings");

    ASSERT_TRUE (SafeFileWriter::replace (target, "first", 5));
    ASSERT_TRUE (SafeFileWriter::replace (target, "second", 6));
    EXPECT_EQ (target.loadFileAsString(), "second");

    // A folder in the way: the write fails and nothing is left behind.
    const auto blocked = home.getFolder().getChildFile ("blocked");
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (SafeFileWriter::replace (blocked, "x", 1));

    EXPECT_EQ (namesIn (home.getFolder()), juce::StringArray ("blocked", "settings"));
}

TEST (SafeFileWriter, TemporaryNamesAreHiddenHexNamesEndingInTmp)
{
    for (const auto* name : { ".write-0.tmp", ".write-0123456789abcdef.tmp", ".write-ff.tmp" })
        EXPECT_TRUE (SafeFileWriter::isTemporaryFileName (name)) << name;

    for (const auto* name : { ".write-.tmp", ".write-0123456789abcdef0.tmp", ".write-ABC.tmp", ".write-xyz.tmp",
                              "write-1.tmp", ".write-1.tmpx", ".write-1" })
        EXPECT_FALSE (SafeFileWriter::isTemporaryFileName (name)) << name;
}
