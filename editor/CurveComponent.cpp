#include "editor/CurveComponent.h"

#include "editor/PluginProcessorEditor.h"
#include "editor/PolledValue.h"
#include "processor/PluginProcessor.h"
#include "processor/UndoableStateCommand.h"

#include <cmath>

namespace
{
const juce::Colour tangentColour { 0xff808080 };
const juce::Colour curveColour { 0xff60cc81 };
const juce::Colour progressFillColour = juce::Colour::fromString ("661A375A");
constexpr float tangentThickness = 1.0f;
constexpr float curveThickness = 3.0f;
constexpr int bisectionSteps = 20;
constexpr int fillSamples = 64;

// The outlines are shaped once for every scale the editor may draw at (1.5 on a desktop
// scaled up to 2 or more), so curves stay smooth without re-stroking at paint time.
constexpr float strokeAccuracy = 4.0f;

const char* const curveChangeTransaction = "Curve Change";
} // namespace

//==============================================================================
juce::Point<float> curvePercentToPixels (juce::Point<float> percent, float width, float height) noexcept
{
    return { percent.x / 100.0f * width, percent.y / 100.0f * height };
}

juce::Point<float> curvePixelsToPercent (juce::Point<float> pixels, float width, float height) noexcept
{
    // An empty area would turn every handle into NaN and hand that to the audio thread.
    return { width > 0.0f ? pixels.x / width * 100.0f : 0.0f,
             height > 0.0f ? pixels.y / height * 100.0f : 0.0f };
}

float cubicBezierAt (float p0, float p1, float p2, float p3, float m) noexcept
{
    const float n = 1.0f - m;
    return n * n * n * p0 + 3.0f * n * n * m * p1 + 3.0f * n * m * m * p2 + m * m * m * p3;
}

juce::Point<float> bezierPointAt (const HandleCentres& c, float m) noexcept
{
    return { cubicBezierAt (c[startSlot].x, c[control1Slot].x, c[control2Slot].x, c[endSlot].x, m),
             cubicBezierAt (c[startSlot].y, c[control1Slot].y, c[control2Slot].y, c[endSlot].y, m) };
}

float findCurveParameterAtX (const HandleCentres& c, float x) noexcept
{
    const float lo = juce::jmin (c[startSlot].x, c[endSlot].x);
    const float hi = juce::jmax (c[startSlot].x, c[endSlot].x);

    if (x <= lo)
        return 0.0f;
    if (x >= hi)
        return 1.0f;

    float low = 0.0f, high = 1.0f, m = 0.5f;
    for (int step = 0; step < bisectionSteps; ++step)
    {
        m = (low + high) * 0.5f;
        if (x > cubicBezierAt (c[startSlot].x, c[control1Slot].x, c[control2Slot].x, c[endSlot].x, m))
            low = m;
        else
            high = m;
    }
    return m;
}

float progressPositionX (float startX, float endX, float progress, int mode) noexcept
{
    if (! std::isfinite (progress))
        progress = 0.0f;

    const float x = mode == CurveComponent::spindownMode ? startX + (endX - startX) * progress
                                                         : endX + (startX - endX) * progress;
    return juce::jlimit (juce::jmin (startX, endX), juce::jmax (startX, endX), x);
}

bool buildProgressFill (juce::Path& fill, const HandleCentres& c, float progressX, int mode, float height)
{
    fill.clear();

    const auto& start = c[startSlot];
    const auto& end = c[endSlot];
    const float lo = juce::jmin (start.x, end.x);
    const float hi = juce::jmax (start.x, end.x);
    const float t = juce::jlimit (lo, hi, progressX);
    const float u = findCurveParameterAtX (c, t);
    const float coveredX = bezierPointAt (c, u).x;

    if (mode == CurveComponent::spindownMode)
    {
        if (! (t > lo))
            return false;

        fill.startNewSubPath (start);
        for (int i = 1; i <= fillSamples; ++i)
            fill.lineTo (bezierPointAt (c, juce::jlimit (0.0f, u, (float) i * u / (float) fillSamples)));
        fill.lineTo (coveredX, height);
        fill.lineTo (start.x, height);
    }
    else
    {
        if (! (t < hi))
            return false;

        fill.startNewSubPath (end);
        for (int j = 1; j <= fillSamples; ++j)
            fill.lineTo (bezierPointAt (c, juce::jlimit (u, 1.0f, 1.0f - (float) j * (1.0f - u) / (float) fillSamples)));
        fill.lineTo (coveredX, height);
        fill.lineTo (end.x, height);
    }

    fill.closeSubPath();
    return true;
}

//==============================================================================
CurveComponent::CurveComponent (PluginProcessorEditor& editorToUse)
    : editor (editorToUse)
{
    setInterceptsMouseClicks (true, true);

    juce::Component::SafePointer<CurveComponent> safeThis (this);

    auto showTime = [safeThis] (juce::Point<float> centre)
    {
        if (safeThis != nullptr)
            safeThis->showTimeMessageFor (centre);
    };

    auto clearStatus = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->editor.clearStatusMessage();
    };

    using Mode = DraggablePoint::DragMode;
    startHandle = std::make_unique<DraggablePoint> (juce::Point<float>(), endpointRadius, Mode::Fixed,
                                                    DraggablePoint::startIndex, nullptr, nullptr, nullptr);
    endHandle = std::make_unique<DraggablePoint> (juce::Point<float>(), endpointRadius, Mode::HorizontalOnly,
                                                  DraggablePoint::endIndex, showTime, clearStatus, showTime);
    control1Handle = std::make_unique<DraggablePoint> (juce::Point<float>(), controlRadius, Mode::Free,
                                                       DraggablePoint::control1Index, nullptr, nullptr, nullptr);
    control2Handle = std::make_unique<DraggablePoint> (juce::Point<float>(), controlRadius, Mode::Free,
                                                       DraggablePoint::control2Index, nullptr, nullptr, nullptr);

    startHandle->setComponentID ("curveStartPoint");
    endHandle->setComponentID ("curveEndPoint");
    control1Handle->setComponentID ("curveControl1");
    control2Handle->setComponentID ("curveControl2");

    addAndMakeVisible (*startHandle);
    addAndMakeVisible (*control1Handle);
    addAndMakeVisible (*control2Handle);
    addAndMakeVisible (*endHandle);

    updateFromModel();
    editor.sectionTimers.add (*this, pollIntervalMs);
}

CurveComponent::~CurveComponent()
{
    editor.sectionTimers.remove (*this);

    // A drag cut short by closing the editor has already put its curve into the processor and
    // the audio thread, but the mouse-up that would mark the preset edited and refresh the
    // state the host saves never comes (the undo history goes with the editor anyway): do
    // both here, so the host saves what the musician hears, and the preset no longer claims
    // to be what is heard.
    if (endHandle->isBeingDragged() || control1Handle->isBeingDragged() || control2Handle->isBeingDragged())
    {
        auto& processor = editor.processor;
        if (processor.curve != dragStartCurve)
        {
            processor.isPresetDirty.exchange (true);
            ++processor.stateCounter;
            processor.refreshSerializedInternalState();
            processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
        }
    }

    endHandle.reset();
    control2Handle.reset();
    control1Handle.reset();
    startHandle.reset();
}

void CurveComponent::showTimeMessageFor (juce::Point<float> endCentre)
{
    const float width = (float) getWidth();
    if (width <= 0.0f)
        return;

    editor.showSpindownTimeMessage (juce::jlimit (0.0f, 100.0f, endCentre.x / width * 100.0f));
}

void CurveComponent::resized()
{
    updateFromModel();
}

void CurveComponent::layoutHandles()
{
    const auto& curve = editor.processor.curve;
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // The control points are shown between the end points; the model keeps its own values.
    const float lo = juce::jmin (curve.startPointX, curve.endPointX);
    const float hi = juce::jmax (curve.startPointX, curve.endPointX);

    startHandle->setCentre (curvePercentToPixels ({ curve.startPointX, curve.startPointY }, w, h));
    control1Handle->setCentre (curvePercentToPixels ({ juce::jlimit (lo, hi, curve.control1X), curve.control1Y }, w, h));
    control2Handle->setCentre (curvePercentToPixels ({ juce::jlimit (lo, hi, curve.control2X), curve.control2Y }, w, h));
    endHandle->setCentre (curvePercentToPixels ({ curve.endPointX, curve.endPointY }, w, h));
}

void CurveComponent::updateFromModel()
{
    layoutHandles();
    lastHandleCentres = getHandleCentres();
    lastProgressX = getProgressX();
    rebuildCurvePaths();
    rebuildProgressFill();
    repaintDrawnArea();
}

juce::Rectangle<int> CurveComponent::getDrawnArea() const
{
    auto drawn = curveOutline.getBounds().getUnion (tangentLines.getBounds());
    if (hasProgressFill)
        drawn = drawn.getUnion (progressFill.getBounds());

    // A pixel's worth of slack for the rasteriser's rounding, here and after the editor's
    // scale maps the area onto the window.
    return drawn.getSmallestIntegerContainer().expanded (drawnAreaSlack);
}

void CurveComponent::repaintDrawnArea()
{
    // Only where the old and the new drawing lie: a drag step near the start of the curve
    // then redraws a corner of the window, not the whole of it. Nothing is drawn outside
    // this component, so the top bar above it is left alone.
    const auto now = getDrawnArea();
    repaint (now.getUnion (drawnArea).getIntersection (getLocalBounds()));
    drawnArea = now;
}

HandleCentres CurveComponent::getHandleCentres() const
{
    return { startHandle->getCentre(), control1Handle->getCentre(), control2Handle->getCentre(), endHandle->getCentre() };
}

void CurveComponent::placeHandles (const HandleCentres& centres)
{
    startHandle->setCentre (centres[startSlot]);
    control1Handle->setCentre (centres[control1Slot]);
    control2Handle->setCentre (centres[control2Slot]);
    endHandle->setCentre (centres[endSlot]);
}

float CurveComponent::getProgressX() const
{
    return progressPositionX (startHandle->getCentre().x, endHandle->getCentre().x, lastProgress, lastMode);
}

Model::Curve CurveComponent::getCurvePercent() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto start = curvePixelsToPercent (startHandle->getCentre(), w, h);
    const auto control1 = curvePixelsToPercent (control1Handle->getCentre(), w, h);
    const auto control2 = curvePixelsToPercent (control2Handle->getCentre(), w, h);
    const auto end = curvePixelsToPercent (endHandle->getCentre(), w, h);

    Model::Curve curve;
    curve.startPointX = start.x;
    curve.startPointY = start.y;
    curve.control1X = control1.x;
    curve.control1Y = control1.y;
    curve.control2X = control2.x;
    curve.control2Y = control2.y;
    curve.endPointX = end.x;
    curve.endPointY = end.y;
    return curve;
}

void CurveComponent::beginDrag()
{
    dragStartCurve = getCurvePercent();
}

void CurveComponent::writeCurveFromHandles()
{
    auto& processor = editor.processor;
    processor.curve = getCurvePercent();
    processor.curveExchange.publish (processor.curve);

    // Laid out and repainted here already: the next poll need not do it again for this
    // step's own change, only for one made elsewhere in the meantime.
    const int before = processor.stateCounter.fetch_add (1);
    if (before == lastStateCounter)
        lastStateCounter = before + 1;

    updateFromModel();
}

void CurveComponent::commitCurveChange()
{
    const auto now = getCurvePercent();
    if (now == dragStartCurve)
        return;

    editor.performUndoableAction (UndoableStateCommand::makeCurveAction (editor.processor, dragStartCurve, now),
                                  curveChangeTransaction);
    updateFromModel();
}

//==============================================================================
void CurveComponent::rebuildCurvePaths()
{
    const auto c = getHandleCentres();

    juce::Path curve;
    curve.startNewSubPath (c[startSlot]);
    curve.cubicTo (c[control1Slot], c[control2Slot], c[endSlot]);

    curveOutline.clear();
    juce::PathStrokeType (curveThickness).createStrokedPath (curveOutline, curve, {}, strokeAccuracy);

    // Drawn as the graphics context draws a line: a thin rectangle per segment.
    tangentLines.clear();
    tangentLines.addLineSegment ({ c[startSlot], c[control1Slot] }, tangentThickness);
    tangentLines.addLineSegment ({ c[endSlot], c[control2Slot] }, tangentThickness);
}

void CurveComponent::rebuildProgressFill()
{
    hasProgressFill = lastIsPlaying
                   && buildProgressFill (progressFill, getHandleCentres(), getProgressX(), lastMode, (float) getHeight());
}

void CurveComponent::paint (juce::Graphics& g)
{
    g.setColour (tangentColour);
    g.fillPath (tangentLines);

    if (hasProgressFill)
    {
        g.setColour (progressFillColour);
        g.fillPath (progressFill);
    }

    g.setColour (curveColour);
    g.fillPath (curveOutline);
}

//==============================================================================
void CurveComponent::timerCallback()
{
    auto& processor = editor.processor;

    bool changed = takeIfChanged (lastRunActive, processor.spinDownParameter->get());
    changed |= takeIfChanged (lastMode, processor.spinDownModeParameter->get());
    changed |= takeIfChanged (lastStateCounter, processor.stateCounter.load());
    const bool progressChanged = takeIfChanged (lastProgress, processor.progress.load());

    const bool playingChanged = takeIfChanged (lastIsPlaying, processor.isPlaying.load());

    // A run may start or move any moment while the transport plays or "Spin Down" is on: its
    // progress must not wait for a resting tick.
    if (changed || progressChanged || playingChanged || lastIsPlaying || lastRunActive)
        editor.sectionTimers.keepFullRate();

    if (playingChanged || changed)
    {
        updateFromModel();
        return;
    }

    if (! progressChanged)
        return;

    layoutHandles();
    if (lastProgressX < 0.0f || getHandleCentres() != lastHandleCentres)
    {
        updateFromModel();
        return;
    }

    const float x = getProgressX();
    const float left = juce::jmin (x, lastProgressX) - progressRepaintMargin;
    const float right = juce::jmax (x, lastProgressX) + progressRepaintMargin;
    lastProgressX = x;
    rebuildProgressFill();
    repaint (juce::Rectangle<float> (left, 0.0f, right - left, (float) getHeight()).getSmallestIntegerContainer());
    // The fill changed only inside that strip, so what is drawn now is all the next change
    // has to cover.
    drawnArea = getDrawnArea();
}
