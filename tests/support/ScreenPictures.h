#pragma once

// Pictures of an editor read back from the X server (0xAARRGGBB, row by row), compared as a
// user would: the same picture when at most a few pixels differ. A button drawn again after
// the pointer left it may differ in a few edge pixels; a preset, a button state or a curve
// that changed differs in thousands. Any thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ScreenPictures
{
    using Pixels = std::vector<std::uint32_t>;

    constexpr std::size_t mostPixelsDifferingInTheSamePicture = 150;

    inline std::size_t countDifferingPixels (const Pixels& a, const Pixels& b)
    {
        if (a.size() != b.size())
            return std::max (a.size(), b.size());

        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            differing += a[i] != b[i] ? 1 : 0;
        return differing;
    }

    inline bool samePicture (const Pixels& a, const Pixels& b)
    {
        return ! a.empty() && countDifferingPixels (a, b) <= mostPixelsDifferingInTheSamePicture;
    }
}
