#pragma once

// Starts a program that runs on by itself (a browser or file manager opened for the user):
// the caller does not wait for it, and neither does anything else of ours. A thread that
// waited for it would live in the plug-in's library, which the host may unload while the
// program still runs: the thread would then return into code that is gone. A child that
// nobody waits for stays a zombie until the host exits.
//
// The host is never forked: fork() copies the page tables of the whole host and turns all
// of its memory copy-on-write until the child execs, so every thread that writes memory,
// the audio thread included, stalls (measured: hundreds of milliseconds in a large host).
// posix_spawn starts its child without copying anything (glibc clones in the manner of
// vfork: the child borrows the host's memory until it execs; only the calling thread waits
// that long). The child it starts is util-linux's "setsid -f", a short-lived starter
// that forks itself (a tiny process), exits at once and so is reaped here within
// milliseconds; its copy starts the program in a session of its own, the child of init,
// which reaps it. A session of its own: the browser stays when the DAW's terminal sends
// Ctrl+C to the DAW, or hangs up.
//
// The program starts clean, whatever the host has done to the calling thread or the
// process: no descriptor but standard input, output and error (on /dev/null), none of them
// the host's (a browser holding a DAW's audio device or sockets keeps them busy after the
// DAW has quit), no signal blocked or ignored, every disposition the default. (A shell
// would not do as a starter: a background job of a non-interactive shell has SIGINT and
// SIGQUIT ignored.)
//
// Any thread. POSIX only (glibc 2.34 or later), and without JUCE, so that a test can load
// it in a library of its own and really unload it.

#include <string>
#include <vector>

class DetachedProcess
{
public:
    // Runs commandLine[0] (looked up on PATH when it has no slash) with the rest as its
    // arguments, each passed on as it is (no shell). True when the program was found and
    // its starter ran; false when the program or the starter is missing.
    static bool start (const std::vector<std::string>& commandLine);
};
