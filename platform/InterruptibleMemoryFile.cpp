#include "platform/InterruptibleMemoryFile.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

#if JUCE_LINUX
 #include <sys/types.h>
#endif

InterruptibleMemoryFile::InterruptibleMemoryFile (const void* memory, std::size_t bytes, const std::function<bool()>& stop)
    : data (static_cast<const unsigned char*> (memory)), size (bytes), shouldStop (stop)
{
   #if JUCE_LINUX
    cookie_io_functions_t functions {};
    functions.read = [] (void* self, char* buffer, size_t wanted) -> ssize_t { return read (self, buffer, wanted); };
    file = fopencookie (this, "r", functions);
   #elif JUCE_BSD || JUCE_MAC
    file = funopen (this, [] (void* self, char* buffer, int wanted) { return (int) read (self, buffer, (std::size_t) wanted); },
                    nullptr, nullptr, nullptr);
   #endif
}

InterruptibleMemoryFile::~InterruptibleMemoryFile()
{
    if (file != nullptr)
        std::fclose (file);
}

long InterruptibleMemoryFile::read (void* self, char* buffer, std::size_t wanted)
{
    auto& f = *static_cast<InterruptibleMemoryFile*> (self);

    if (f.shouldStop != nullptr && f.shouldStop())
        return -1;  // a read error: the reader stops through its error path

    const auto n = std::min ({ wanted, f.size - f.position, readStep });
    std::memcpy (buffer, f.data + f.position, n);
    f.position += n;
    return (long) n;
}
