#pragma once

// Renders audio through the built plug-in offline, as a DAW's bounce would: loads the bundle
// through the VST3 host, streams the input (a WAV file or a generated test signal) through it
// block by block, switches "Spin Down" on and off at the requested times and writes a WAV
// file. The output is written beside its target and moved into place only when complete.
// Main (message) thread only.

#include "tools/render/RenderOptions.h"

#include <functional>

class OfflineRenderer
{
public:
    explicit OfflineRenderer (const RenderOptions& options);

    // Called with 0..1 as the render proceeds; may be empty.
    std::function<void (double)> onProgress;

    // Ok, or failed with a one-line reason.
    juce::Result run();

    // True when both names lead to the same file: the same canonical path, or hard links.
    static bool isSameFile (const juce::File& a, const juce::File& b);

private:
    const RenderOptions& options;
};
