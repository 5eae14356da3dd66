#pragma once

// Starts a program that runs on by itself (a browser or file manager opened for the user):
// the caller does not wait for it, and neither does anything else of ours. A thread that
// waited for it would live in the plug-in's library, which the host may unload while the
// program still runs: the thread would then return into code that is gone. A child that
// nobody waits for stays a zombie until the host exits. So the program is started by a
// short-lived intermediate child that exits at once: the program becomes the child of init,
// which reaps it, and the caller reaps only the intermediate child, a matter of
// milliseconds.
//
// Any thread. POSIX only, and without JUCE, so that a test can load it in a library of its
// own and really unload it.

#include <string>
#include <vector>

class DetachedProcess
{
public:
    // Runs commandLine[0] (looked up on PATH when it has no slash) with the rest as its
    // arguments, each passed on as it is (no shell), its standard input, output and error on
    // /dev/null. True when the program was found and started.
    static bool start (const std::vector<std::string>& commandLine);
};
