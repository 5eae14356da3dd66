#pragma once

// A full-size editor screen: something that can be brought up to date with the model.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class ScreenInterface : public juce::Component
{
public:
    ~ScreenInterface() override = default;

    virtual void refresh() = 0;
};
