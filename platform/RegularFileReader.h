#pragma once

// Reads small files that anyone may have put in our folders (the settings file, preset
// files) without ever waiting or running out of memory: only a regular file is opened (a
// FIFO would block the opening thread until some writer came along; /dev/zero or a device
// would read forever), it is opened without blocking and checked again after opening (the
// path may have changed in between), and no more than a cap is read from the opened file.
// The size taken before opening is only a hint: a file that grows, or a path that reports a
// size of 0 and reads on, still gets no more than the cap.
//
// Any thread but the audio thread (it touches the file system); no state.

#include <juce_core/juce_core.h>

#include <cstddef>

class RegularFileReader
{
public:
    enum class Outcome
    {
        read,             // bytes holds the whole file
        missing,          // nothing at the path (or an empty path)
        notRegularFile,   // a folder, FIFO, socket or device: never opened, or closed unread
        tooLarge,         // more than the cap; nothing returned
        failed            // no permission, an I/O error
    };

    struct Contents
    {
        Outcome outcome = Outcome::failed;
        juce::MemoryBlock bytes;

        bool wasRead() const noexcept { return outcome == Outcome::read; }
    };

    // The whole file when it is a regular file (a link to one counts) of at most maxBytes.
    static Contents read (const juce::File& file, std::size_t maxBytes);

    // Whether the path names a regular file (through links), asked without opening it.
    static bool isRegularFile (const juce::File& file);
};
