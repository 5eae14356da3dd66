#include "editor/CurveComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The default curve in a 742 x 386 area: (0,0) (33,20) (66,80) (100,100) in percent.
HandleCentres defaultCentres (float w = 742.0f, float h = 386.0f)
{
    return { curvePercentToPixels ({ 0.0f, 0.0f }, w, h), curvePercentToPixels ({ 33.0f, 20.0f }, w, h),
             curvePercentToPixels ({ 66.0f, 80.0f }, w, h), curvePercentToPixels ({ 100.0f, 100.0f }, w, h) };
}
} // namespace

TEST (CurveGeometry, EdgesMapToExactlyHundredPercentAndAnEmptyAreaToZero)
{
    for (float w : { 742.0f, 1113.0f, 333.0f, 7.0f })
    {
        const auto p = curvePixelsToPercent ({ w, w * 0.5f }, w, w * 0.5f);
        EXPECT_EQ (p.x, 100.0f) << w;
        EXPECT_EQ (p.y, 100.0f) << w;
    }

    const auto empty = curvePixelsToPercent ({ 10.0f, 10.0f }, 0.0f, 0.0f);
    EXPECT_EQ (empty.x, 0.0f);
    EXPECT_EQ (empty.y, 0.0f);
}

TEST (CurveGeometry, BisectionFindsTheParameterOfAStraightCurveAndClampsOutside)
{
    // Controls at a third and two thirds make x(m) linear, so the parameter is x / width.
    const HandleCentres line { juce::Point<float> { 0.0f, 0.0f }, { 100.0f, 0.0f }, { 200.0f, 0.0f }, { 300.0f, 0.0f } };

    for (float x : { 1.0f, 75.0f, 150.0f, 299.0f })
        EXPECT_NEAR (findCurveParameterAtX (line, x), x / 300.0f, 2.0e-6f) << x;

    EXPECT_EQ (findCurveParameterAtX (line, 0.0f), 0.0f);
    EXPECT_EQ (findCurveParameterAtX (line, -5.0f), 0.0f);
    EXPECT_EQ (findCurveParameterAtX (line, 300.0f), 1.0f);
    EXPECT_EQ (findCurveParameterAtX (line, 999.0f), 1.0f);
}

TEST (CurveGeometry, ProgressTravelsFromStartInSpindownAndFromEndInSpinup)
{
    struct Case { float progress; int mode; float expected; };
    const Case cases[] = {
        { 0.0f, 1, 100.0f }, { 0.5f, 1, 300.0f }, { 1.0f, 1, 500.0f }, { 1.5f, 1, 500.0f }, { -1.0f, 1, 100.0f },
        { 0.0f, 2, 500.0f }, { 0.5f, 2, 300.0f }, { 1.0f, 2, 100.0f }, { 1.5f, 2, 100.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1, 100.0f },
        { std::numeric_limits<float>::quiet_NaN(), 2, 500.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (progressPositionX (100.0f, 500.0f, c.progress, c.mode), c.expected)
            << "progress " << c.progress << " mode " << c.mode;
}

TEST (CurveGeometry, FillCoversNothingAtTheRunsStartAndEverythingUnderTheCurveAtItsEnd)
{
    const auto c = defaultCentres();
    const float h = 386.0f;
    juce::Path fill;

    struct Case { int mode; float progress; bool filled; float fromX; float toX; };
    const Case cases[] = {
        { 1, 0.0f, false, 0.0f, 0.0f },
        { 2, 0.0f, false, 0.0f, 0.0f },
        { 1, 0.5f, true, 0.0f, 371.0f },
        { 2, 0.5f, true, 371.0f, 742.0f },
        { 1, 1.0f, true, 0.0f, 742.0f },
        { 2, 1.0f, true, 0.0f, 742.0f },
    };

    for (const auto& k : cases)
    {
        const float x = progressPositionX (c[startSlot].x, c[endSlot].x, k.progress, k.mode);
        ASSERT_EQ (buildProgressFill (fill, c, x, k.mode, h), k.filled) << k.mode << " " << k.progress;
        if (! k.filled)
        {
            EXPECT_TRUE (fill.isEmpty());
            continue;
        }

        // The region reaches from the covered part's first x to its last, down to the bottom.
        const auto bounds = fill.getBounds();
        EXPECT_NEAR (bounds.getX(), k.fromX, 0.01f) << k.mode << " " << k.progress;
        EXPECT_NEAR (bounds.getRight(), k.toX, 0.01f) << k.mode << " " << k.progress;
        EXPECT_EQ (bounds.getBottom(), h);
    }
}
