#include "editor/EditorLookAndFeel.h"

#include "BinaryData.h"

namespace
{
    // One typeface for every look-and-feel of the process: a new one for the default
    // look-and-feel would empty JUCE's typeface cache each time an editor, a dialog or a
    // menu is made.
    juce::Typeface::Ptr getEmbeddedRegularTypeface()
    {
        auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
        const juce::Font plain;

        if (auto current = fallback.getTypefaceForFont (plain);
            current != nullptr && current->getName() == "Sofia Sans" && current->getStyle() == "Regular")
            return current;

        auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::SofiaSansRegular_ttf,
                                                                 (size_t) BinaryData::SofiaSansRegular_ttfSize);
        fallback.setDefaultSansSerifTypeface (typeface);
        return typeface;
    }
}

EditorLookAndFeel::EditorLookAndFeel()
    : regularTypeface (getEmbeddedRegularTypeface())
{
    setDefaultSansSerifTypeface (regularTypeface);
}

EditorLookAndFeel::~EditorLookAndFeel() = default;

juce::Font EditorLookAndFeel::getPopupMenuFont()
{
    return juce::Font (regularTypeface).withHeight (popupMenuFontHeight);
}
