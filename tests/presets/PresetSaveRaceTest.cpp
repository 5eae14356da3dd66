// Two DAWs saving presets of one name at the same moment (two racer processes, see
// PresetSaveRacer.cpp): every save must end up as a file of its own, under a name that no
// other save reported.

#include "presets/PresetManager.h"

#include "processor/StateTree.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
    constexpr int savesPerRacer = 25;
    constexpr int racers = 2;
    constexpr int racerTimeoutMs = 120000;

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    float control1XOf (const juce::ValueTree& state)
    {
        return (float) state.getChildWithName (StateTreeIds::internalState)
                            .getChildWithName (StateTreeIds::curveTree)
                            .getProperty (StateTreeIds::control1X);
    }

    juce::String presetNameOf (const juce::ValueTree& state)
    {
        return state.getChildWithName (StateTreeIds::internalState)
                    .getChildWithName (StateTreeIds::presetTree)
                    .getProperty (StateTreeIds::presetName)
                    .toString();
    }
}

TEST (PresetSaveRace, TwoProcessesSavingOneNameAtOnceLoseNoPreset)
{
    ScopedTestHome home;
    const auto root = home.getFolder().getChildFile ("race");
    PresetManager manager (root, PresetManager::getDefaultFileExtension());
    const auto ready = [&] (int racer) { return home.getFolder().getChildFile ("ready-" + juce::String (racer)); };
    const auto go = home.getFolder().getChildFile ("go");

    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    for (int racer = 0; racer < racers; ++racer)
    {
        auto process = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (process->start (juce::StringArray { OSTREL_PRESET_SAVE_RACER, root.getFullPathName(), "Race",
                                                         juce::String (savesPerRacer), juce::String (racer + 1),
                                                         ready (racer).getFullPathName(), go.getFullPathName() },
                                     juce::ChildProcess::wantStdOut));
        processes.push_back (std::move (process));
    }

    ASSERT_TRUE (waitFor ([&] { return ready (0).exists() && ready (1).exists(); }, racerTimeoutMs));
    ASSERT_TRUE (go.create().wasOk());

    // Which racer reported which name.
    std::map<juce::String, juce::Array<int>> reported;
    for (int racer = 0; racer < racers; ++racer)
    {
        juce::StringArray names;
        names.addLines (processes[(size_t) racer]->readAllProcessOutput());
        names.removeEmptyStrings();
        ASSERT_TRUE (processes[(size_t) racer]->waitForProcessToFinish (racerTimeoutMs));
        EXPECT_EQ (processes[(size_t) racer]->getExitCode(), 0u);
        EXPECT_EQ (names.size(), savesPerRacer);
        for (const auto& name : names)
            reported[name].add (racer + 1);
    }

    int lost = 0;
    for (const auto& [name, byRacers] : reported)
    {
        if (byRacers.size() > 1)
            lost += byRacers.size() - 1;

        juce::ValueTree state;
        ASSERT_TRUE (manager.loadPresetFile (name, state, PresetManager::FolderType::userPresets).wasOk()) << name;
        EXPECT_EQ (presetNameOf (state), name);
        EXPECT_TRUE (byRacers.contains ((int) control1XOf (state))) << name;
    }

    EXPECT_EQ (lost, 0) << "saves that reported a name another save also reported: their files were overwritten";
    EXPECT_EQ (manager.listPresets (PresetManager::FolderType::userPresets).size(), racers * savesPerRacer);

    // Nothing left behind but the presets.
    EXPECT_EQ (manager.getFolder (PresetManager::FolderType::userPresets)
                   .getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
               racers * savesPerRacer);
}
