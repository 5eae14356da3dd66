#pragma once

// The look-and-feel of the editor's component tree and of its pop-up menus: JUCE's V4 look
// with every text in the embedded Sofia Sans, so the editor looks the same on every machine.
//
// A font without a typeface of its own (JUCE makes such fonts for its pop-up menus, labels
// and text editors) is not resolved by the look-and-feel of the component that draws it but
// by the process's default look-and-feel, once, through a cache. So constructing one also
// makes the embedded Sofia Sans Regular the default look-and-feel's sans-serif typeface. The
// plug-in's library carries its own JUCE: that default is the plug-in's alone, not the host's.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // JUCE's own height for pop-up menu text.
    static constexpr float popupMenuFontHeight = 17.0f;

    EditorLookAndFeel();
    ~EditorLookAndFeel() override;

    juce::Font getPopupMenuFont() override;

private:
    // Made from the embedded font data; the default look-and-feel keeps a reference too.
    juce::Typeface::Ptr regularTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLookAndFeel)
};
