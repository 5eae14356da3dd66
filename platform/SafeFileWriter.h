#pragma once

// Writes small files (the settings file, preset files) so that no reader ever sees half a
// file and no two writers lose each other's work: the bytes go completely into a hidden
// temporary file beside the target first, which is then moved into place in one step, either
// over whatever file has the name (replace: the last writer wins) or only when nothing has
// the name yet (createNew: a second writer learns that the name was taken and can choose
// another). A writer killed part way leaves only its temporary file, which
// removeStaleTemporaries clears away later.
//
// Any thread but the audio thread (it touches the file system); no state. Nothing here
// waits on anything but the disk.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

class SafeFileWriter
{
public:
    enum class Outcome
    {
        written,
        nameTaken,   // createNew only: something (a file, a folder, anything) has the name
        failed       // the folder cannot be written, the disk is full, ...
    };

    // A temporary file older than this belongs to a writer that is gone.
    static constexpr int staleAfterSeconds = 60;

    // Writes the bytes to target, replacing a file of that name. On failure the old file
    // (if any) is unchanged and no temporary file is left.
    static bool replace (const juce::File& target, const void* data, std::size_t size);

    // Writes the bytes to target only when nothing of that name exists, never replacing
    // anything: two writers racing for one name get one written and one nameTaken.
    static Outcome createNew (const juce::File& target, const void* data, std::size_t size);

    // Deletes, directly in folder, the regular files named like this class's temporary files
    // (or accepted by alsoOurs, for names an earlier writer used) that have not been
    // modified for staleAfterSeconds. Returns how many went. Never follows a link and
    // never touches anything else.
    static int removeStaleTemporaries (const juce::File& folder,
                                       const std::function<bool (const juce::String& fileName)>& alsoOurs = {});

    // ".write-" + up to 16 lowercase hexadecimal digits + ".tmp": hidden, and matching no
    // pattern that a folder's real files are listed by.
    static bool isTemporaryFileName (const juce::String& fileName);
};
