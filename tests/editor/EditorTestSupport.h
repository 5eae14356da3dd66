#pragma once

// A processor with its editor, as a host has them while the editor window is open, each
// test in its own home folder (settings file, presets, desktop).

#include "editor/PluginProcessorEditor.h"
#include "processor/PluginProcessor.h"

#include "support/MessageLoop.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <memory>

// Counts the host notifications the processor sends.
class HostNotificationCounter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    int nonParameterStateChanges = 0;
};

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<PluginProcessor>();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        editor.reset();
        if (processor != nullptr)
            processor->removeListener (&host);
        processor.reset();
    }

    PluginProcessorEditor& openEditor()
    {
        editor = std::make_unique<PluginProcessorEditor> (*processor);
        return *editor;
    }

    // Lets the processor's start-up second pass without waiting for it.
    void endStartupSplash()
    {
        processor->startupSplashPending.exchange (false);
    }

    ScopedTestHome home;
    HostNotificationCounter host;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginProcessorEditor> editor;
};
