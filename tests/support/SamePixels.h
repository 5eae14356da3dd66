#pragma once

// Whether two images hold exactly the same pixels, for tests that hold a picture to the one
// it must reproduce (a decoder's output, a second encoder's); on a difference it says where.
// Any thread.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

inline ::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ: " << a.getBounds().toString() << " vs "
                                             << b.getBounds().toString();

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs: "
                                                     << a.getPixelAt (x, y).toString() << " vs "
                                                     << b.getPixelAt (x, y).toString();
    return ::testing::AssertionSuccess();
}
