#pragma once

// JUCE's software renderer, writing down the typeface of every glyph drawn through it: a
// font without a typeface of its own is resolved only when its glyphs are drawn, maybe to
// whatever the system has, so the typefaces that text really uses are found here. Message
// thread only.

#include <juce_graphics/juce_graphics.h>

class GlyphTypefaceRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphTypefaceRecorder (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        if (auto typeface = getFont().getTypefacePtr())
            typefaces.addIfNotAlreadyThere (describe (*typeface));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    // "family, style", e.g. "Sofia Sans, Regular".
    static juce::String describe (const juce::Typeface& typeface)
    {
        return typeface.getName() + ", " + typeface.getStyle();
    }

    // The typefaces of the glyphs drawn so far, each once.
    juce::StringArray typefaces;
};
