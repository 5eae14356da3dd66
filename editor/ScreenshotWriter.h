#pragma once

// Writes the editor's screenshots as PNG files on a worker thread of its own, so the message
// thread only draws the picture: encoding a picture four times the editor's size takes the
// better part of a second. Each file is written beside its target under a hidden temporary
// name and renamed into place, so it appears whole or not at all, and a second screenshot
// within the same second replaces the first. Whether a file was written comes back on the
// message thread.
//
// The editor owns it. Its destructor abandons a picture that is still being encoded (within
// one row of the picture), removes the temporary file and joins the worker, so no thread of
// ours is left running once the editor is gone and the host may unload the plug-in at once.
//
// write() and destruction: message thread. Encoding and writing: the worker. writePng: any
// thread.

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ScreenshotWriter : private juce::AsyncUpdater
{
public:
    using ResultCallback = std::function<void (bool written)>;

    // Pictures waiting or being written at one time (about 48 MB each at editor scale 1.5);
    // a screenshot asked for beyond them is refused and reported as not written.
    static constexpr int maxPicturesInHand = 2;

    ScreenshotWriter();
    ~ScreenshotWriter() override;

    // Hands the picture over. onResult runs later on the message thread with whether the file
    // is in place, in the order the pictures were handed over, never after this writer is
    // destroyed and never inside this call. A null picture or target is reported as not
    // written.
    void write (juce::Image picture, const juce::File& target, ResultCallback onResult);

    // Encodes the picture as an 8-bit PNG (RGBA when it has an alpha channel, else RGB) into
    // the stream, one row at a time. False when the stream fails or keepGoing() returns false
    // before a row.
    static bool writePng (const juce::Image& picture, juce::OutputStream& stream, const std::function<bool()>& keepGoing);

private:
    struct Job
    {
        int id = 0;
        juce::Image picture;
        juce::File target;
    };

    struct Result
    {
        int id = 0;
        bool written = false;
    };

    void run();
    bool writeFile (const Job& job) const;
    void handleAsyncUpdate() override;

    std::map<int, ResultCallback> callbacks;   // message thread only
    int nextId = 1;

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Result> results;
    int picturesInHand = 0;
    bool stopping = false;
    std::atomic<bool> abandon { false };

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenshotWriter)
};
