#include "tools/ardourhost/ArdourWindows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{
    // Ardour's dark theme draws a plug-in placed before the fader as a bar shaded from
    // (121, 56, 56) to (84, 39, 39), a little lighter under the pointer or when selected:
    // red well above green, green and blue equal.
    bool isPluginEntryRed (std::uint32_t argb)
    {
        const int r = (int) ((argb >> 16) & 0xff), g = (int) ((argb >> 8) & 0xff), b = (int) (argb & 0xff);
        return r >= 75 && r <= 150 && r - g >= 30 && std::abs (g - b) <= 4;
    }

    // The frame around a selected entry: (204, 0, 0).
    bool isSelectionRed (std::uint32_t argb)
    {
        const int r = (int) ((argb >> 16) & 0xff), g = (int) ((argb >> 8) & 0xff), b = (int) (argb & 0xff);
        return r >= 180 && g <= 30 && b <= 30;
    }
    constexpr int selectionFrameSearchRows = 16;

    // A row belongs to an entry when this much of it is entry red (an entry is about 100
    // pixels wide, its name drawn over it).
    constexpr int minimumRedPixelsInRow = 40;
    constexpr int minimumEntryHeight = 8;
}

ArdourWindows::ArdourWindows (XDesktop& d, std::string mainWindowTitle, std::string pluginWindowTitlePart)
    : desktop (d), mainTitle (std::move (mainWindowTitle)), pluginTitlePart (std::move (pluginWindowTitlePart))
{
}

unsigned long ArdourWindows::findMainWindow() const
{
    // A session with unsaved changes has a star before its name.
    for (auto window : desktop.findWindows (mainTitle))
        if (const auto name = desktop.getName (window); name == mainTitle || name == "*" + mainTitle)
            return window;
    return 0;
}

unsigned long ArdourWindows::findPluginWindow() const
{
    const auto windows = desktop.findWindows (pluginTitlePart);
    return windows.empty() ? 0 : windows.front();
}

std::vector<ArdourWindows::Point> ArdourWindows::findPluginEntries() const
{
    std::vector<Point> entries;
    const auto window = findMainWindow();
    if (window == 0)
        return entries;

    const auto area = desktop.getArea (window);
    const auto pixels = desktop.capture (area);
    if (pixels.empty())
        return entries;

    int bandTop = -1, bandLeft = area.width, bandRight = -1;
    const auto endBand = [&] (int row)
    {
        if (bandTop >= 0 && row - bandTop >= minimumEntryHeight)
            entries.push_back ({ area.x + (bandLeft + bandRight) / 2, area.y + (bandTop + row - 1) / 2 });
        bandTop = -1;
        bandLeft = area.width;
        bandRight = -1;
    };

    for (int y = 0; y < area.height; ++y)
    {
        int count = 0, left = area.width, right = -1;
        for (int x = 0; x < area.width; ++x)
        {
            if (isPluginEntryRed (pixels[(size_t) y * (size_t) area.width + (size_t) x]))
            {
                ++count;
                left = std::min (left, x);
                right = std::max (right, x);
            }
        }

        if (count >= minimumRedPixelsInRow)
        {
            if (bandTop < 0)
                bandTop = y;
            bandLeft = std::min (bandLeft, left);
            bandRight = std::max (bandRight, right);
        }
        else
        {
            endBand (y);
        }
    }
    endBand (area.height);
    return entries;
}

bool ArdourWindows::isPluginEntrySelected (Point entry) const
{
    const auto column = desktop.capture ({ entry.x, entry.y - selectionFrameSearchRows, 1, 2 * selectionFrameSearchRows + 1 });
    int frameRows = 0;
    for (auto pixel : column)
        frameRows += isSelectionRed (pixel) ? 1 : 0;
    // The frame crosses the column above the entry's centre and below it.
    return frameRows >= 2;
}

XDesktop::Area ArdourWindows::findPluginView (int viewWidth, int viewHeight) const
{
    const auto window = findPluginWindow();
    const auto view = window != 0 ? desktop.findDescendantOfSize (window, viewWidth, viewHeight) : 0;
    return view != 0 ? desktop.getArea (view) : XDesktop::Area {};
}

ArdourWindows::Point ArdourWindows::findCloseButton (unsigned long window) const
{
    // The title bar is the frame's part above the window; its buttons are squares about as
    // high as the bar, the close button the rightmost.
    const auto frame = desktop.getFrameArea (window);
    const auto client = desktop.getArea (window);
    const auto titleHeight = client.y - frame.y;
    return { frame.x + frame.width - 1 - titleHeight / 2, frame.y + titleHeight / 2 };
}

ArdourWindows::Point ArdourWindows::findTitleBar (unsigned long window) const
{
    const auto frame = desktop.getFrameArea (window);
    const auto client = desktop.getArea (window);
    return { frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2 };
}
