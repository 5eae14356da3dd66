#include "editor/TopSection.h"

#include "EditorTestSupport.h"
#include "editor/SvgButton.h"
#include "presets/PresetManager.h"

namespace
{
constexpr int barWidth = 742;
constexpr int barHeight = 31;

const char* const runButtonIds[] = { "spindownButton", "cancelButton", "spinupButton", "modeSpinupButton",
                                     "modeSpindownButton", "fadeButton", "noFadeButton" };

// Counts what the host would see of the "Spin Down" parameter.
struct ParameterEvents : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.add (newValue); }
    void parameterGestureChanged (int, bool) override { ++gestures; }
    juce::Array<float> values;
    int gestures = 0;
};
} // namespace

class TopSectionTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        bar = std::make_unique<TopSection> (*editor);
        bar->setBounds (0, 0, barWidth, barHeight);
    }

    void TearDown() override
    {
        bar.reset();
        EditorFixture::TearDown();
    }

    SvgButton& button (const juce::String& id)
    {
        auto* b = dynamic_cast<SvgButton*> (bar->findChildWithID (id));
        jassert (b != nullptr);
        return *b;
    }

    juce::StringArray visibleRunButtons()
    {
        juce::StringArray visible;
        for (auto id : runButtonIds)
            if (button (id).isVisible())
                visible.add (id);
        return visible;
    }

    void click (const juce::String& id)
    {
        button (id).triggerClick();
        runTimers();
    }

    std::unique_ptr<TopSection> bar;
};

//==============================================================================
TEST (PresetStepping, WrapsAroundTheListAndStartsAtAnEndForAnUnlistedName)
{
    const juce::StringArray three { "Default Preset", "Tape Stop", "Vinyl" };
    const juce::StringArray one { "Only" };

    struct Case { const juce::StringArray* list; const char* current; int step; const char* target; };
    const Case cases[] = {
        { &three, "Vinyl", 1, "Default Preset" },
        { &three, "Default Preset", -1, "Vinyl" },
        { &three, "Tape Stop", 1, "Vinyl" },
        { &three, "Tape Stop", -1, "Default Preset" },
        { &three, "Unnamed Preset", 1, "Default Preset" },
        { &three, "Unnamed Preset", -1, "Vinyl" },
        { &three, "vinyl", 1, "Default Preset" },   // names match exactly, case included
        { &one, "Only", 1, "Only" },
        { &one, "Only", -1, "Only" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findNeighbourPreset (*c.list, c.current, c.step), c.target) << c.current << " " << c.step;

    EXPECT_TRUE (findNeighbourPreset ({}, "Default Preset", 1).isEmpty());
    EXPECT_TRUE (findNeighbourPreset ({}, "Default Preset", -1).isEmpty());
}

//==============================================================================
TEST_F (TopSectionTest, ShowsUnknownPresetUntilTheFirstPollThenTheNameWithAStarWhenEdited)
{
    EXPECT_EQ (bar->getDisplayedPresetName(), "Unknown Preset");

    runTimers();
    EXPECT_EQ (bar->getDisplayedPresetName(), "Default Preset");

    processor->setPresetState ({ true, "Default Preset" });
    runTimers();
    EXPECT_EQ (bar->getDisplayedPresetName(), "Default Preset*");
}

TEST_F (TopSectionTest, NameTooWideForItsAreaEndsInAnEllipsis)
{
    processor->setPresetState ({ true, "A preset name far too long to fit between the two arrows" });
    runTimers();

    auto glyphs = bar->getPresetNameGlyphs();
    ASSERT_GT (glyphs.getNumGlyphs(), 3);
    const auto bounds = glyphs.getBoundingBox (0, -1, true);
    EXPECT_GE (bounds.getX(), 296.0f);
    EXPECT_LE (bounds.getRight(), 296.0f + 150.0f);
    const int n = glyphs.getNumGlyphs();
    for (int i = n - 3; i < n; ++i)
        EXPECT_EQ (glyphs.getGlyph (i).getCharacter(), '.');
}

TEST_F (TopSectionTest, ButtonsStandWhereTheLayoutPutsThem)
{
    EXPECT_EQ (button ("spindownButton").getBounds(), juce::Rectangle<int> (641, 4, 90, 24));
    EXPECT_EQ (button ("cancelButton").getPosition(), juce::Point<int> (641, 4));
    EXPECT_EQ (button ("modeSpindownButton").getBounds(), juce::Rectangle<int> (607, 4, 29, 23));
    EXPECT_EQ (button ("fadeButton").getBounds(), juce::Rectangle<int> (514, 4, 81, 24));
    EXPECT_EQ (button ("presetLeftButton").getBounds(), juce::Rectangle<int> (271, 8, 10, 15));
    EXPECT_EQ (button ("presetRightButton").getBounds(), juce::Rectangle<int> (461, 8, 10, 15));
}

TEST_F (TopSectionTest, AudacityReportedAfterConstructionLaysTheBarOutAgainWithoutTriggerButtons)
{
    runTimers();
    processor->hostIsAudacity = true;
    runTimers();

    EXPECT_EQ (button ("modeSpindownButton").getRight(), barWidth - 11);
    EXPECT_EQ (button ("fadeButton").getRight(), button ("modeSpindownButton").getX() - 12);
    EXPECT_EQ (visibleRunButtons(), juce::StringArray ({ "modeSpindownButton", "fadeButton" }));

    processor->spinDownParameter->setValueNotifyingHost (1.0f);
    runTimers();
    EXPECT_FALSE (button ("cancelButton").isVisible());
}

struct VisibilityCase
{
    bool run;
    int mode;
    bool fadeOut;
    juce::StringArray visible;
};

class RunButtonVisibility : public TopSectionTest,
                            public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P (RunButtonVisibility, FollowsRunModeAndFadeOut)
{
    const auto& c = GetParam();
    processor->spinDownParameter->setValueNotifyingHost (c.run ? 1.0f : 0.0f);
    *processor->spinDownModeParameter = c.mode;
    processor->shouldFadeOut = c.fadeOut;
    runTimers();

    EXPECT_EQ (visibleRunButtons(), c.visible);
    EXPECT_TRUE (button ("presetLeftButton").isVisible());
    EXPECT_TRUE (button ("presetRightButton").isVisible());
}

INSTANTIATE_TEST_SUITE_P (TopBar, RunButtonVisibility, ::testing::Values (
    VisibilityCase { false, 1, true, { "spindownButton", "modeSpindownButton", "fadeButton" } },
    VisibilityCase { false, 1, false, { "spindownButton", "modeSpindownButton", "noFadeButton" } },
    VisibilityCase { true, 1, true, { "cancelButton", "modeSpindownButton", "fadeButton" } },
    VisibilityCase { false, 2, true, { "spinupButton", "modeSpinupButton" } },
    VisibilityCase { true, 2, false, { "cancelButton", "modeSpinupButton" } }));

TEST_F (TopSectionTest, TriggerClicksSwitchSpinDownOnceWithoutAGesture)
{
    ParameterEvents events;
    processor->spinDownParameter->addListener (&events);
    runTimers();

    click ("spindownButton");
    EXPECT_EQ (events.values, juce::Array<float> ({ 1.0f }));
    EXPECT_TRUE (button ("cancelButton").isVisible()) << "the next poll shows the cancel button";

    click ("cancelButton");
    EXPECT_EQ (events.values, juce::Array<float> ({ 1.0f, 0.0f }));
    EXPECT_EQ (events.gestures, 0);
    EXPECT_FALSE (editor->undoManager.canUndo());

    processor->spinDownParameter->removeListener (&events);
}

TEST_F (TopSectionTest, ModeAndFadeClicksAreUndoSteps)
{
    runTimers();
    click ("fadeButton");
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_EQ (editor->undoManager.getUndoDescription(), "Fadeout Change");
    EXPECT_TRUE (button ("noFadeButton").isVisible());

    click ("modeSpindownButton");
    EXPECT_EQ (processor->spinDownModeParameter->get(), 2);
    EXPECT_EQ (editor->undoManager.getUndoDescription(), "Spindown Mode Change");
    EXPECT_TRUE (button ("modeSpinupButton").isVisible());
    EXPECT_FALSE (button ("noFadeButton").isVisible());

    editor->undoManager.undo();
    EXPECT_EQ (processor->spinDownModeParameter->get(), 1);
}

TEST_F (TopSectionTest, HoverPutsTheButtonsHintIntoTheStatusLine)
{
    juce::Component& b = button ("spindownButton");
    const auto centre = b.getLocalBounds().getCentre().toFloat();
    b.mouseEnter (makeMouseEvent (b, centre, centre, false));
    EXPECT_EQ (juce::String (editor->statusMessage), "Click to manually start a spindown (you can also use the param).");
    b.mouseExit (makeMouseEvent (b, centre, centre, false));
    EXPECT_TRUE (juce::String (editor->statusMessage).isEmpty());
}

TEST_F (TopSectionTest, ArrowsStepThroughThePresetFoldersAndWrapAround)
{
    ASSERT_NE (editor->presetManager, nullptr);
    const auto presets = editor->presetManager->listAllPresets();
    ASSERT_GE (presets.size(), 2);

    processor->setPresetState ({ false, presets[presets.size() - 1] });
    click ("presetRightButton");
    EXPECT_EQ (processor->presetName.get(), presets[0]);

    click ("presetLeftButton");
    EXPECT_EQ (processor->presetName.get(), presets[presets.size() - 1]);

    processor->setPresetState ({ true, "Unnamed Preset" });
    click ("presetLeftButton");
    EXPECT_EQ (processor->presetName.get(), presets[presets.size() - 1]);
    EXPECT_FALSE (processor->isPresetDirty.load());
}

TEST_F (TopSectionTest, ARenamedPresetFileShowsItsFileNameAndTheArrowsMoveOnFromIt)
{
    // A preset saved as "Alpha", then renamed on disk: the file still carries "Alpha" inside.
    editor->savePreset ("Alpha");
    const auto saved = editor->presetManager->getPresetFile ("Alpha", PresetManager::FolderType::userPresets);
    ASSERT_TRUE (saved.moveFileTo (saved.getSiblingFile ("Zulu Renamed" + saved.getFileExtension())));

    const auto presets = editor->presetManager->listAllPresets();
    ASSERT_GE (presets.size(), 3);
    ASSERT_EQ (presets[presets.size() - 1], "Zulu Renamed");

    processor->setPresetState ({ false, presets[0] });
    click ("presetLeftButton");
    EXPECT_EQ (processor->presetName.get(), "Zulu Renamed");
    EXPECT_FALSE (processor->isPresetDirty.load());

    click ("presetLeftButton");
    EXPECT_EQ (processor->presetName.get(), presets[presets.size() - 2]) << "the arrow loaded the same file again";
}

// Presets A, B and C, B broken: the arrows step past B in both directions, and the status
// line says that a preset could not be loaded.
TEST_F (TopSectionTest, ABrokenPresetIsSteppedPastAndTheStatusLineSaysSo)
{
    auto& presets = *editor->presetManager;
    const auto user = PresetManager::FolderType::userPresets;
    for (const auto* name : { "A", "C" })
        ASSERT_TRUE (presets.savePresetFile (name, processor->buildPluginStateTree(), user).wasOk());
    ASSERT_TRUE (presets.getFolder (user).getChildFile ("B" + presets.getFileExtension()).replaceWithText ("not a preset"));

    const auto all = presets.listAllPresets();
    ASSERT_EQ (all.size(), 8);
    ASSERT_EQ (all.indexOf ("B"), all.indexOf ("A") + 1);
    ASSERT_EQ (all.indexOf ("C"), all.indexOf ("B") + 1);

    processor->setPresetState ({ false, "A" });
    editor->clearStatusMessage();

    struct Step { const char* arrow; const char* shown; bool failed; };
    const Step steps[] = {
        { "presetRightButton", "A", true },   // B fails: A stays shown
        { "presetRightButton", "C", false },  // ... and the next click moves on from B
        { "presetLeftButton",  "C", true },
        { "presetLeftButton",  "A", false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.arrow) + " to " + step.shown);
        editor->clearStatusMessage();
        click (step.arrow);
        EXPECT_EQ (processor->presetName.get(), juce::String (step.shown));
        EXPECT_EQ (juce::String (editor->statusMessage),
                   step.failed ? juce::String (PluginProcessorEditor::presetNotLoadedMessage) : juce::String());
    }
}
