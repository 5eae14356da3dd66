#include "editor/DraggablePoint.h"

#include "editor/CurveComponent.h"

#include <utility>

namespace
{
const juce::Colour handleFillColour { 0xffffffff };
const juce::Colour handleOutlineColour { 0xff000000 };
constexpr float handleOutlineThickness = 1.0f;
} // namespace

juce::Point<float> limitDraggedCentre (juce::Point<float> wanted, juce::Point<float> stored,
                                       DraggablePoint::DragMode mode, int index,
                                       float width, float height)
{
    if (mode == DraggablePoint::DragMode::Fixed)
        return stored;

    float x = juce::jlimit (0.0f, width, wanted.x);
    const float y = mode == DraggablePoint::DragMode::Free ? juce::jlimit (0.0f, height, wanted.y)
                                                           : stored.y;

    if (index == DraggablePoint::endIndex)
        x = juce::jmax (x, DraggablePoint::minimumEndFraction * width);

    return { x, y };
}

void keepHandleOrder (HandleCentres& centres, int draggedIndex)
{
    auto& start = centres[startSlot];
    auto& end = centres[endSlot];

    // The rules run in a fixed order, control 1's before control 2's; the dragged handle
    // pushes the other one.
    const std::pair<int, int> controls[] = { { control1Slot, DraggablePoint::control1Index },
                                             { control2Slot, DraggablePoint::control2Index } };
    for (const auto& [slot, controlIndex] : controls)
    {
        auto& control = centres[(size_t) slot];

        if (start.y > control.y && draggedIndex == controlIndex)
            start.y = control.y;

        if (control.x > end.x)
        {
            if (draggedIndex == controlIndex)
                end.x = control.x;
            else if (draggedIndex == DraggablePoint::endIndex)
                control.x = end.x;
        }

        // The start never moves sideways, so this may come before the other control's rules.
        control.x = juce::jmax (start.x, control.x);
    }
}

DraggablePoint::DraggablePoint (juce::Point<float> initialCentre, int handleRadius, DragMode mode, int handleIndex,
                                std::function<void (juce::Point<float>)> dragStartCallback,
                                std::function<void()> dragEndCallback,
                                std::function<void (juce::Point<float>)> dragCallback)
    : dragMode (mode),
      index (handleIndex),
      centre (initialCentre),
      radius (handleRadius),
      onDragStart (std::move (dragStartCallback)),
      onDragEnd (std::move (dragEndCallback)),
      onDrag (std::move (dragCallback))
{
    setBounds ((int) (centre.x - (float) radius), (int) (centre.y - (float) radius), 2 * radius, 2 * radius);
}

DraggablePoint::~DraggablePoint() = default;

CurveComponent* DraggablePoint::findCurveComponent() const
{
    return dynamic_cast<CurveComponent*> (getParentComponent());
}

void DraggablePoint::setCentre (juce::Point<float> newCentre)
{
    centre = newCentre;
    // setCentrePosition repaints both places itself when the handle really moves.
    setCentrePosition ((int) newCentre.x, (int) newCentre.y);
}

void DraggablePoint::mouseDown (const juce::MouseEvent& event)
{
    if (dragMode != DragMode::Fixed && ! isDragging)
    {
        isDragging = true;

        if (onDragStart != nullptr)
        {
            const auto bounds = getBounds();
            onDragStart ({ (float) (bounds.getX() + bounds.getWidth() / 2),
                           (float) (bounds.getY() + bounds.getHeight() / 2) });
        }
    }

    if (auto* curve = findCurveComponent())
        curve->beginDrag();

    dragger.startDraggingComponent (this, event);
}

void DraggablePoint::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == DragMode::Fixed)
        return;

    dragger.dragComponent (this, event, nullptr);

    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto bounds = getBounds();
    const juce::Point<float> wanted { (float) bounds.getX() + (float) bounds.getWidth() / 2.0f,
                                      (float) bounds.getY() + (float) bounds.getHeight() / 2.0f };
    setCentre (limitDraggedCentre (wanted, centre, dragMode, index,
                                   (float) parent->getWidth(), (float) parent->getHeight()));

    if (onDrag != nullptr)
        onDrag (centre);

    if (auto* curve = findCurveComponent())
    {
        auto centres = curve->getHandleCentres();
        keepHandleOrder (centres, index);
        curve->placeHandles (centres);
        curve->writeCurveFromHandles();
    }
}

void DraggablePoint::mouseUp (const juce::MouseEvent&)
{
    if (isDragging)
    {
        isDragging = false;

        if (onDragEnd != nullptr)
            onDragEnd();
    }

    if (auto* curve = findCurveComponent())
        curve->commitCurveChange();
}

juce::MouseCursor DraggablePoint::getMouseCursor()
{
    return dragMode == DragMode::Fixed ? juce::MouseCursor::NormalCursor
                                       : juce::MouseCursor::DraggingHandCursor;
}

void DraggablePoint::resized()
{
    const auto area = getLocalBounds().toFloat();
    fillShape.clear();
    fillShape.addEllipse (area);
    // A ring between two circles, as the graphics context draws a circle's outline.
    outlineShape.clear();
    outlineShape.addEllipse (area.expanded (handleOutlineThickness * 0.5f));
    outlineShape.addEllipse (area.reduced (handleOutlineThickness * 0.5f));
    outlineShape.setUsingNonZeroWinding (false);
}

void DraggablePoint::paint (juce::Graphics& g)
{
    g.setColour (handleFillColour);
    g.fillPath (fillShape);
    g.setColour (handleOutlineColour);
    g.fillPath (outlineShape);
}
