#include "platform/DetachedProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool DetachedProcess::start (const std::vector<std::string>& commandLine)
{
    if (commandLine.empty() || commandLine.front().empty())
        return false;

    // Everything the children use is made here, before the fork: in a process with other
    // threads (any host), a forked child must not allocate until it has started a program.
    auto arguments = commandLine;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;

    // The program's chatter must not end up in the host's terminal or log.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    const pid_t intermediate = fork();

    if (intermediate == 0)
    {
        // The intermediate child has one thread. It starts the program and exits at once,
        // its exit status saying whether the program could be started.
        pid_t program = 0;
        const auto result = posix_spawnp (&program, argv[0], &actions, nullptr, argv.data(), environ);
        _exit (result == 0 ? 0 : 1);
    }

    posix_spawn_file_actions_destroy (&actions);

    if (intermediate < 0)
        return false;

    int status = 0;
    while (waitpid (intermediate, &status, 0) < 0)
    {
        // A host that ignores SIGCHLD has its children reaped by the system: nothing to learn.
        if (errno != EINTR)
            return errno == ECHILD;
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
