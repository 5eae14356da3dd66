#include "platform/RegularFileReader.h"

#include "support/ScopedTestHome.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr std::size_t cap = 1000;
    using Outcome = RegularFileReader::Outcome;
}

TEST (RegularFileReader, ReadsRegularFilesUpToTheCapAndNothingElse)
{
    ScopedTestHome home;
    const auto folder = home.getFolder();
    const auto path = [&] (const char* name) { return folder.getChildFile (name); };

    juce::MemoryBlock exactly (cap, true), oneMore (cap + 1, true);
    ASSERT_TRUE (path ("exactly").replaceWithData (exactly.getData(), exactly.getSize()));
    ASSERT_TRUE (path ("oneMore").replaceWithData (oneMore.getData(), oneMore.getSize()));
    ASSERT_TRUE (path ("empty").create().wasOk());
    ASSERT_TRUE (path ("folder").createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (path ("fifo").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (path ("exactly").getFullPathName().toRawUTF8(), path ("linkToFile").getFullPathName().toRawUTF8()), 0);

    const struct { juce::File file; Outcome outcome; std::size_t bytes; } cases[] = {
        { path ("exactly"), Outcome::read, cap },
        { path ("linkToFile"), Outcome::read, cap },
        { path ("empty"), Outcome::read, 0 },
        { path ("oneMore"), Outcome::tooLarge, 0 },
        { path ("missing"), Outcome::missing, 0 },
        { path ("exactly").getChildFile ("below a file"), Outcome::missing, 0 },
        { juce::File(), Outcome::missing, 0 },
        { path ("folder"), Outcome::notRegularFile, 0 },
        { path ("fifo"), Outcome::notRegularFile, 0 },
        { path ("zero"), Outcome::notRegularFile, 0 },
    };

    Watchdog watchdog ("reading the files");
    for (const auto& c : cases)
    {
        const auto contents = RegularFileReader::read (c.file, cap);
        EXPECT_EQ (contents.outcome, c.outcome) << c.file.getFullPathName();
        EXPECT_EQ (contents.bytes.getSize(), c.bytes) << c.file.getFullPathName();
    }
}

// A size taken before reading is no limit: files under /proc report a size of 0 and hold
// more, a file may grow while it is read.
TEST (RegularFileReader, TheCapHoldsForFilesLargerThanTheySay)
{
    const juce::File status ("/proc/self/status");
    ASSERT_EQ (status.getSize(), 0);

    const auto whole = RegularFileReader::read (status, 1 << 20);
    ASSERT_EQ (whole.outcome, Outcome::read);
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (whole.bytes.getData()), (int) whole.bytes.getSize())
                     .contains ("VmRSS"));

    const auto capped = RegularFileReader::read (status, 16);
    EXPECT_EQ (capped.outcome, Outcome::tooLarge);
    EXPECT_EQ (capped.bytes.getSize(), 0u);
}
