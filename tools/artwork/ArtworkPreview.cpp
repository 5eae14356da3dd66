// Draws the embedded artwork through JUCE's own SVG parser and software renderer into PNG
// files, so the pictures can be judged as the editor will show them (rsvg and browsers
// support more of SVG than JUCE does). Besides one picture per resource at 1x and 2x it
// composes rough mock-ups of the splash, the main screen and the promotional card from
// the editor's layout numbers. Runs on the main thread of a console program; no display.
//
//     ostrel-artwork-preview <output folder>

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    std::unique_ptr<juce::Drawable> loadSvg (const char* name)
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (name, size);
        return data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr;
    }

    juce::Typeface::Ptr loadFont (const char* name)
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (name, size);
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Each picture on the colour it is seen on in the editor.
    struct Backdrop
    {
        const char* name;
        juce::uint32 colour;
    };

    const Backdrop backdrops[] = {
        { "splash_ostrel_bg_svg", 0xffffffff },
        { "plugin_background_svg", 0xff000000 },
        { "large_spindown_svg", 0xff1b1e23 },
        { "plugin_logo_svg", 0xff000000 },
        { "spindown_button_svg", 0xff000000 },
        { "spinup_button_svg", 0xff000000 },
        { "cancel_button_svg", 0xff000000 },
        { "mode_spinup_button_svg", 0xff000000 },
        { "mode_spindown_button_svg", 0xff000000 },
        { "fade_button_svg", 0xff000000 },
        { "no_fade_button_svg", 0xff000000 },
        { "small_white_arrow_left_svg", 0xff000000 },
        { "small_white_arrow_right_svg", 0xff000000 },
        { "small_logo_name_svg", 0xff1f1f1f },
        { "small_logo_name_hover_svg", 0xff1f1f1f },
        { "ad_new_icon_svg", 0xffffffff },
        { "large_logo_name_svg", 0xffffffff },
    };

    juce::Image renderAt (const juce::Drawable& d, juce::Colour backdrop, float scale)
    {
        auto b = d.getDrawableBounds();
        juce::Image image (juce::Image::ARGB, juce::roundToInt (b.getWidth() * scale),
                           juce::roundToInt (b.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        d.draw (g, 1.0f, juce::AffineTransform::scale (scale));
        return image;
    }

    void drawAt (juce::Graphics& g, const char* name, float x, float y)
    {
        if (auto d = loadSvg (name))
            d->draw (g, 1.0f, juce::AffineTransform::translation (x, y));
    }

    // A button is its artwork plus 3 px padding, and the artwork is scaled up in proportion
    // until it meets the padded width or height, from the top-left corner.
    void drawButton (juce::Graphics& g, const char* name, float x, float y)
    {
        if (auto d = loadSvg (name))
        {
            auto b = d->getDrawableBounds();
            auto s = std::min ((b.getWidth() + 3.0f) / b.getWidth(), (b.getHeight() + 3.0f) / b.getHeight());
            d->draw (g, 1.0f, juce::AffineTransform::translation (-b.getX(), -b.getY()).scaled (s).translated (x, y));
        }
    }

    void mainScreen (juce::Graphics& g, bool running)
    {
        g.fillAll (juce::Colours::black);
        drawAt (g, "plugin_background_svg", 0, 30);
        drawAt (g, "large_spindown_svg", 302, 117);

        // The curve editor's own drawing: a slowing curve with its handles.
        const juce::Rectangle<float> area (0, 31, 742, 386);
        auto at = [&] (float px, float py) { return juce::Point<float> (area.getX() + px / 100 * area.getWidth(),
                                                                        area.getY() + py / 100 * area.getHeight()); };
        auto p0 = at (0, 0), c1 = at (45, 2), c2 = at (62, 70), p1 = at (80, 100);
        juce::Path curve;
        curve.startNewSubPath (p0);
        curve.cubicTo (c1, c2, p1);
        if (running)
        {
            juce::Path fill (curve);
            fill.lineTo (p1.x, area.getBottom());
            fill.lineTo (p0.x, area.getBottom());
            fill.closeSubPath();
            g.saveState();
            g.reduceClipRegion (area.withWidth (area.getWidth() * 0.45f).toNearestInt());
            g.setColour (juce::Colour (0x661a375a));
            g.fillPath (fill);
            g.restoreState();
        }
        g.setColour (juce::Colour (0xff808080));
        g.drawLine ({ p0, c1 }, 1.0f);
        g.drawLine ({ p1, c2 }, 1.0f);
        g.setColour (juce::Colour (0xff60cc81));
        g.strokePath (curve, juce::PathStrokeType (3.0f));
        for (auto p : { p0, c1, c2, p1 })
        {
            auto r = juce::Rectangle<float> (12, 12).withCentre (p);
            g.setColour (juce::Colours::white);
            g.fillEllipse (r);
            g.setColour (juce::Colours::black);
            g.drawEllipse (r, 1.0f);
        }

        // Top bar.
        drawAt (g, "plugin_logo_svg", 21, 10.5f);
        drawButton (g, "small_white_arrow_left_svg", 271, 8);
        drawButton (g, "small_white_arrow_right_svg", 461, 8);
        auto sofia = juce::Font (loadFont ("SofiaSansRegular_ttf")).withHeight (13.0f).withExtraKerningFactor (0.1f);
        g.setColour (juce::Colours::white);
        g.setFont (sofia);
        g.drawText ("Vinyl Stop", juce::Rectangle<float> (296, 0, 150, 31), juce::Justification::centred, true);
        drawButton (g, "fade_button_svg", 514, 4);
        drawButton (g, "mode_spindown_button_svg", 607, 4);
        drawButton (g, running ? "cancel_button_svg" : "spindown_button_svg", 641, 4);

        // Info bar.
        g.setColour (juce::Colour (0xff1f1f1f));
        g.fillRect (0, 417, 742, 28);
        auto fredoka = juce::Font (loadFont ("Fredoka_ttf")).withHeight (14.0f);
        g.setColour (juce::Colour (0xffe6e6e8));
        g.setFont (fredoka);
        g.drawText (running ? "Spindown in progress." : "Drag the points to shape the curve.",
                    juce::Rectangle<float> (96, 417 + 28 - 39, 550, 50), juce::Justification::centred, true);
        auto light = juce::Font (loadFont ("SofiaSansLight_ttf")).withHeight (11.0f);
        g.setColour (juce::Colour (0xff878787));
        g.setFont (light);
        g.drawText ("v3.0.0", juce::Rectangle<float> (17 + 1.5f, 417 + 5 + 1.5f, 30, 20), juce::Justification::left, false);
        drawButton (g, running ? "small_logo_name_hover_svg" : "small_logo_name_svg", 742 - 59 - 20, 417 + 4);
    }

    void splash (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::white);
        drawAt (g, "splash_ostrel_bg_svg", -16, -5);
    }

    void promotionalCard (juce::Graphics& g)
    {
        splash (g);
        const float ox = 110.0f, oy = 1.5f;
        int size = 0;
        auto* data = BinaryData::getNamedResource ("ad_background_png", size);
        g.drawImageAt (juce::ImageFileFormat::loadFrom (data, (size_t) size), (int) ox, (int) oy);
        drawAt (g, "ad_new_icon_svg", ox + 40, oy + 38.5f);
        drawAt (g, "large_logo_name_svg", ox + 261 - 135 * 0.5f, oy + 58.5f);

        // A stand-in for the advertisement's picture.
        g.setColour (juce::Colour (0xffdfe3e8));
        g.fillRect (juce::Rectangle<float> (300, 150).withCentre ({ ox + 261, oy + 255.5f }));

        auto regular = juce::Font (loadFont ("SofiaSansRegular_ttf")).withHeight (23.0f);
        auto bold = juce::Font (loadFont ("SofiaSansBold_ttf")).withHeight (23.0f);
        const juce::String before ("Meet "), highlight ("Ostrel Spindown 3"), after (" today");
        auto wb = std::ceil (regular.getStringWidthFloat (before));
        auto wh = std::ceil (bold.getStringWidthFloat (highlight));
        auto wa = std::ceil (regular.getStringWidthFloat (after));
        auto x0 = ox + 261 - (wb + wh + wa) * 0.5f;
        auto y = (float) (int) (oy + 128.5f);
        g.setColour (juce::Colours::black);
        g.setFont (regular);
        g.drawText (before, juce::Rectangle<float> ((float) (int) x0, y, wb, 23), juce::Justification::left, false);
        g.setFont (bold);
        g.drawText (highlight, juce::Rectangle<float> ((float) (int) (x0 + wb), y, wh, 23), juce::Justification::left, false);
        g.setFont (regular);
        g.drawText (after, juce::Rectangle<float> ((float) (int) (x0 + wb + wh), y, wa, 23), juce::Justification::left, false);

        auto light = juce::Font (loadFont ("SofiaSansLight_ttf")).withHeight (14.0f);
        g.setFont (light);
        const juce::Rectangle<float> close (236, 390, 127, 26), link (378, 390, 127, 26);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (close, 2.0f);
        g.setColour (juce::Colour (0xfff2b708));
        g.fillRoundedRectangle (link, 2.0f);
        g.setColour (juce::Colours::white);
        g.drawText ("Close", close, juce::Justification::centred, true);
        g.drawText ("Learn more", link, juce::Justification::centred, true);
    }

    bool writeMockUp (const juce::File& folder, const char* name, std::function<void (juce::Graphics&)> draw)
    {
        bool ok = true;
        for (int scale : { 1, 2 })
        {
            juce::Image image (juce::Image::ARGB, 742 * scale, 446 * scale, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            draw (g);
            ok = writePng (image, folder.getChildFile (juce::String (name) + "@" + juce::String (scale) + "x.png")) && ok;
        }
        return ok;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ostrel-artwork-preview <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    bool ok = true;

    for (const auto& b : backdrops)
    {
        auto d = loadSvg (b.name);
        if (d == nullptr)
        {
            std::cerr << b.name << ": does not parse\n";
            ok = false;
            continue;
        }
        for (float scale : { 1.0f, 2.0f })
            ok = writePng (renderAt (*d, juce::Colour (b.colour), scale),
                           folder.getChildFile (juce::String (b.name) + "@" + juce::String ((int) scale) + "x.png")) && ok;
    }

    ok = writeMockUp (folder, "mock_main", [] (juce::Graphics& g) { mainScreen (g, false); }) && ok;
    ok = writeMockUp (folder, "mock_main_running", [] (juce::Graphics& g) { mainScreen (g, true); }) && ok;
    ok = writeMockUp (folder, "mock_splash", splash) && ok;
    ok = writeMockUp (folder, "mock_promotional_card", promotionalCard) && ok;

    std::cout << "previews in " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
