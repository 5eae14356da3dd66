// Every embedded resource decodes the way the editor uses it: each SVG parses to a
// drawable whose bounds are exactly its nominal size (the editor lays buttons and
// pictures out from those bounds), each font loads as the face the editor asks for, the
// promotional card's PNG decodes at its size, and the licence text is clean UTF-8.

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    enum class Kind { svg, font, png, text };

    struct ExpectedResource
    {
        const char* name;
        Kind kind;
        int width = 0, height = 0;          // svg, png
        const char* family = nullptr;      // font
        const char* style = nullptr;       // font
    };

    const ExpectedResource expectedResources[] = {
        { "splash_ostrel_bg_svg",        Kind::svg, 743, 446 },
        { "plugin_background_svg",       Kind::svg, 742, 387 },
        { "large_spindown_svg",          Kind::svg, 137, 183 },
        { "plugin_logo_svg",             Kind::svg, 105, 10 },
        { "spindown_button_svg",         Kind::svg, 87, 21 },
        { "spinup_button_svg",           Kind::svg, 87, 21 },
        { "cancel_button_svg",           Kind::svg, 87, 21 },
        { "mode_spinup_button_svg",      Kind::svg, 26, 20 },
        { "mode_spindown_button_svg",    Kind::svg, 26, 20 },
        { "fade_button_svg",             Kind::svg, 78, 21 },
        { "no_fade_button_svg",          Kind::svg, 78, 21 },
        { "small_white_arrow_left_svg",  Kind::svg, 7, 12 },
        { "small_white_arrow_right_svg", Kind::svg, 7, 12 },
        { "small_logo_name_svg",         Kind::svg, 56, 13 },
        { "small_logo_name_hover_svg",   Kind::svg, 56, 13 },
        { "ad_new_icon_svg",             Kind::svg, 71, 71 },
        { "large_logo_name_svg",         Kind::svg, 135, 30 },
        { "ad_background_png",           Kind::png, 522, 443 },
        { "SofiaSansRegular_ttf",        Kind::font, 0, 0, "Sofia Sans", "Regular" },
        { "SofiaSansLight_ttf",          Kind::font, 0, 0, "Sofia Sans", "Light" },
        { "SofiaSansBold_ttf",           Kind::font, 0, 0, "Sofia Sans", "Bold" },
        // The package's static Fredoka cut names its family after its weight.
        { "Fredoka_ttf",                 Kind::font, 0, 0, "Fredoka Light", "Light" },
        { "EULA_txt",                    Kind::text },
    };

    // The SVG's own declaration: width and height as given, and a viewBox "0 0 W H",
    // so that no scaling sneaks in between the file and the drawable.
    void expectDeclaredSize (const char* name, const void* data, int size, int w, int h)
    {
        auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), size));
        ASSERT_NE (xml, nullptr) << name;
        EXPECT_EQ (xml->getStringAttribute ("width"), juce::String (w)) << name;
        EXPECT_EQ (xml->getStringAttribute ("height"), juce::String (h)) << name;
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 " + juce::String (w) + " " + juce::String (h)) << name;
    }

    void expectLinesFitTheViewer (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (text);

        for (int i = 0; i < lines.size(); ++i)
            EXPECT_LE (lines[i].length(), 80) << "line " << (i + 1);
    }
}

TEST (EmbeddedResourcesTest, EveryResourceDecodesAtItsNominalSizeAndFace)
{
    // Every embedded file is in the table, so a new one cannot go unchecked.
    EXPECT_EQ (BinaryData::namedResourceListSize, (int) std::size (expectedResources));

    for (const auto& expected : expectedResources)
    {
        SCOPED_TRACE (expected.name);
        int size = 0;
        const char* data = BinaryData::getNamedResource (expected.name, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);

        switch (expected.kind)
        {
            case Kind::svg:
            {
                expectDeclaredSize (expected.name, data, size, expected.width, expected.height);
                auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
                ASSERT_NE (drawable, nullptr);
                const auto bounds = drawable->getDrawableBounds();
                EXPECT_EQ (bounds, juce::Rectangle<float> (0.0f, 0.0f, (float) expected.width, (float) expected.height))
                    << "bounds " << bounds.toString();
                break;
            }
            case Kind::png:
            {
                auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), expected.width);
                EXPECT_EQ (image.getHeight(), expected.height);
                break;
            }
            case Kind::font:
            {
                auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
                ASSERT_NE (typeface, nullptr);
                EXPECT_EQ (typeface->getName(), expected.family);
                EXPECT_EQ (typeface->getStyle(), expected.style);
                // Real outlines, not an empty fallback face.
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                typeface->getGlyphPositions ("S", glyphs, offsets);
                ASSERT_EQ (glyphs.size(), 1);
                juce::Path glyph;
                typeface->getOutlineForGlyph (glyphs[0], glyph);
                EXPECT_FALSE (glyph.isEmpty());
                break;
            }
            case Kind::text:
            {
                EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (data, size));
                const auto text = juce::String::fromUTF8 (data, size);
                EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t) size) << "holds a NUL";
                expectLinesFitTheViewer (text);
                break;
            }
        }
    }
}
