#pragma once

// Opens web addresses in the user's default browser and folders in the file manager,
// without a shell. JUCE's own launchers hand the text to "/bin/sh -c" on Linux (so a
// quote or "$(...)" in an address would run as a command) and start a local executable
// as a program; here the address is checked to be http or https and passed on as one
// literal argument of xdg-open, whose output is discarded and which nothing of ours waits
// for (DetachedProcess: the host is not forked, the program gets none of its descriptors,
// no thread of ours outlives the call, no zombie is left).
//
// Message thread (any thread is safe; a launch waits a few milliseconds for a short-lived
// starter process to exit).

#include <juce_core/juce_core.h>

#include <functional>

class BrowserLauncher
{
public:
    // True for an absolute http or https address with a host (scheme case ignored).
    static bool isWebAddress (const juce::String& address);

    // Opens the address when isWebAddress holds; true when the launcher was started.
    static bool openWebAddress (const juce::String& address);

    // Opens an existing folder in the file manager; true when the launcher was started.
    static bool openFolder (const juce::File& folder);

    // Tests replace the process launch with a recorder: it receives the program and its
    // arguments instead of a process being started, and its result is passed back.
    // An empty function restores the real launch.
    using LaunchFunction = std::function<bool (const juce::StringArray& commandLine)>;
    static void setLaunchFunctionForTesting (LaunchFunction function);

private:
    static bool launch (const juce::StringArray& commandLine);
};
