#pragma once

// One round handle of the curve editor. It follows the mouse on the axes its drag mode
// allows, stays inside its parent, and, when its parent is the curve editor, keeps the
// order between the four handles (pushing the others where needed) and writes the new
// curve into the processor at every step. The mouse-up hands the drag to the curve editor,
// which records it as one undo step.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class CurveComponent;

class DraggablePoint : public juce::Component
{
public:
    enum class DragMode
    {
        Free,
        HorizontalOnly,
        Fixed
    };

    // Which handle this is; the end point alone keeps a minimum distance from the left edge.
    static constexpr int startIndex = 0;
    static constexpr int endIndex = 1;
    static constexpr int control1Index = 2;
    static constexpr int control2Index = 3;

    // The end point never reaches the left edge: a run of zero length would have no curve.
    static constexpr float minimumEndFraction = 0.001f;

    DraggablePoint (juce::Point<float> centre, int radius, DragMode mode, int index,
                    std::function<void (juce::Point<float>)> onDragStart,
                    std::function<void()> onDragEnd,
                    std::function<void (juce::Point<float>)> onDrag);
    ~DraggablePoint() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Stores the unrounded centre and moves the handle there (truncated to whole pixels).
    // Moving repaints the old and new places; an unmoved handle is left alone.
    void setCentre (juce::Point<float> newCentre);
    juce::Point<float> getCentre() const noexcept { return centre; }

    DragMode getDragMode() const noexcept { return dragMode; }
    int getIndex() const noexcept { return index; }
    bool isBeingDragged() const noexcept { return isDragging; }

private:
    CurveComponent* findCurveComponent() const;

    DragMode dragMode;
    int index;
    bool isDragging = false;
    juce::Point<float> centre;
    int radius;
    juce::ComponentDragger dragger;
    std::function<void (juce::Point<float>)> onDragStart;
    std::function<void()> onDragEnd;
    std::function<void (juce::Point<float>)> onDrag;

    // The disc and its outline, shaped when the size changes so paint only fills.
    juce::Path fillShape;
    juce::Path outlineShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggablePoint)
};

// The four handle centres in pixels, in the order start, control 1, control 2, end.
using HandleCentres = std::array<juce::Point<float>, 4>;

// Positions of the centres in HandleCentres.
enum HandleSlot
{
    startSlot = 0,
    control1Slot = 1,
    control2Slot = 2,
    endSlot = 3
};

// Where a dragged handle may go: clamped into the parent (width, height) on the axes its mode
// allows, the other axis kept at the stored centre; the end point keeps at least
// minimumEndFraction of the width. A fixed handle keeps its stored centre.
juce::Point<float> limitDraggedCentre (juce::Point<float> wanted, juce::Point<float> stored,
                                       DraggablePoint::DragMode mode, int index,
                                       float width, float height);

// The order kept between the handles after the handle with the given index moved: no
// control point above the start (a dragged control point lifts the start), no control point
// right of the end (the dragged one pushes the other), no control point left of the start.
void keepHandleOrder (HandleCentres& centres, int draggedIndex);
