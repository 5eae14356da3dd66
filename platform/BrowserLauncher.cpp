#include "platform/BrowserLauncher.h"

#if JUCE_LINUX || JUCE_BSD
 #include "platform/DetachedProcess.h"
#endif

namespace
{
    juce::SpinLock launchFunctionLock;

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

    // No control characters or spaces: an address is one token.
    for (auto c : address)
        if (c <= 0x20 || c == 0x7f)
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
