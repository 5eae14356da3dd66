#include "platform/SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const temporaryPrefix = ".write-";
const char* const temporarySuffix = ".tmp";
constexpr int maxTemporaryDigits = 16;
const char* const hexDigits = "0123456789abcdef";

juce::String makeTemporaryName()
{
    juce::Random random;
    random.setSeedRandomly();
    char digits[maxTemporaryDigits + 1] {};
    std::snprintf (digits, sizeof (digits), "%016llx", (unsigned long long) random.nextInt64());
    return temporaryPrefix + juce::String (digits) + temporarySuffix;
}

bool writeAll (int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto n = ::write (fd, bytes, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= (std::size_t) n;
    }
    return true;
}

// The bytes, complete and on the disk, in a new hidden file beside target; the null file
// when that could not be done (nothing is left behind then).
juce::File writeTemporaryBeside (const juce::File& target, const void* data, std::size_t size)
{
    const auto folder = target.getParentDirectory();

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = folder.getChildFile (makeTemporaryName());
        const auto path = temporary.getFullPathName();
        const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }

        // fsync: after a crash of the machine the file moved into place is whole.
        const bool written = writeAll (fd, data, size) && ::fsync (fd) == 0;
        const bool closed = ::close (fd) == 0;

        if (written && closed)
            return temporary;

        ::unlink (path.toRawUTF8());
        return {};
    }

    return {};
}

// Errors that say the file system cannot do this kind of exclusive move, not that it failed.
bool isUnsupported (int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM
        || error == EMLINK;
}
} // namespace

bool SafeFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    if (! fileName.startsWith (temporaryPrefix) || ! fileName.endsWith (temporarySuffix))
        return false;

    const auto digits = fileName.substring (juce::String (temporaryPrefix).length(),
                                            fileName.length() - juce::String (temporarySuffix).length());
    return digits.isNotEmpty() && digits.length() <= maxTemporaryDigits && digits.containsOnly (hexDigits);
}

bool SafeFileWriter::replace (const juce::File& target, const void* data, std::size_t size)
{
    const auto temporary = writeTemporaryBeside (target, data, size);
    if (temporary == juce::File())
        return false;

    const auto from = temporary.getFullPathName();
    if (::rename (from.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (from.toRawUTF8());
    return false;
}

SafeFileWriter::Outcome SafeFileWriter::createNew (const juce::File& target, const void* data, std::size_t size)
{
    const auto temporary = writeTemporaryBeside (target, data, size);
    if (temporary == juce::File())
        return Outcome::failed;

    const auto from = temporary.getFullPathName();
    const auto to = target.getFullPathName();

    // The written file stays only under the target's name.
    const auto dropTemporary = [&from] (Outcome outcome)
    {
        ::unlink (from.toRawUTF8());
        return outcome;
    };

   #if defined (__linux__)
    // One step: the move itself takes the name, or fails because the name exists.
    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return Outcome::written;

    if (errno == EEXIST)
        return dropTemporary (Outcome::nameTaken);

    if (! isUnsupported (errno))
        return dropTemporary (Outcome::failed);
   #endif

    // A second name for the written file, which fails when the name exists.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        return dropTemporary (Outcome::written);

    if (errno == EEXIST)
        return dropTemporary (Outcome::nameTaken);

    if (! isUnsupported (errno))
        return dropTemporary (Outcome::failed);

    // File systems without links (FAT on a memory stick): take the name with an empty file
    // first, then move the written file over that one, which is ours.
    const int placeholder = ::open (to.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (placeholder < 0)
        return dropTemporary (errno == EEXIST ? Outcome::nameTaken : Outcome::failed);
    ::close (placeholder);

    if (::rename (from.toRawUTF8(), to.toRawUTF8()) == 0)
        return Outcome::written;

    ::unlink (to.toRawUTF8());
    return dropTemporary (Outcome::failed);
}

int SafeFileWriter::removeStaleTemporaries (const juce::File& folder,
                                            const std::function<bool (const juce::String&)>& alsoOurs)
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty())
        return 0;

    const int dirFd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dirFd < 0)
        return 0;

    DIR* dir = ::fdopendir (dirFd);
    if (dir == nullptr)
    {
        ::close (dirFd);
        return 0;
    }

    const auto staleBefore = (juce::int64) std::time (nullptr) - staleAfterSeconds;
    int removed = 0;

    while (const auto* entry = ::readdir (dir))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! (isTemporaryFileName (name) || (alsoOurs != nullptr && alsoOurs (name))))
            continue;

        struct stat info {};
        if (::fstatat (dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if ((juce::int64) info.st_mtime > staleBefore)
            continue;

        if (::unlinkat (dirFd, entry->d_name, 0) == 0)
            ++removed;
    }

    ::closedir (dir);   // closes dirFd too
    return removed;
}
