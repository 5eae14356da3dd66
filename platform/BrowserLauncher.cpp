#include "platform/BrowserLauncher.h"

#if JUCE_LINUX || JUCE_BSD
 #include "platform/DetachedProcess.h"
#endif

namespace
{
    juce::SpinLock launchFunctionLock;

    // Characters that break an address up or hide part of it where it is read as text (by
    // xdg-open, a desktop file's Exec line, the browser's address bar): every control
    // (Unicode Cc), space (Zs), line and paragraph separator (Zl, Zp) and format character
    // (Cf, Unicode 15: the soft hyphen, bidirectional marks, embeddings and isolates,
    // zero-width characters, the byte-order mark, tag characters...), and the other
    // characters Unicode lists as default-ignorable that draw as nothing (the combining
    // grapheme joiner, Hangul fillers, Khmer and Mongolian invisible vowels and selectors,
    // variation selectors). Ranges of code points, inclusive, in ascending order.
    constexpr juce::juce_wchar notInAnAddress[][2] = {
        { 0x0000, 0x0020 }, { 0x007f, 0x00a0 }, { 0x00ad, 0x00ad }, { 0x034f, 0x034f },
        { 0x0600, 0x0605 }, { 0x061c, 0x061c }, { 0x06dd, 0x06dd }, { 0x070f, 0x070f },
        { 0x0890, 0x0891 }, { 0x08e2, 0x08e2 }, { 0x115f, 0x1160 }, { 0x1680, 0x1680 },
        { 0x17b4, 0x17b5 }, { 0x180b, 0x180f }, { 0x2000, 0x200f }, { 0x2028, 0x202f },
        { 0x205f, 0x206f }, { 0x3000, 0x3000 }, { 0x3164, 0x3164 }, { 0xfe00, 0xfe0f },
        { 0xfeff, 0xfeff }, { 0xffa0, 0xffa0 }, { 0xfff9, 0xfffb }, { 0x110bd, 0x110bd },
        { 0x110cd, 0x110cd }, { 0x13430, 0x1343f }, { 0x1bca0, 0x1bca3 }, { 0x1d173, 0x1d17a },
        { 0xe0000, 0xe0fff },
    };

    bool isNeverInAnAddress (juce::juce_wchar c)
    {
        for (const auto& range : notInAnAddress)
        {
            if (c < range[0])
                return false;
            if (c <= range[1])
                return true;
        }
        return false;
    }

    BrowserLauncher::LaunchFunction& launchFunctionForTesting()
    {
        static BrowserLauncher::LaunchFunction function;
        return function;
    }
}

bool BrowserLauncher::isWebAddress (const juce::String& address)
{
    const auto trimmed = address.trim();
    if (trimmed != address || trimmed.isEmpty())
        return false;

    // An address is one token, all of it visible.
    for (auto c : address)
        if (isNeverInAnAddress (c))
            return false;

    const auto lower = address.toLowerCase();
    const auto schemeLength = lower.startsWith ("https://") ? 8 : lower.startsWith ("http://") ? 7 : 0;
    if (schemeLength == 0)
        return false;

    const auto host = address.substring (schemeLength).upToFirstOccurrenceOf ("/", false, false)
                                                    .upToFirstOccurrenceOf ("?", false, false)
                                                    .upToFirstOccurrenceOf ("#", false, false);
    return host.isNotEmpty();
}

bool BrowserLauncher::openWebAddress (const juce::String& address)
{
    if (! isWebAddress (address))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return launch ({ "xdg-open", address });
   #else
    return juce::URL (address).launchInDefaultBrowser();
   #endif
}

bool BrowserLauncher::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // An absolute path can never be read as an option by xdg-open.
    return launch ({ "xdg-open", folder.getFullPathName() });
   #else
    folder.revealToUser();
    return true;
   #endif
}

void BrowserLauncher::setLaunchFunctionForTesting (LaunchFunction function)
{
    const juce::SpinLock::ScopedLockType sl (launchFunctionLock);
    launchFunctionForTesting() = std::move (function);
}

bool BrowserLauncher::launch (const juce::StringArray& commandLine)
{
    LaunchFunction function;
    {
        const juce::SpinLock::ScopedLockType sl (launchFunctionLock);
        function = launchFunctionForTesting();
    }

    if (function)
        return function (commandLine);

   #if JUCE_LINUX || JUCE_BSD
    std::vector<std::string> arguments;
    for (const auto& argument : commandLine)
        arguments.push_back (argument.toStdString());

    return DetachedProcess::start (arguments);
   #else
    juce::ignoreUnused (commandLine);
    return false;
   #endif
}
