#include "platform/BrowserLauncher.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordedLaunches
    {
        RecordedLaunches()
        {
            BrowserLauncher::setLaunchFunctionForTesting ([this] (const juce::StringArray& commandLine)
                                                          { launches.add (commandLine); return true; });
        }

        ~RecordedLaunches() { BrowserLauncher::setLaunchFunctionForTesting ({}); }

        juce::Array<juce::StringArray> launches;
    };
}

TEST (BrowserLauncher, OnlyHttpAndHttpsAddressesAreOpened)
{
    struct Case { const char* address; bool opened; };
    const Case cases[] = {
        { "https://quorin-dsp.invalid/", true },
        { "http://quorin-dsp.invalid/a?b=c#d", true },
        { "HTTPS://QUORIN-DSP.INVALID", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "xterm", false },
        { "ftp://quorin-dsp.invalid/", false },
        { "https://", false },
        { "https:///path", false },
        { " https://quorin-dsp.invalid/", false },
        { "https://quorin-dsp.invalid/ --help", false },
        { "https://quorin-dsp.invalid/\nrm -rf", false },
        { "-https://quorin-dsp.invalid/", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        RecordedLaunches recorded;
        EXPECT_EQ (BrowserLauncher::openWebAddress (c.address), c.opened) << c.address;
        EXPECT_EQ (recorded.launches.size(), c.opened ? 1 : 0) << c.address;
    }
}

TEST (BrowserLauncher, ShellCharactersTravelAsOneLiteralArgument)
{
    const juce::String address ("https://quorin-dsp.invalid/$(touch${IFS}pwned)`id`'\";|&<>");
    RecordedLaunches recorded;
    ASSERT_TRUE (BrowserLauncher::openWebAddress (address));
    ASSERT_EQ (recorded.launches.size(), 1);
    EXPECT_EQ (recorded.launches[0], juce::StringArray ("xdg-open", address));
}

TEST (BrowserLauncher, FoldersOpenOnlyWhenTheyExist)
{
    RecordedLaunches recorded;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_TRUE (BrowserLauncher::openFolder (folder));
    EXPECT_FALSE (BrowserLauncher::openFolder (folder.getChildFile ("no such folder here")));
    ASSERT_EQ (recorded.launches.size(), 1);
    EXPECT_EQ (recorded.launches[0], juce::StringArray ("xdg-open", folder.getFullPathName()));
}
