// Pictures of the main screen with the top bar and the curve editor (a run in progress, an
// edited preset) at both editor scales and in Spinup mode, written to the build folder for a look by eye. Runs
// under Xvfb, so the display fits the editor at scale 1.5.

#include "EditorTestSupport.h"

#include "editor/CurveComponent.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"
#include "editor/TopSection.h"

TEST_F (EditorFixture, MainScreenWithTopBarAndCurveRendersAtBothScalesOnScreen)
{
    endStartupSplash();
    auto& ed = openEditor();
    auto& root = *ed.pluginInterface;
    processor->isPlaying.exchange (true);
    processor->progress.exchange (0.4f);
    processor->setPresetState ({ true, "Default Preset" });
    ++processor->stateCounter;

    const juce::File folder (OSTREL_SNAPSHOT_DIR);
    folder.createDirectory();

    struct Picture { float scale; int mode; const char* name; };
    const Picture pictures[] = { { 1.0f, 1, "main-screen-scale-1.0.png" },
                                 { 1.5f, 1, "main-screen-scale-1.5.png" },
                                 { 1.0f, 2, "main-screen-spinup-scale-1.0.png" } };

    for (const auto& [scale, mode, name] : pictures)
    {
        *processor->spinDownModeParameter = mode;
        ed.scalingManager.setScale (scale);
        ed.applyScale();
        // The sections' polls have taken the processor's values: the edited preset's mark,
        // the run's progress in the new mode.
        auto& screen = *root.realtimeScreen;
        const auto polled = [&]
        {
            const auto centres = screen.curve->getHandleCentres();
            const auto progressX = progressPositionX (centres[startSlot].x, centres[endSlot].x, 0.4f, mode);
            return screen.topSection->getDisplayedPresetName() == "Default Preset*"
                && std::abs (screen.curve->getProgressX() - progressX) < 0.01f;
        };
        ASSERT_TRUE (runMessageLoopUntil ([&] { return screen.isVisible() && root.scale == scale && polled(); }, 10000))
            << "scale " << scale;

        const auto image = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), (int) (742.0f * scale));
        EXPECT_EQ (image.getHeight(), (int) (446.0f * scale));

        // The curve's green near the middle of the curve area (its middle point lies there).
        const auto middle = juce::Point<float> (371.0f, 31.0f + 193.0f) * scale;
        bool curveFound = false;
        for (int dy = -8; dy <= 8 && ! curveFound; ++dy)
            for (int dx = -12; dx <= 12 && ! curveFound; ++dx)
                curveFound = image.getPixelAt ((int) middle.x + dx, (int) middle.y + dy) == juce::Colour (0xff60cc81);
        EXPECT_TRUE (curveFound) << "scale " << scale;

        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
