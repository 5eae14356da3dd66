// The browser launcher's real launch path, as a host calls it: a stand-in xdg-open
// (LaunchRecorder, first on PATH) writes down how it was started. The host side is made as
// unfriendly as a DAW's: descriptors without close-on-exec (an audio device, sockets, JUCE's
// own message socketpair is there anyway), signals blocked in the calling thread and others
// ignored. The program must start clean (only standard input, output and error, on
// /dev/null; nothing blocked or ignored), in a session of its own (a Ctrl+C in the DAW's
// terminal is not the browser's), as nobody's child of ours, and the host must not be
// forked for it (a fork turns all of the host's memory copy-on-write: the audio thread
// stalls).

#include "platform/BrowserLauncher.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
    constexpr int recordTimeoutMs = 10000;

    // What the stand-in wrote down.
    struct Record
    {
        std::map<int, std::string> descriptors;   // number -> what it points to
        std::string blocked, ignored;             // SigBlk, SigIgn as hexadecimal masks
        pid_t pid = 0, parent = 0, session = 0, group = 0;
        juce::StringArray arguments;
    };

    std::optional<Record> readRecord (const juce::File& file)
    {
        if (! file.existsAsFile())
            return std::nullopt;

        Record record;
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        {
            // "key value" ("key:\tvalue" for the kernel's lines); a value is kept as it is.
            const auto field = line.initialSectionNotContaining (" \t");
            const auto key = field.trimCharactersAtEnd (":");
            const auto value = line.substring (field.length() + 1);

            if (key == "fd")
                record.descriptors[value.getIntValue()] = value.fromFirstOccurrenceOf (" ", false, false).toStdString();
            else if (key == "SigBlk")
                record.blocked = value.trim().toStdString();
            else if (key == "SigIgn")
                record.ignored = value.trim().toStdString();
            else if (key == "pid")
                record.pid = value.getIntValue();
            else if (key == "ppid")
                record.parent = value.getIntValue();
            else if (key == "sid")
                record.session = value.getIntValue();
            else if (key == "pgid")
                record.group = value.getIntValue();
            else if (key == "arg")
                record.arguments.add (value);
        }
        return record;
    }

    // Children of this process, zombies included, from /proc/<pid>/stat.
    std::vector<pid_t> ownChildren()
    {
        std::vector<pid_t> children;
        if (auto* folder = ::opendir ("/proc"))
        {
            while (auto* entry = ::readdir (folder))
            {
                const auto pid = std::atoi (entry->d_name);
                if (pid <= 0)
                    continue;

                // The command name may hold blanks and brackets: the fields follow the last ')'.
                const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
                const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
                if (fields.size() > 1 && fields[1].getIntValue() == ::getpid())
                    children.push_back (pid);
            }
            ::closedir (folder);
        }
        return children;
    }

    std::atomic<int> forks { 0 };

    // Counts every fork() of this process from here on (posix_spawn runs no fork handlers).
    void countForks()
    {
        static const bool registered = ::pthread_atfork ([] { ++forks; }, nullptr, nullptr) == 0;
        ASSERT_TRUE (registered);
    }

    // The host as a DAW leaves it: descriptors that survive an exec, a signal mask and
    // ignored signals in the thread that launches. Everything is put back afterwards.
    struct UnfriendlyHost
    {
        UnfriendlyHost()
        {
            int pipeEnds[2], socketEnds[2];
            if (::pipe (pipeEnds) == 0)
                leaked.insert (leaked.end(), { pipeEnds[0], pipeEnds[1] });
            if (::socketpair (AF_UNIX, SOCK_STREAM, 0, socketEnds) == 0)
                leaked.insert (leaked.end(), { socketEnds[0], socketEnds[1] });
            if (const auto device = ::open ("/dev/zero", O_RDWR); device >= 0)
                leaked.push_back (device);

            sigset_t blocked;
            sigemptyset (&blocked);
            for (auto signal : { SIGINT, SIGTERM, SIGUSR1, SIGCHLD })
                sigaddset (&blocked, signal);
            ::pthread_sigmask (SIG_BLOCK, &blocked, &oldMask);

            for (auto signal : ignoredSignals)
            {
                struct sigaction ignore {};
                ignore.sa_handler = SIG_IGN;
                ::sigaction (signal, &ignore, &oldActions[signal]);
            }
        }

        ~UnfriendlyHost()
        {
            for (auto signal : ignoredSignals)
                ::sigaction (signal, &oldActions[signal], nullptr);
            ::pthread_sigmask (SIG_SETMASK, &oldMask, nullptr);
            for (auto descriptor : leaked)
                ::close (descriptor);
        }

        static constexpr int ignoredSignals[] = { SIGHUP, SIGQUIT, SIGUSR2, SIGPIPE };
        std::vector<int> leaked;
        sigset_t oldMask {};
        std::map<int, struct sigaction> oldActions;
    };

    enum class Target { webAddress, folder };

    const char* nameOf (Target target)
    {
        return target == Target::webAddress ? "WebAddress" : "Folder";
    }

    void PrintTo (Target target, std::ostream* out)
    {
        *out << nameOf (target);
    }

    std::string targetName (const ::testing::TestParamInfo<Target>& info)
    {
        return nameOf (info.param);
    }

    class RealLaunch : public ::testing::TestWithParam<Target>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (pathFolder.createDirectory());
            ASSERT_TRUE (juce::File (OSTREL_LAUNCH_RECORDER).copyFileTo (standIn));
            ASSERT_TRUE (standIn.setExecutePermission (true));

            // A folder whose name a shell would take apart and run.
            ASSERT_TRUE (openedFolder.createDirectory());

            ::setenv ("PATH", (pathFolder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        void TearDown() override
        {
            ::setenv ("PATH", oldPath.toRawUTF8(), 1);
            pathFolder.deleteRecursively();
            marker.deleteFile();
        }

        juce::String expectedArgument() const
        {
            return GetParam() == Target::webAddress ? address : openedFolder.getFullPathName();
        }

        // Launches through the browser launcher from an unfriendly host, and waits for what
        // the stand-in wrote down.
        std::optional<Record> launchAndRecord()
        {
            {
                UnfriendlyHost host;
                started = GetParam() == Target::webAddress ? BrowserLauncher::openWebAddress (address)
                                                           : BrowserLauncher::openFolder (openedFolder);
                childrenAfterLaunch = ownChildren();
            }

            if (! started)
                return std::nullopt;

            const auto recordFile = pathFolder.getChildFile ("record");
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + recordTimeoutMs;
            while (! recordFile.existsAsFile() && juce::Time::getMillisecondCounterHiRes() < deadline)
                juce::Thread::sleep (2);

            return readRecord (recordFile);
        }

        const juce::String oldPath { std::getenv ("PATH") };
        const juce::File pathFolder { juce::File::createTempFile ("real-launch") };
        const juce::File standIn { pathFolder.getChildFile ("xdg-open") };
        const juce::File marker { pathFolder.getSiblingFile (pathFolder.getFileName() + "-pwned") };
        const juce::String address { "https://quorin-dsp.invalid/$(touch${IFS}" + marker.getFullPathName() + ")`id`'\";|&<>" };
        const juce::File openedFolder { pathFolder.getChildFile ("it's a \"folder\" $(id) `id` ; |") };
        bool started = false;
        std::vector<pid_t> childrenAfterLaunch;
    };
}

TEST_P (RealLaunch, TheProgramGetsItsArgumentAsItIsAndNoShellRuns)
{
    const auto record = launchAndRecord();
    ASSERT_TRUE (started);
    ASSERT_TRUE (record) << "the stand-in never ran";

    EXPECT_EQ (record->arguments, juce::StringArray (expectedArgument()));
    EXPECT_FALSE (marker.exists()) << "a shell ran the address";
}

TEST_P (RealLaunch, TheProgramGetsNoneOfTheHostsDescriptors)
{
    const auto record = launchAndRecord();
    ASSERT_TRUE (record) << "the stand-in never ran";

    const std::map<int, std::string> standardOnly { { 0, "/dev/null" }, { 1, "/dev/null" }, { 2, "/dev/null" } };
    EXPECT_EQ (record->descriptors, standardOnly);
}

TEST_P (RealLaunch, TheProgramStartsWithNoSignalBlockedOrIgnored)
{
    const auto record = launchAndRecord();
    ASSERT_TRUE (record) << "the stand-in never ran";

    EXPECT_EQ (std::stoull (record->blocked, nullptr, 16), 0u) << "SigBlk " << record->blocked;
    EXPECT_EQ (std::stoull (record->ignored, nullptr, 16), 0u) << "SigIgn " << record->ignored;
}

TEST_P (RealLaunch, TheProgramRunsInASessionOfItsOwnAndIsNoChildOfTheHost)
{
    const auto record = launchAndRecord();
    ASSERT_TRUE (record) << "the stand-in never ran";

    EXPECT_EQ (record->session, record->pid) << "not the leader of a session of its own";
    EXPECT_NE (record->session, ::getsid (0));
    EXPECT_NE (record->group, ::getpgrp());
    EXPECT_NE (record->parent, ::getpid());
    EXPECT_TRUE (childrenAfterLaunch.empty()) << "a child of the host is left behind, pid " << childrenAfterLaunch.front();
}

TEST_P (RealLaunch, TheHostIsNeverForked)
{
    countForks();
    const auto forksBefore = forks.load();

    const auto record = launchAndRecord();
    ASSERT_TRUE (record) << "the stand-in never ran";

    EXPECT_EQ (forks.load(), forksBefore);
}

INSTANTIATE_TEST_SUITE_P (Targets, RealLaunch, ::testing::Values (Target::webAddress, Target::folder), targetName);

TEST (RealLaunchWithoutProgram, NothingStartsAndTheLaunchSaysSo)
{
    const auto emptyFolder = juce::File::createTempFile ("no-programs");
    ASSERT_TRUE (emptyFolder.createDirectory());

    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);
    const bool started = BrowserLauncher::openWebAddress ("https://quorin-dsp.invalid/");
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_FALSE (started);
    EXPECT_TRUE (ownChildren().empty());
    emptyFolder.deleteRecursively();
}
