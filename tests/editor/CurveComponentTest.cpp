#include "editor/CurveComponent.h"

#include "EditorTestSupport.h"

namespace
{
// Start, control 1, control 2, end; x then y each, in percent.
Model::Curve makeCurve (float sx, float sy, float c1x, float c1y, float c2x, float c2y, float ex, float ey)
{
    Model::Curve c;
    CurveExchange::assign (c, { sx, sy, c1x, c1y, c2x, c2y, ex, ey });
    return c;
}

const Model::Curve defaultCurve = makeCurve (0, 0, 33, 20, 66, 80, 100, 100);

void expectCurveNear (const Model::Curve& actual, const Model::Curve& expected, const std::string& what)
{
    constexpr float tolerance = 1.0e-3f;
    EXPECT_NEAR (actual.startPointX, expected.startPointX, tolerance) << what;
    EXPECT_NEAR (actual.startPointY, expected.startPointY, tolerance) << what;
    EXPECT_NEAR (actual.control1X, expected.control1X, tolerance) << what;
    EXPECT_NEAR (actual.control1Y, expected.control1Y, tolerance) << what;
    EXPECT_NEAR (actual.control2X, expected.control2X, tolerance) << what;
    EXPECT_NEAR (actual.control2Y, expected.control2Y, tolerance) << what;
    EXPECT_NEAR (actual.endPointX, expected.endPointX, tolerance) << what;
    EXPECT_NEAR (actual.endPointY, expected.endPointY, tolerance) << what;
}

// 800 x 400 pixels: one percent is 8 pixels across and 4 down, so the default curve's
// handles sit on whole pixels.
constexpr int areaWidth = 800;
constexpr int areaHeight = 400;
} // namespace

class CurveComponentTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        processor->setPresetState ({ false, "Default Preset" });
        curvePointer = std::make_unique<CurveComponent> (*editor);
        curvePointer->setBounds (0, 0, areaWidth, areaHeight);
    }

    void TearDown() override
    {
        curvePointer.reset();
        EditorFixture::TearDown();
    }

    void setModelCurve (const Model::Curve& c)
    {
        processor->curve = c;
        curve().updateFromModel();
    }

    DraggablePoint& handle (const juce::String& id)
    {
        auto* point = dynamic_cast<DraggablePoint*> (curve().findChildWithID (id));
        jassert (point != nullptr);
        return *point;
    }

    juce::Point<float> centreOf (const juce::String& id) { return handle (id).getCentre(); }

    juce::String status() const { return juce::String (editor->statusMessage); }

    std::unique_ptr<CurveComponent> curvePointer;
    CurveComponent& curve() { return *curvePointer; }
};

//==============================================================================
struct HandleDragCase
{
    const char* name;
    Model::Curve before;
    const char* handleId;
    juce::Point<float> target;   // pixels in the 800 x 400 area
    Model::Curve after;
};

class HandleDragRules : public CurveComponentTest,
                        public ::testing::WithParamInterface<HandleDragCase> {};

TEST_P (HandleDragRules, KeepsTheHandlesInsideAndInOrder)
{
    const auto& c = GetParam();
    setModelCurve (c.before);
    const int counterBefore = processor->stateCounter.load();

    dragChild (handle (c.handleId), centreOf (c.handleId), { c.target });

    expectCurveNear (processor->curve, c.after, c.name);
    expectCurveNear (curve().getCurvePercent(), c.after, c.name);

    const bool changed = processor->curve != c.before;
    EXPECT_EQ (editor->undoManager.canUndo(), changed) << c.name;
    if (changed)
    {
        EXPECT_EQ (editor->undoManager.getUndoDescription(), "Curve Change") << c.name;
        EXPECT_TRUE (processor->isPresetDirty.load()) << c.name;
        EXPECT_GT (processor->stateCounter.load(), counterBefore) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (CurveEditor, HandleDragRules, ::testing::Values (
    HandleDragCase { "end to the far left stops at 0.1 percent and carries both controls",
                     defaultCurve, "curveEndPoint", { -50.0f, 200.0f },
                     makeCurve (0, 0, 0.1f, 20, 0.1f, 80, 0.1f, 100) },
    HandleDragCase { "end moved up keeps its height", defaultCurve, "curveEndPoint", { 700.0f, 100.0f },
                     makeCurve (0, 0, 33, 20, 66, 80, 87.5f, 100) },
    HandleDragCase { "end left of control 2 carries its x along", defaultCurve, "curveEndPoint", { 400.0f, 400.0f },
                     makeCurve (0, 0, 33, 20, 50, 80, 50, 100) },
    HandleDragCase { "control 2 right of the end pushes the end", makeCurve (0, 0, 33, 20, 40, 80, 50, 100),
                     "curveControl2", { 600.0f, 320.0f }, makeCurve (0, 0, 33, 20, 75, 80, 75, 100) },
    HandleDragCase { "control 1 pushes the end at most to the right edge", makeCurve (0, 0, 33, 20, 40, 80, 50, 100),
                     "curveControl1", { 1000.0f, 80.0f }, makeCurve (0, 0, 100, 20, 40, 80, 100, 100) },
    HandleDragCase { "control left of the start stops at the start's x", makeCurve (25, 0, 33, 20, 66, 80, 100, 100),
                     "curveControl1", { 50.0f, 80.0f }, makeCurve (25, 0, 25, 20, 66, 80, 100, 100) },
    HandleDragCase { "control above the start lifts the start", makeCurve (0, 30, 33, 50, 66, 80, 100, 100),
                     "curveControl1", { 264.0f, 40.0f }, makeCurve (0, 10, 33, 10, 66, 80, 100, 100) },
    HandleDragCase { "control 2 above the start lifts the start", makeCurve (0, 30, 33, 50, 66, 80, 100, 100),
                     "curveControl2", { 528.0f, 20.0f }, makeCurve (0, 5, 33, 50, 66, 5, 100, 100) },
    HandleDragCase { "control dragged outside stays on the bottom-left edges", defaultCurve, "curveControl1",
                     { -100.0f, 1000.0f }, makeCurve (0, 0, 0, 100, 66, 80, 100, 100) },
    HandleDragCase { "control dragged outside stays on the top-right edges", defaultCurve, "curveControl2",
                     { 2000.0f, -50.0f }, makeCurve (0, 0, 33, 20, 100, 0, 100, 100) },
    HandleDragCase { "the start cannot be moved", defaultCurve, "curveStartPoint", { 400.0f, 200.0f }, defaultCurve }));

//==============================================================================
TEST_F (CurveComponentTest, ClickWithoutMovementRecordsNoUndoStepButShowsTheRunTime)
{
    auto& end = handle ("curveEndPoint");
    const auto centre = end.getLocalBounds().getCentre().toFloat();

    end.mouseDown (makeMouseEvent (end, centre, centre, false));
    EXPECT_EQ (status(), "Time taken to spindown will be 10000.0 ms (10.00 seconds).");
    end.mouseUp (makeMouseEvent (end, centre, centre, false, {}));
    EXPECT_TRUE (status().isEmpty());

    clickChild (handle ("curveControl1"));
    clickChild (handle ("curveStartPoint"));

    EXPECT_FALSE (editor->undoManager.canUndo());
    EXPECT_FALSE (processor->isPresetDirty.load());
    EXPECT_EQ (processor->curve, defaultCurve);
}

TEST_F (CurveComponentTest, CursorShowsWhichHandlesCanBeDragged)
{
    EXPECT_EQ (handle ("curveStartPoint").getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    for (auto id : { "curveEndPoint", "curveControl1", "curveControl2" })
        EXPECT_EQ (handle (id).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor)) << id;
}

TEST_F (CurveComponentTest, EveryDragStepReachesTheAudioSideAndOnlyTheReleaseRecordsTheStep)
{
    PointerGesture gesture (handle ("curveEndPoint"), centreOf ("curveEndPoint"));

    for (float x : { 700.0f, 600.0f, 400.0f })
    {
        const int counter = processor->stateCounter.load();
        gesture.moveTo ({ x, 400.0f });

        EXPECT_FLOAT_EQ (processor->curve.endPointX, x / 8.0f);
        EXPECT_EQ (processor->curveExchange.read(), CurveExchange::toValues (processor->curve)) << x;
        EXPECT_EQ (processor->stateCounter.load(), counter + 1);
        EXPECT_TRUE (status().startsWith ("Time taken to spindown will be ")) << status();
    }

    EXPECT_FALSE (editor->undoManager.canUndo());
    EXPECT_FALSE (processor->isPresetDirty.load());

    gesture.release();
    EXPECT_TRUE (editor->undoManager.canUndo());
    EXPECT_TRUE (processor->isPresetDirty.load());
    EXPECT_EQ (status(), "");

    // The whole drag is one step.
    editor->undoManager.undo();
    EXPECT_EQ (processor->curve, defaultCurve);
    EXPECT_FALSE (editor->undoManager.canUndo());
}

TEST_F (CurveComponentTest, UndoAfterADragRestoresCurveAndPresetStatusAndTheHandlesFollow)
{
    processor->setPresetState ({ true, "My Preset" });
    const auto before = processor->curve;
    const auto control1Before = centreOf ("curveControl1");

    dragChild (handle ("curveControl1"), control1Before, { { 400.0f, 200.0f } });
    ASSERT_NE (processor->curve, before);
    ASSERT_EQ (processor->presetName.get(), "My Preset");

    processor->setPresetState ({ false, "My Preset" });
    dragChild (handle ("curveControl2"), centreOf ("curveControl2"), { { 600.0f, 300.0f } });

    // Undo as the editor's key handler does: the undo, then a new state counter value.
    editor->undoManager.undo();
    ++processor->stateCounter;
    EXPECT_FALSE (processor->isPresetDirty.load());
    editor->undoManager.undo();
    ++processor->stateCounter;

    EXPECT_EQ (processor->curve, before);
    EXPECT_TRUE (processor->isPresetDirty.load());
    EXPECT_EQ (processor->presetName.get(), "My Preset");
    EXPECT_EQ (processor->curveExchange.read(), CurveExchange::toValues (before));

    runTimers();
    EXPECT_EQ (centreOf ("curveControl1"), control1Before);
}

TEST_F (CurveComponentTest, ResizeKeepsTheHandlesAtTheirPercentages)
{
    setModelCurve (makeCurve (0, 10, 20, 30, 45, 55, 70, 90));

    for (auto size : { juce::Point<int> { 1113, 638 }, juce::Point<int> { 742, 415 }, juce::Point<int> { 333, 111 } })
    {
        curve().setSize (size.x, size.y);
        const float w = (float) size.x, h = (float) size.y;
        expectCurveNear (curve().getCurvePercent(), processor->curve, "size " + std::to_string (size.x));
        EXPECT_FLOAT_EQ (centreOf ("curveControl2").x, 45.0f / 100.0f * w);
        EXPECT_FLOAT_EQ (centreOf ("curveEndPoint").y, 90.0f / 100.0f * h);
        EXPECT_EQ (handle ("curveEndPoint").getBounds().getCentre(),
                   juce::Point<int> ((int) (70.0f / 100.0f * w), (int) (90.0f / 100.0f * h)));
    }
}

TEST_F (CurveComponentTest, ClosingTheEditorDuringADragLeavesTheHostTheDraggedCurveMarkedEdited)
{
    auto owned = std::make_unique<CurveComponent> (*editor);
    owned->setBounds (0, 0, areaWidth, areaHeight);
    auto* end = dynamic_cast<DraggablePoint*> (owned->findChildWithID ("curveEndPoint"));
    ASSERT_NE (end, nullptr);

    const auto savedBefore = processor->serializedInternalState;
    PointerGesture gesture (*end, end->getCentre());
    gesture.moveTo ({ 400.0f, 400.0f });
    owned.reset();   // the host closes the editor; the mouse-up never comes

    // The curve the musician hears is no longer the preset's: the preset shows as edited,
    // under its own name, in the editor and in what the host saves.
    EXPECT_TRUE (processor->isPresetDirty.load());
    EXPECT_EQ (processor->presetName.get(), "Default Preset");

    const auto savedAfterClose = processor->serializedInternalState;
    processor->refreshSerializedInternalState();
    EXPECT_NE (savedAfterClose, savedBefore);
    EXPECT_EQ (savedAfterClose, processor->serializedInternalState);
}

//==============================================================================
struct ProgressFillCase
{
    bool playing;
    int mode;
    float progress;
    bool leftFilled;    // under the curve at 10 % of the run
    bool rightFilled;   // under the curve at 90 % of the run
};

class ProgressFill : public CurveComponentTest,
                     public ::testing::WithParamInterface<ProgressFillCase> {};

TEST_P (ProgressFill, CoversThePartOfTheRunAlreadyPlayed)
{
    const auto& c = GetParam();
    processor->isPlaying = c.playing;
    processor->progress = c.progress;
    *processor->spinDownModeParameter = c.mode;
    runTimers();

    const auto image = curve().createComponentSnapshot (curve().getLocalBounds(), true, 1.0f);
    const auto fillAlpha = juce::Colour::fromString ("661A375A").getAlpha();
    EXPECT_EQ (image.getPixelAt (80, 395).getAlpha() == fillAlpha, c.leftFilled);
    EXPECT_EQ (image.getPixelAt (720, 395).getAlpha() == fillAlpha, c.rightFilled);
}

INSTANTIATE_TEST_SUITE_P (CurveEditor, ProgressFill, ::testing::Values (
    ProgressFillCase { false, 1, 0.5f, false, false },
    ProgressFillCase { true, 1, 0.0f, false, false },
    ProgressFillCase { true, 2, 0.0f, false, false },
    ProgressFillCase { true, 1, 0.5f, true, false },
    ProgressFillCase { true, 2, 0.5f, false, true },
    ProgressFillCase { true, 1, 1.0f, true, true },
    ProgressFillCase { true, 2, 1.0f, true, true }));

//==============================================================================
// Records every area the curve editor asks to have redrawn, its handles' included: a
// component hands each repaint to its cached image before anything else sees it.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        regions.add ({ 0, 0, areaWidth, areaHeight });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        regions.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Array<juce::Rectangle<int>> regions;
};

TEST_F (CurveComponentTest, MovingProgressRepaintsOnlyTheStripItCrossed)
{
    auto* recorder = new RepaintRecorder();
    curve().setCachedComponentImage (recorder);   // the component owns it
    curve().setVisible (true);                    // a hidden component asks for no repaints

    processor->isPlaying.exchange (true);
    processor->progress.exchange (0.5f);
    curve().timerCallback();
    ASSERT_FLOAT_EQ (curve().getProgressX(), 400.0f);

    // Half-way through a spindown the progress sits at x 400; 1 % more moves it 8 pixels.
    recorder->regions.clear();
    processor->progress.exchange (0.51f);
    curve().timerCallback();

    ASSERT_FALSE (recorder->regions.isEmpty());
    for (const auto& region : recorder->regions)
    {
        EXPECT_GE (region.getX(), 400 - 5) << region.toString();
        EXPECT_LE (region.getRight(), 408 + 5) << region.toString();
    }
}
