#include "processor/UndoableStateCommand.h"

#include "processor/ParameterStateTree.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The editor's undo history: 30000 units, 30 transactions.
class UndoableStateCommandTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PluginProcessor processor;
    juce::UndoManager undoManager { 30000, 30 };

    void perform (std::unique_ptr<juce::UndoableAction> action, const char* transactionName)
    {
        undoManager.beginNewTransaction (transactionName);
        undoManager.perform (action.release());
    }

    Model::Curve curveSeenByAudioThread()
    {
        Model::Curve c;
        CurveExchange::assign (c, processor.curveExchange.read());
        return c;
    }
};

Model::Curve draggedCurve()
{
    Model::Curve c;
    c.control1X = 10.0f;
    c.control1Y = 90.0f;
    c.endPointX = 42.5f;
    return c;
}
} // namespace

TEST_F (UndoableStateCommandTest, FadeoutUndoRestoresCleanPresetAndRedoMarksItDirty)
{
    processor.setPresetState ({ false, "Default Preset" });
    processor.shouldFadeOut = true;

    perform (UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (false)), "Fadeout Change");
    EXPECT_FALSE (processor.shouldFadeOut.load());
    EXPECT_TRUE (processor.isPresetDirty.load());

    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (processor.shouldFadeOut.load());
    EXPECT_FALSE (processor.isPresetDirty.load());
    EXPECT_EQ (processor.presetName.get(), "Default Preset");

    ASSERT_TRUE (undoManager.redo());
    EXPECT_FALSE (processor.shouldFadeOut.load());
    EXPECT_TRUE (processor.isPresetDirty.load());
    EXPECT_EQ (processor.presetName.get(), "Default Preset");
}

TEST_F (UndoableStateCommandTest, CurveUndoRestoresDragStartAndPublishesIt)
{
    processor.setPresetState ({ false, "Slow Stop" });
    const Model::Curve dragStart = processor.curve;
    const auto after = draggedCurve();

    // A drag writes and publishes on every step; the action is made at the end.
    processor.curve = after;
    processor.curveExchange.publish (after);
    perform (UndoableStateCommand::makeCurveAction (processor, dragStart, after), "Curve Change");
    EXPECT_EQ (processor.curve, after);
    EXPECT_TRUE (processor.isPresetDirty.load());

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (processor.curve, dragStart);
    EXPECT_EQ (curveSeenByAudioThread(), dragStart);
    EXPECT_FALSE (processor.isPresetDirty.load());
    EXPECT_EQ (processor.presetName.get(), "Slow Stop");

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (processor.curve, after);
    EXPECT_EQ (curveSeenByAudioThread(), after);
}

TEST_F (UndoableStateCommandTest, ModeChangeLeavesPresetAloneAndUndoesThroughTheParameter)
{
    ASSERT_NE (processor.spinDownModeParameter, nullptr);
    processor.setPresetState ({ false, "Default Preset" });

    auto modeTree = makeSpindownModeTree (processor.spinDownModeParameter);
    modeTree.setProperty (StateTreeIds::spindownMode, 2, nullptr);
    perform (UndoableStateCommand::makeSpindownModeAction (processor, modeTree), "Spindown Mode Change");
    EXPECT_EQ (processor.spinDownModeParameter->get(), 2);
    EXPECT_FALSE (processor.isPresetDirty.load());

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (processor.spinDownModeParameter->get(), 1);
    EXPECT_FALSE (processor.isPresetDirty.load());
}

TEST_F (UndoableStateCommandTest, RedoWritesTheCapturedValuesWhateverHappenedInBetween)
{
    processor.setPresetState ({ false, "A" });
    perform (UndoableStateCommand::makeCurveAction (processor, processor.curve, draggedCurve()), "Curve Change");
    ASSERT_TRUE (undoManager.undo());

    // Something else (a host restore) changes the model meanwhile.
    Model::Curve restored;
    restored.startPointY = 7.0f;
    processor.curve = restored;
    processor.setPresetState ({ true, "Restored" });

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (processor.curve, draggedCurve());
    EXPECT_TRUE (processor.isPresetDirty.load());
    EXPECT_EQ (processor.presetName.get(), "A");
}

TEST_F (UndoableStateCommandTest, ActionsAreNeverMergedAndCostOneUnit)
{
    perform (UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (false)), "Fadeout Change");
    perform (UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (true)), "Fadeout Change");
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 1);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE (processor.shouldFadeOut.load());
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (processor.shouldFadeOut.load());

    auto action = UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (false));
    EXPECT_EQ (action->getSizeInUnits(), 1);
    auto other = UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (true));
    EXPECT_EQ (action->createCoalescedAction (other.get()), nullptr);
}

TEST_F (UndoableStateCommandTest, FactoriesChangeNothingUntilPerformed)
{
    processor.setPresetState ({ false, "Clean" });
    auto fade = UndoableStateCommand::makeFadeoutAction (processor, Model::Fadeout (false));
    auto curve = UndoableStateCommand::makeCurveAction (processor, processor.curve, draggedCurve());
    EXPECT_TRUE (processor.shouldFadeOut.load());
    EXPECT_EQ (processor.curve, PluginProcessor::makeDefaultCurve());
    EXPECT_FALSE (processor.isPresetDirty.load());
}
