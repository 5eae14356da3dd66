#include "tools/idlecost/CpuTimeMeter.h"

#include <X11/Xlib.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <fstream>
#include <string>

CpuTimeMeter::CpuTimeMeter (int pid)
    : otherPid (pid)
{
}

void CpuTimeMeter::start()
{
    startTime = std::chrono::steady_clock::now();
    ownStart = ownCpuNanoseconds();
    waitsStart = ownWaits();
    otherStart = otherPid > 0 ? processCpuNanoseconds (otherPid) : 0;
}

CpuTimeMeter::Shares CpuTimeMeter::stop() const
{
    const auto own = ownCpuNanoseconds();
    const auto other = otherPid > 0 ? processCpuNanoseconds (otherPid) : 0;
    const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - startTime).count();

    Shares shares;
    if (wall > 0)
    {
        shares.process = 100.0 * (double) (own - ownStart) / (double) wall;
        shares.other = 100.0 * (double) (other - otherStart) / (double) wall;
        shares.wakeUps = 1.0e9 * (double) (ownWaits() - waitsStart) / (double) wall;
    }
    return shares;
}

std::int64_t CpuTimeMeter::ownCpuNanoseconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    const auto micros = [] (const timeval& t) { return (std::int64_t) t.tv_sec * 1000000 + t.tv_usec; };
    return (micros (usage.ru_utime) + micros (usage.ru_stime)) * 1000;
}

std::int64_t CpuTimeMeter::ownWaits()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// The scheduler's on-CPU time of every thread of the process, in nanoseconds.
std::int64_t CpuTimeMeter::processCpuNanoseconds (int pid)
{
    const auto taskFolder = "/proc/" + std::to_string (pid) + "/task";
    std::int64_t total = 0;

    if (auto* folder = ::opendir (taskFolder.c_str()))
    {
        while (auto* entry = ::readdir (folder))
        {
            if (entry->d_name[0] == '.')
                continue;

            std::ifstream stats (taskFolder + "/" + entry->d_name + "/schedstat");
            long long onCpu = 0;
            if (stats >> onCpu)
                total += onCpu;
        }
        ::closedir (folder);
    }
    return total;
}

int CpuTimeMeter::findXServerPid (_XDisplay* display)
{
    ucred peer {};
    socklen_t size = sizeof (peer);
    if (::getsockopt (ConnectionNumber (display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return -1;
    return (int) peer.pid;
}
