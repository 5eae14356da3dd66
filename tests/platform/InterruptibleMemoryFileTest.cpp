#include "platform/InterruptibleMemoryFile.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST (InterruptibleMemoryFile, ReadsTheMemoryInSmallStepsAskingBeforeEach)
{
    std::vector<unsigned char> memory (3 * InterruptibleMemoryFile::readStep + 5);
    std::iota (memory.begin(), memory.end(), (unsigned char) 0);

    int asked = 0;
    const std::function<bool()> never = [&asked] { ++asked; return false; };
    InterruptibleMemoryFile file (memory.data(), memory.size(), never);
    ASSERT_NE (file.get(), nullptr);

    std::vector<unsigned char> read (memory.size() + 10);
    EXPECT_EQ (std::fread (read.data(), 1, read.size(), file.get()), memory.size());
    read.resize (memory.size());
    EXPECT_EQ (read, memory);
    EXPECT_GE (asked, 4);  // one question per step, at least
}

TEST (InterruptibleMemoryFile, AReadFailsOnceAskedToStop)
{
    std::vector<unsigned char> memory (10 * InterruptibleMemoryFile::readStep, 7);
    bool stop = false;
    const std::function<bool()> shouldStop = [&stop] { return stop; };
    InterruptibleMemoryFile file (memory.data(), memory.size(), shouldStop);
    ASSERT_NE (file.get(), nullptr);

    unsigned char buffer[100];
    EXPECT_EQ (std::fread (buffer, 1, sizeof (buffer), file.get()), sizeof (buffer));

    stop = true;
    std::vector<unsigned char> rest (memory.size());
    EXPECT_LT (std::fread (rest.data(), 1, rest.size(), file.get()), rest.size() - InterruptibleMemoryFile::readStep);
    EXPECT_NE (std::ferror (file.get()), 0);
}
