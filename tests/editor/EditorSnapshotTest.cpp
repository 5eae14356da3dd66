// The whole editor rendered in-process at both scales, saved as PNG files in the build
// folder (tests/snapshots) for people to look at after a change. The test itself fails
// only on what is plainly wrong: the wrong size, a blank render, or a visible part of the
// interface whose artwork leaves some of its area unpainted (every part is opaque).

#include "EditorTestSupport.h"

#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"

#include <set>

namespace
{
    struct SnapshotCase
    {
        float scale;
        const char* storedScale;
        int width, height;
    };

    std::string describe (const ::testing::TestParamInfo<SnapshotCase>& info)
    {
        return info.param.scale > 1.0f ? "Large" : "Normal";
    }

    int countDistinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }

    int countNotOpaque (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 255)
                    ++count;
        return count;
    }

    // Every visible part of the root interface must paint its whole area opaque.
    juce::String findUnpaintedParts (const juce::Image& image, const juce::Component& editor,
                                     const juce::Component& root)
    {
        juce::String unpainted;
        for (auto* part : root.getChildren())
        {
            if (! part->isVisible())
                continue;
            const auto area = editor.getLocalArea (part, part->getLocalBounds()).getIntersection (image.getBounds());
            if (const auto missing = countNotOpaque (image, area); missing > 0)
                unpainted << part->getName() << "/" << part->getComponentID() << " " << area.toString()
                          << ": " << missing << " pixels; ";
        }
        return unpainted;
    }

    void savePng (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (OSTREL_SNAPSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    class EditorSnapshot : public EditorFixture,
                           public ::testing::WithParamInterface<SnapshotCase>
    {
    };
}

TEST_P (EditorSnapshot, SplashAndMainScreenFillTheEditorAtTheirSize)
{
    const auto& c = GetParam();
    ASSERT_TRUE (SettingsManager().set (SettingsManager::getEditorScaleKey(), c.storedScale));
    processor->startupSplashPending.exchange (true);

    auto& editor = openEditor();
    auto& root = *editor.pluginInterface;
    ASSERT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (c.width, c.height));
    // The root interface takes the scale on its first timer tick.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return juce::approximatelyEqual (root.scale, c.scale); }, 1000));

    const auto scaleName = juce::String (c.scale, 1);
    const auto check = [&] (const juce::Image& image, const juce::String& what)
    {
        savePng (image, "editor-" + what + "-" + scaleName + ".png");
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height)) << what;
        EXPECT_GT (countDistinctColours (image), 16) << what << " looks blank";
        EXPECT_EQ (findUnpaintedParts (image, editor, root), juce::String()) << what;
    };

    check (editor.createComponentSnapshot (editor.getLocalBounds()), "splash");

    endStartupSplash();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return root.realtimeScreen->isVisible(); }, 1000));
    check (editor.createComponentSnapshot (editor.getLocalBounds()), "main");
}

INSTANTIATE_TEST_SUITE_P (Scales, EditorSnapshot,
                          ::testing::Values (SnapshotCase { 1.0f, "1.0", 742, 446 },
                                             SnapshotCase { 1.5f, "1.5", 1113, 669 }),
                          describe);
