// A program that the plug-in starts (the browser, the file manager) may outlive the plug-in's
// library: a host unloads the plug-in while the browser is still starting. The launcher is
// loaded here in a library of its own, starts a stand-in for xdg-open that takes a second,
// and the library is unloaded at once. Nothing of the library may be left running: a thread
// of it that waited for the program would return into unmapped code when the program ends,
// and crash the host. Once the program has ended it must not be left a zombie of the host's.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{
    constexpr int timeoutMs = 10000;

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool exists (const std::string& path)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0;
    }

    bool waitUntil (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return true;
    }

    int countOwnThreads()
    {
        int threads = 0;
        if (auto* folder = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (folder))
                if (entry->d_name[0] != '.')
                    ++threads;
            ::closedir (folder);
        }
        return threads;
    }

    bool isMapped (const std::string& path)
    {
        return readFile ("/proc/self/maps").find (path) != std::string::npos;
    }

    // A process's state letter and parent, from /proc/<pid>/stat; none once it is gone.
    struct ProcessStatus
    {
        char state;
        pid_t parent;
    };

    std::optional<ProcessStatus> readStatus (pid_t pid)
    {
        const auto stat = readFile ("/proc/" + std::to_string (pid) + "/stat");
        const auto end = stat.rfind (')');   // the command name may hold blanks and brackets
        if (end == std::string::npos)
            return std::nullopt;

        std::istringstream rest (stat.substr (end + 1));
        ProcessStatus status {};
        rest >> status.state >> status.parent;
        return rest ? std::optional<ProcessStatus> (status) : std::nullopt;
    }

    int countOwnZombieChildren()
    {
        int zombies = 0;
        if (auto* folder = ::opendir ("/proc"))
        {
            while (auto* entry = ::readdir (folder))
            {
                const auto pid = std::atoi (entry->d_name);
                if (pid <= 0)
                    continue;
                if (const auto status = readStatus (pid); status && status->parent == ::getpid() && status->state == 'Z')
                    ++zombies;
            }
            ::closedir (folder);
        }
        return zombies;
    }
}

TEST (LauncherUnload, AProgramStillRunningWhenTheLibraryGoesLeavesNothingBehind)
{
    std::string folder = ::testing::TempDir() + "launcher-unload-XXXXXX";
    ASSERT_NE (::mkdtemp (folder.data()), nullptr);
    const auto started = folder + "/started", finished = folder + "/finished", fake = folder + "/xdg-open";
    std::ofstream (fake) << "#!/bin/sh\necho $$ > '" << started << "'\nsleep 1\necho done > '" << finished << "'\n";
    ASSERT_EQ (::chmod (fake.c_str(), 0755), 0);

    const auto threadsBefore = countOwnThreads();
    void* library = ::dlopen (OSTREL_LAUNCHER_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << ::dlerror();
    auto* start = reinterpret_cast<int (*) (const char*, const char*)> (::dlsym (library, "ostrelProbeStart"));
    ASSERT_NE (start, nullptr);

    ASSERT_EQ (start (fake.c_str(), "https://quorin-dsp.invalid/"), 1);
    ASSERT_EQ (::dlclose (library), 0);
    ASSERT_FALSE (isMapped (OSTREL_LAUNCHER_PROBE)) << "the library stayed loaded, so this test could show nothing";
    EXPECT_EQ (countOwnThreads(), threadsBefore) << "a thread of the library outlives it";

    // Past the program's second: it has ended, and its parent has had the chance to reap it.
    ASSERT_TRUE (waitUntil ([&] { return ! readFile (started).empty(); })) << "the program never started";
    const auto program = (pid_t) std::atoi (readFile (started).c_str());
    ASSERT_TRUE (waitUntil ([&] { const auto status = readStatus (program); return ! status || status->state == 'Z'; }))
        << "the program never ended";
    EXPECT_TRUE (exists (finished));

    const auto leftOver = readStatus (program);
    EXPECT_FALSE (leftOver && leftOver->parent == ::getpid()) << "the program is left a zombie of ours";
    EXPECT_EQ (countOwnZombieChildren(), 0);

    ::unlink (started.c_str());
    ::unlink (finished.c_str());
    ::unlink (fake.c_str());
    ::rmdir (folder.c_str());
}
