#pragma once

// Ardour 7 (Debian's ardour package) run on a session of our own, for tests and measurements
// on a virtual X desktop with a window manager, everything inside one scratch folder:
//  - a home folder for Ardour: its first-run mark (no welcome wizard), and a configuration
//    that starts the "None (Dummy)" audio backend without asking and answers Open Sound
//    Control queries (its transport) on a UDP port that was free;
//  - the plug-in bundle in that home's ~/.vst3, scanned by Ardour's VST3 scanner, as Ardour
//    wants before it loads a plug-in it has not seen;
//  - a session made without Ardour's GUI (ardour7-lua): one stereo audio track with the
//    given number of instances of the plug-in, none for a reference session;
//  - Ardour's GUI started on that session, its process watched, its CPU time read, and
//    stopped.
//
// The programs' paths come from CMake (OSTREL_ARDOUR, OSTREL_ARDOUR_LUA,
// OSTREL_ARDOUR_VST3_SCANNER). One thread.

#include "tools/ardourhost/OscClient.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

class ArdourSession
{
public:
    struct Options
    {
        std::string scratchFolder;     // emptied first; holds the home and the session
        std::string bundle;            // the .vst3 bundle
        int instances = 1;             // of the plug-in on the track (0: none)
        std::string name = "spindown"; // the session's name
    };

    // Prepares the home, scans the bundle and makes the session. Null, with a reason in
    // error, when a step failed.
    static std::unique_ptr<ArdourSession> prepare (const Options& options, std::string& error);

    // Stops Ardour if it still runs.
    ~ArdourSession();

    // Starts Ardour's GUI on the session; returns once the process runs (its windows come
    // later). False, with a reason, when it could not be started.
    bool start (std::string& error);
    bool isRunning();
    // Waits for Ardour to end by itself (after a quit through its GUI).
    bool waitForExit (int timeoutMs);
    // Ends Ardour at once (SIGKILL) and collects it.
    void kill();

    pid_t getPid() const noexcept { return pid; }
    const std::string& getName() const noexcept { return name; }
    // The title of Ardour's main window for this session.
    std::string getMainWindowTitle() const { return name + " - Ardour"; }
    std::string getSessionFile() const;

    // CPU time of Ardour's whole process (every thread) so far, in seconds; negative when
    // it cannot be read.
    double getCpuSeconds() const;
    // The transport's speed (0 stopped, 1 playing) and position (in samples) as Ardour
    // answers over OSC; nothing while Ardour does not answer. The speed is what was asked
    // for; the position moves only once the transport really rolls.
    std::optional<double> queryTransportSpeed (int timeoutMs);
    std::optional<double> queryTransportPosition (int timeoutMs);

    // The end of what Ardour wrote to its standard output and error, for a failure message.
    std::string getLogTail (size_t maxBytes) const;

private:
    ArdourSession (const Options& options, int oscPort);

    std::string folder, home, sessionFolder, logFile, name;
    int oscPort;
    std::unique_ptr<OscClient> osc;
    pid_t pid = -1;

    ArdourSession (const ArdourSession&) = delete;
    ArdourSession& operator= (const ArdourSession&) = delete;
};
