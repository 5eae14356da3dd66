#include "platform/DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // util-linux's setsid (essential on Debian), from a fixed place rather than PATH: the
    // host's PATH chooses the browser launcher, not how we start it.
    constexpr const char* starterPaths[] = { "/usr/bin/setsid", "/bin/setsid" };

    bool isExecutableFile (const std::string& path)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.c_str(), X_OK) == 0;
    }

    // The program as execvp finds it: a name with a slash as it is, else the first executable
    // file of that name in PATH's folders (an empty entry is the current folder; without
    // PATH, glibc's default). The starter exits before the program is started, so whether
    // the program exists is settled here.
    std::string findProgram (const std::string& name)
    {
        if (name.find ('/') != std::string::npos)
            return isExecutableFile (name) ? name : std::string();

        const char* path = std::getenv ("PATH");
        const std::string folders (path != nullptr ? path : "/bin:/usr/bin");

        for (std::string::size_type start = 0;;)
        {
            const auto end = folders.find (':', start);
            const auto folder = folders.substr (start, end == std::string::npos ? std::string::npos : end - start);
            const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;

            if (isExecutableFile (candidate))
                return candidate;
            if (end == std::string::npos)
                return {};

            start = end + 1;
        }
    }

    // How the starter, and so the program, begins: standard input, output and error on
    // /dev/null (the program's chatter must not end up in the host's terminal or log), every
    // other descriptor closed, no signal blocked, every signal's disposition the default.
    struct CleanStart
    {
        CleanStart()
        {
            if (posix_spawn_file_actions_init (&actions) != 0)
                return;
            if (posix_spawnattr_init (&attributes) != 0)
            {
                posix_spawn_file_actions_destroy (&actions);
                return;
            }
            initialised = true;

            // Every signal back to its default, glibc's own two (SIGRTMIN - 2 and - 1, for
            // thread cancellation and set*id) included: sigfillset leaves them out, and then
            // posix_spawn hands them on ignored, to the program and to whatever it starts.
            sigset_t none, all;
            sigemptyset (&none);
            std::memset (&all, 0xff, sizeof (all));

            ready = posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
                 && posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0) == 0
                 && posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0) == 0
                 && posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0
                 && posix_spawnattr_setsigmask (&attributes, &none) == 0
                 && posix_spawnattr_setsigdefault (&attributes, &all) == 0
                 && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        }

        ~CleanStart()
        {
            if (initialised)
            {
                posix_spawnattr_destroy (&attributes);
                posix_spawn_file_actions_destroy (&actions);
            }
        }

        CleanStart (const CleanStart&) = delete;
        CleanStart& operator= (const CleanStart&) = delete;

        posix_spawn_file_actions_t actions {};
        posix_spawnattr_t attributes {};
        bool initialised = false, ready = false;
    };
}

bool DetachedProcess::start (const std::vector<std::string>& commandLine)
{
    if (commandLine.empty() || commandLine.front().empty())
        return false;

    const char* starter = nullptr;
    for (const auto* candidate : starterPaths)
    {
        if (isExecutableFile (candidate))
        {
            starter = candidate;
            break;
        }
    }

    const auto program = findProgram (commandLine.front());
    if (starter == nullptr || program.empty())
        return false;

    // setsid -f -- <program> <arguments>: "--" ends its options, so nothing after it is read
    // as one. With -f it always forks and does not wait for the program.
    std::vector<std::string> arguments { starter, "-f", "--", program };
    arguments.insert (arguments.end(), commandLine.begin() + 1, commandLine.end());

    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    CleanStart clean;
    if (! clean.ready)
        return false;

    pid_t starterProcess = 0;
    if (posix_spawn (&starterProcess, starter, &clean.actions, &clean.attributes, argv.data(), environ) != 0)
        return false;

    int status = 0;
    while (waitpid (starterProcess, &status, 0) < 0)
    {
        // A host that ignores SIGCHLD has its children reaped by the system: nothing to learn.
        if (errno != EINTR)
            return errno == ECHILD;
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
