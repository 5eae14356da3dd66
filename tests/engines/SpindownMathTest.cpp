#include "engines/OstrelSpindownBase.h"
#include "engines/SpindownMath.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (SpindownMath, PowerOfTwoIsAccurateAcrossThePitchRange)
{
    // Pitch offsets of up to 97 semitones (the largest range plus wobble) in small steps.
    for (float x = -8.2f; x <= 8.2f; x += 0.00137f)
    {
        const float expected = std::exp2 (x);
        EXPECT_NEAR (spindown::exp2 (x), expected, expected * 3.0e-7f) << "at " << x;
    }

    EXPECT_EQ (spindown::exp2 (0.0f), 1.0f);
    EXPECT_EQ (spindown::exp2 (-3.0f), 0.125f);
    EXPECT_EQ (spindown::exp2 (1.0f), 2.0f);
}

TEST (SpindownMath, VectorLanesGiveTheSameBitsAsSingleValues)
{
    juce::Random random (7);
    for (int round = 0; round < 2000; ++round)
    {
        spindown::Lanes x;
        for (int lane = 0; lane < spindown::laneCount; ++lane)
            x[lane] = (random.nextFloat() - 0.5f) * 20.0f;

        const spindown::Lanes p = spindown::exp2 (x);
        const spindown::Lanes b = spindown::bezier (0.0f, 33.0f, 66.0f, 100.0f, x * 0.05f + 0.5f);
        for (int lane = 0; lane < spindown::laneCount; ++lane)
        {
            EXPECT_EQ (p[lane], spindown::exp2 (x[lane]));
            EXPECT_EQ (b[lane], spindown::bezier (0.0f, 33.0f, 66.0f, 100.0f, x[lane] * 0.05f + 0.5f));
        }
    }
}

TEST (SpindownMath, SecondsBecomeSamplesRoundingHalfAwayFromZero)
{
    const struct { double value; int expected; } cases[] = {
        { 13230.0, 13230 }, { 2.5, 3 }, { 3.5, 4 }, { -2.5, -3 }, { 2.4999, 2 }, { 0.5, 1 }, { 0.0, 0 },
        { 132.3, 132 }, { 1.0e12, std::numeric_limits<int>::max() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roundToSamples (c.value), c.expected) << c.value;
}
