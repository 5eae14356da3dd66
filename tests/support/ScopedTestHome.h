#pragma once

// Gives one test its own empty home folder (below the HOME that CTest sets for the test
// run) and restores HOME afterwards, so tests that create settings or preset files never
// see each other's files, even when CTest runs them in parallel. JUCE reads HOME on every
// folder lookup, so the change takes effect at once.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

class ScopedTestHome
{
public:
    ScopedTestHome()
    {
        const char* current = std::getenv ("HOME");
        previous = current != nullptr ? juce::String (current) : juce::String();

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = info != nullptr ? juce::String (info->test_suite_name()) + "." + info->name()
                                          : juce::String ("no-test");
        const juce::File base = previous.isNotEmpty() ? juce::File (previous)
                                                      : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("test-" + juce::File::createLegalFileName (name).replaceCharacter ('/', '_'));
        folder.deleteRecursively();
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTestHome()
    {
        if (previous.isNotEmpty())
            ::setenv ("HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::String previous;
    juce::File folder;
};
