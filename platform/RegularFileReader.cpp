#include "platform/RegularFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
RegularFileReader::Outcome outcomeOfMissingPath (int error)
{
    return error == ENOENT || error == ENOTDIR ? RegularFileReader::Outcome::missing
                                               : RegularFileReader::Outcome::failed;
}

// Smallest buffer to start with: a file that says it is empty may still hold bytes.
constexpr std::size_t firstBufferBytes = 4096;
} // namespace

bool RegularFileReader::isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

RegularFileReader::Contents RegularFileReader::read (const juce::File& file, std::size_t maxBytes)
{
    Contents contents;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        contents.outcome = Outcome::missing;
        return contents;
    }

    // Asked first, so that nothing but a regular file is ever opened: opening a device can
    // have effects of its own.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        contents.outcome = outcomeOfMissingPath (errno);
        return contents;
    }

    if (! S_ISREG (info.st_mode))
    {
        contents.outcome = Outcome::notRegularFile;
        return contents;
    }

    if ((std::uint64_t) info.st_size > (std::uint64_t) maxBytes)
    {
        contents.outcome = Outcome::tooLarge;
        return contents;
    }

    // O_NONBLOCK: should the path have become a FIFO since, opening it does not wait for a
    // writer. It changes nothing for a regular file.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        contents.outcome = outcomeOfMissingPath (errno);
        return contents;
    }

    const auto finish = [&] (Outcome outcome) -> Contents
    {
        ::close (fd);
        contents.outcome = outcome;
        if (outcome != Outcome::read)
            contents.bytes.reset();
        return std::move (contents);
    };

    struct stat opened {};
    if (::fstat (fd, &opened) != 0)
        return finish (Outcome::failed);

    if (! S_ISREG (opened.st_mode))
        return finish (Outcome::notRegularFile);

    // One byte beyond the cap tells a file of exactly the cap from a larger one.
    const auto limit = maxBytes + 1;
    auto capacity = std::min (limit, std::max (firstBufferBytes, (std::size_t) opened.st_size + 1));
    contents.bytes.setSize (capacity);
    std::size_t used = 0;

    for (;;)
    {
        if (used == capacity)
        {
            if (capacity == limit)
                return finish (Outcome::tooLarge);

            capacity = std::min (limit, capacity * 2);
            contents.bytes.setSize (capacity);
        }

        const auto n = ::read (fd, static_cast<char*> (contents.bytes.getData()) + used, capacity - used);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return finish (Outcome::failed);   // EAGAIN included: a locked region is not waited for
        }

        if (n == 0)
            break;

        used += (std::size_t) n;
    }

    if (used > maxBytes)
        return finish (Outcome::tooLarge);

    contents.bytes.setSize (used);
    return finish (Outcome::read);
}
