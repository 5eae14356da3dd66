#pragma once

// The curve editor: the run's speed curve (a cubic Bezier from the start point through two
// control points to the end point, stored in percent of this area), four draggable handles
// that reshape it, and the progress fill that shows how much of the run has been covered
// while the transport plays. Every drag step writes the curve into the processor and hands it
// to the audio thread; the mouse-up records the whole drag as one "Curve Change" undo step.
//
// Message thread only: painting, the 16 ms poll of the processor and the mouse handlers. The
// processor's progress, playing flag and state counter are atomics written elsewhere and only
// compared here; the curve reaches the audio thread only through the processor's curve
// hand-over.

#include "editor/DraggablePoint.h"
#include "processor/Model.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginProcessorEditor;

class CurveComponent : public juce::Component,
                       public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 16;
    static constexpr int spindownMode = 1;

    // How far the progress strip's repaint reaches past the old and new positions, so the
    // anti-aliased edge of the fill is redrawn too.
    static constexpr float progressRepaintMargin = 4.0f;

    explicit CurveComponent (PluginProcessorEditor& editor);
    ~CurveComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Re-places the handles from the processor's curve and repaints where the curve, its
    // tangent lines and the progress fill were and are now.
    void updateFromModel();
    // Places the handles from the processor's curve.
    void layoutHandles();
    // The progress position in pixels along the time axis.
    float getProgressX() const;
    // The handles' centres in percent of this area.
    Model::Curve getCurvePercent() const;
    // Records a finished drag as one undo step; a drag that changed nothing records none.
    void commitCurveChange();

    // Called by the handles during a drag.
    void beginDrag();
    HandleCentres getHandleCentres() const;
    void placeHandles (const HandleCentres& centres);
    // Writes the handles' curve into the processor and hands it to the audio thread.
    void writeCurveFromHandles();

    const Model::Curve& getDragStartCurve() const noexcept { return dragStartCurve; }

private:
    // Where paint draws now (curve, tangent lines, progress fill), in whole pixels. The
    // handles are child components and repaint themselves when they move.
    juce::Rectangle<int> getDrawnArea() const;
    void rebuildCurvePaths();
    void rebuildProgressFill();
    void repaintDrawnArea();
    void showTimeMessageFor (juce::Point<float> endCentre);

    PluginProcessorEditor& editor;
    std::unique_ptr<DraggablePoint> startHandle;
    std::unique_ptr<DraggablePoint> control1Handle;
    std::unique_ptr<DraggablePoint> control2Handle;
    std::unique_ptr<DraggablePoint> endHandle;
    int endpointRadius = 10;
    int controlRadius = 5;
    Model::Curve dragStartCurve;
    int lastStateCounter = 0;
    bool lastRunActive = false;
    int lastMode = spindownMode;
    float lastProgress = 0.0f;
    bool lastIsPlaying = false;
    float lastProgressX = -1.0f;
    HandleCentres lastHandleCentres {};

    // What paint draws, shaped whenever the handles or the progress change, so that paint
    // itself only fills ready-made outlines.
    juce::Path tangentLines;
    juce::Path curveOutline;
    juce::Path progressFill;
    bool hasProgressFill = false;

    // What the last repaint covered of the drawing; the next change repaints it together
    // with the new drawing's area.
    juce::Rectangle<int> drawnArea;
    static constexpr int drawnAreaSlack = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveComponent)
};

//==============================================================================
// The curve's geometry, free of components so it can be checked on its own.

// Percent (0..100 of the area) to pixels and back. Pixels to percent divides first so that
// the right and bottom edges give exactly 100; an empty area gives 0.
juce::Point<float> curvePercentToPixels (juce::Point<float> percent, float width, float height) noexcept;
juce::Point<float> curvePixelsToPercent (juce::Point<float> pixels, float width, float height) noexcept;

// One coordinate of the cubic Bezier at parameter m.
float cubicBezierAt (float p0, float p1, float p2, float p3, float m) noexcept;
juce::Point<float> bezierPointAt (const HandleCentres& centres, float m) noexcept;

// The curve parameter at horizontal position x: 0 at or left of the leftmost end point,
// 1 at or right of the rightmost, else a fixed 20-step bisection, so every call costs the
// same whatever the curve.
float findCurveParameterAtX (const HandleCentres& centres, float x) noexcept;

// The progress position in pixels: a spindown travels from the start to the end, a spinup
// from the end back to the start; kept between the two. Progress that is not a number
// counts as 0.
float progressPositionX (float startX, float endX, float progress, int mode) noexcept;

// The region between the covered part of the curve and the bottom edge at height, through
// 64 samples of the curve; empty when nothing is covered or the transport does not play.
// Returns whether there is a region.
bool buildProgressFill (juce::Path& fill, const HandleCentres& centres, float progressX,
                        int mode, float height);
