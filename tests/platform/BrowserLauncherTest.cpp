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

// xdg-open and the browser read an address as text: a control character, a space of any
// script, a line or paragraph separator or an invisible formatting character (bidirectional
// overrides, zero-width characters, the byte-order mark, tag characters) can break it up,
// reorder what is shown or hide what is opened, so an address holding one is not opened.
TEST (BrowserLauncher, AddressesWithAnyControlSpaceSeparatorOrInvisibleFormattingAreNotOpened)
{
    const juce::juce_wchar refused[] = {
        0x0001, 0x001f, 0x0020, 0x007f,                          // ASCII controls, space, DEL
        0x0080, 0x0085, 0x009b, 0x009f,                          // C1 controls (NEL, CSI)
        0x00a0, 0x1680, 0x2000, 0x2007, 0x200a, 0x202f, 0x205f, 0x3000,  // spaces
        0x2028, 0x2029,                                          // line and paragraph separators
        0x00ad, 0x061c, 0x180e, 0x200b, 0x200d, 0x200e, 0x200f,  // soft hyphen, marks, zero widths
        0x202a, 0x202e, 0x2060, 0x2064, 0x2066, 0x2069, 0x206f,  // bidirectional embeddings, isolates
        0xfeff, 0xfff9, 0xfffb,                                  // byte-order mark, annotations
        0x115f, 0x1160, 0x3164, 0xffa0,                          // Hangul fillers (blank letters)
        0x034f, 0xfe00, 0xfe0f,                                  // grapheme joiner, variation selectors
        0x110bd, 0x1d173, 0xe0001, 0xe0020, 0xe007f, 0xe0100,    // format, tag characters
    };

    for (const auto c : refused)
    {
        const juce::String character = juce::String::charToString (c);
        const juce::String addresses[] = {
            "https://quorin-dsp" + character + ".invalid/",
            "https://quorin-dsp.invalid/a" + character + "b",
            "https://quorin-dsp.invalid/offer" + character,
        };

        for (const auto& address : addresses)
        {
            RecordedLaunches recorded;
            EXPECT_FALSE (BrowserLauncher::isWebAddress (address)) << "U+" << juce::String::toHexString ((int) c);
            EXPECT_FALSE (BrowserLauncher::openWebAddress (address)) << "U+" << juce::String::toHexString ((int) c);
            EXPECT_EQ (recorded.launches.size(), 0) << "U+" << juce::String::toHexString ((int) c);
        }
    }

    // Letters and signs of any script still make an address.
    const char* const opened[] = {
        "https://b\xc3\xbc" "cher.example/stra\xc3\x9f" "e?q=\xc3\xa9t\xc3\xa9",
        "https://\xe4\xbe\x8b\xe3\x81\x88.\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88/\xe2\x82\xac",
        "https://example.invalid/\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82#\xf0\x9f\x8e\xb5",
    };

    for (const auto* text : opened)
    {
        const auto address = juce::String::fromUTF8 (text);
        RecordedLaunches recorded;
        EXPECT_TRUE (BrowserLauncher::openWebAddress (address)) << address;
        ASSERT_EQ (recorded.launches.size(), 1) << address;
        EXPECT_EQ (recorded.launches[0], juce::StringArray ("xdg-open", address));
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
