// A stand-in for xdg-open that writes down how it was started: its arguments, every open
// descriptor with what it points to, its blocked and ignored signals, its parent, session
// and process group. The tests copy it into a folder of their own as "xdg-open" first on
// PATH, launch through the browser launcher and read "record" beside the copy, which
// appears whole (written aside, then renamed). Nothing is opened before the descriptors are
// listed, so the list is what the launcher handed over.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
    std::string readLink (const std::string& path)
    {
        char target[4096];
        const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
        return length < 0 ? std::string() : std::string (target, (size_t) length);
    }

    // "fd <number> <target>" for every descriptor but the one that lists them.
    std::string listDescriptors()
    {
        std::string lines;
        if (auto* folder = ::opendir ("/proc/self/fd"))
        {
            const auto own = ::dirfd (folder);
            while (auto* entry = ::readdir (folder))
            {
                if (entry->d_name[0] == '.' || std::atoi (entry->d_name) == own)
                    continue;
                lines += "fd " + std::string (entry->d_name) + " " + readLink ("/proc/self/fd/" + std::string (entry->d_name)) + "\n";
            }
            ::closedir (folder);
        }
        return lines;
    }

    // The signal mask and ignored set as the kernel shows them ("SigBlk:", "SigIgn:").
    std::string signalLines()
    {
        std::ifstream status ("/proc/self/status");
        std::string line, lines;
        while (std::getline (status, line))
            if (line.rfind ("SigBlk:", 0) == 0 || line.rfind ("SigIgn:", 0) == 0)
                lines += line + "\n";
        return lines;
    }
}

int main (int argc, char** argv)
{
    const auto descriptors = listDescriptors();

    std::ostringstream record;
    record << descriptors << signalLines()
           << "pid " << ::getpid() << "\n"
           << "ppid " << ::getppid() << "\n"
           << "sid " << ::getsid (0) << "\n"
           << "pgid " << ::getpgrp() << "\n";
    for (int i = 1; i < argc; ++i)
        record << "arg " << argv[i] << "\n";

    const auto self = readLink ("/proc/self/exe");
    const auto folder = self.substr (0, self.rfind ('/'));
    const auto aside = folder + "/record.part";
    {
        std::ofstream out (aside);
        out << record.str();
        if (! out)
            return 1;
    }
    return std::rename (aside.c_str(), (folder + "/record").c_str()) == 0 ? 0 : 1;
}
