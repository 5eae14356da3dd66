#include "editor/EditorLookAndFeel.h"

#include "BinaryData.h"

namespace
{
    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

EditorLookAndFeel::EditorLookAndFeel()
    : regularTypeface (makeTypeface (BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize)),
      boldTypeface (makeTypeface (BinaryData::SofiaSansBold_ttf, BinaryData::SofiaSansBold_ttfSize))
{
    setDefaultSansSerifTypeface (regularTypeface);
}

EditorLookAndFeel::~EditorLookAndFeel() = default;

juce::Typeface::Ptr EditorLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return font.isBold() ? boldTypeface : regularTypeface;

    return LookAndFeel_V4::getTypefaceForFont (font);
}
