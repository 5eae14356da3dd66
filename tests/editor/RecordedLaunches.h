#pragma once

// While it lives, what the editor would open in the browser or file manager is written
// down here instead of being started, as one "program|argument|..." line per launch.

#include "platform/BrowserLauncher.h"

struct RecordedLaunches
{
    RecordedLaunches()
    {
        BrowserLauncher::setLaunchFunctionForTesting ([this] (const juce::StringArray& commandLine)
        {
            launches.add (commandLine.joinIntoString ("|"));
            return true;
        });
    }

    ~RecordedLaunches() { BrowserLauncher::setLaunchFunctionForTesting ({}); }

    juce::StringArray launches;
};
