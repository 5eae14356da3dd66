#include "platform/BrowserLauncher.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <thread>
 #include <vector>
extern char** environ;
#endif

namespace
{
    juce::SpinLock launchFunctionLock;

    BrowserLauncher::LaunchFunction& launchFunctionForTesting()
    {
        static BrowserLauncher::LaunchFunction function;
        return function;
    }

   #if JUCE_LINUX || JUCE_BSD
    bool spawnDetached (const juce::StringArray& commandLine)
    {
        std::vector<std::string> arguments;
        for (const auto& argument : commandLine)
            arguments.push_back (argument.toStdString());

        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init (&actions) != 0)
            return false;

        // The browser's chatter must not end up in the host's terminal or log.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const auto result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (result != 0)
            return false;

        // xdg-open hands the address to the browser and exits; reap it without making the
        // caller wait, and without touching the host's SIGCHLD handling.
        std::thread ([pid] { int status = 0; waitpid (pid, &status, 0); }).detach();
        return true;
    }
   #endif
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
    return spawnDetached (commandLine);
   #else
    juce::ignoreUnused (commandLine);
    return false;
   #endif
}
