// Presets through the processor, the way the editor uses them: the processor builds the
// tree that is saved, and a loaded tree goes back through applyPresetState.

#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/StateTree.h"

class PresetProcessorTest : public ProcessorFixture
{
protected:
    juce::File root { PresetManager::getPresetRootFolder() };
    PresetManager manager { root, PresetManager::getDefaultFileExtension() };

    void setParameters (bool spinDown, int mode)
    {
        processor->spinDownParameter->setValueNotifyingHost (spinDown ? 1.0f : 0.0f);
        processor->spinDownModeParameter->setValueNotifyingHost (mode == 2 ? 1.0f : 0.0f);
    }
};

TEST_F (PresetProcessorTest, AUserPresetRoundTripsTheModelButNeverTheHostParameters)
{
    processor->curve.control1X = 12.25f;
    processor->curve.endPointX = 80.0f;
    processor->shouldFadeOut.exchange (false);
    processor->setPresetState ({ false, "Big Stop" });
    setParameters (true, 2);

    ASSERT_TRUE (manager.savePresetFile ("Big Stop", processor->buildPluginStateTree(),
                                         PresetManager::FolderType::userPresets).wasOk());

    const auto text = root.getChildFile ("User Presets/Big Stop.ospreset").loadFileAsString();
    EXPECT_LT (text.indexOf ("<ParameterState"), text.indexOf ("<InternalState"));
    EXPECT_TRUE (text.contains ("<SpindownTree version=\"1\" isSpinningDown=\"1\"/>"));
    EXPECT_FALSE (text.contains ("pluginVersion"));

    // Everything changes, then the preset comes back.
    processor->curve = PluginProcessor::makeDefaultCurve();
    processor->shouldFadeOut.exchange (true);
    processor->setPresetState ({ true, "Other" });
    setParameters (false, 1);

    juce::ValueTree loaded;
    ASSERT_TRUE (manager.loadPresetFile ("Big Stop", loaded).wasOk());
    processor->applyPresetState (loaded);

    EXPECT_EQ (processor->curve.control1X, 12.25f);
    EXPECT_EQ (processor->curve.endPointX, 80.0f);
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_EQ (processor->presetName.get(), "Big Stop");
    EXPECT_FALSE (processor->isPresetDirty.load());
    EXPECT_FALSE (processor->spinDownParameter->get()) << "a preset never moves the host parameters";
    EXPECT_EQ (processor->spinDownModeParameter->get(), 1);
}

TEST_F (PresetProcessorTest, AFactoryPresetLoadedByNameSetsItsCurveAndLeavesTheParameters)
{
    manager.installFactoryPresets (createFactoryPresets(), "3.0.0");
    setParameters (true, 2);

    juce::ValueTree loaded;
    ASSERT_TRUE (manager.loadPresetFile ("Classic Vinyl Spindown", loaded).wasOk());
    processor->applyPresetState (loaded);

    EXPECT_EQ (processor->curve.control1X, 59.83828f);
    EXPECT_EQ (processor->curve.endPointX, 71.15903f);
    EXPECT_EQ (processor->presetName.get(), "Classic Vinyl Spindown");
    EXPECT_TRUE (processor->spinDownParameter->get());
    EXPECT_EQ (processor->spinDownModeParameter->get(), 2);
}

TEST_F (PresetProcessorTest, AFailedLoadLeavesTheProcessorAlone)
{
    ASSERT_TRUE (root.getChildFile ("User Presets/Broken.ospreset")
                     .replaceWithText ("<PLUGINSTATE version=\"1\"><InternalState version=\"1\">"));
    processor->curve.control1X = 7.0f;

    juce::ValueTree loaded;
    EXPECT_TRUE (manager.loadPresetFile ("Broken", loaded).failed());
    EXPECT_FALSE (loaded.isValid());
    EXPECT_EQ (processor->curve.control1X, 7.0f);
}
