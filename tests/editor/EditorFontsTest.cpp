// Every text the editor draws is set in the typefaces it carries (Sofia Sans and Fredoka),
// never in whatever fonts the system has: the main screen and the info bar, the promotional
// panel, both dialogs with the name box and its right-click menu, and the settings menu's
// pop-up. Each is painted through a renderer that writes down the typeface of every glyph.
// Pictures of the open settings menu and of the info bar saying that a save failed, at both
// editor scales, go to the snapshots folder for a look by eye. Pop-ups and dialogs are
// desktop windows: this runs under the X server.

#include "EditorTestSupport.h"
#include "GlyphTypefaceRecorder.h"
#include "SyntheticInput.h"

#include "editor/AdComponent.h"
#include "editor/Infobar.h"
#include "editor/PluginInterface.h"
#include "editor/QVCopyrightDialog.h"
#include "editor/QVSavePresetDialog.h"
#include "editor/RealtimeScreen.h"
#include "editor/SettingsMenu.h"
#include "editor/SvgButton.h"
#include "web/AdManager.h"

#include <BinaryData.h>

namespace
{
    constexpr int windowTimeoutMs = 10000;

    // The typefaces made from the fonts the plug-in carries.
    juce::StringArray embeddedTypefaces()
    {
        juce::StringArray names;
        const std::pair<const char*, int> fonts[] = {
            { BinaryData::SofiaSansRegular_ttf, BinaryData::SofiaSansRegular_ttfSize },
            { BinaryData::SofiaSansLight_ttf, BinaryData::SofiaSansLight_ttfSize },
            { BinaryData::SofiaSansBold_ttf, BinaryData::SofiaSansBold_ttfSize },
            { BinaryData::Fredoka_ttf, BinaryData::Fredoka_ttfSize },
        };
        for (const auto& [data, size] : fonts)
            names.add (GlyphTypefaceRecorder::describe (*juce::Typeface::createSystemTypefaceFor (data, (size_t) size)));
        return names;
    }

    // The typefaces of the text a component and its children draw. Buttons draw their artwork
    // straight into the recorder, not through their cached images, so the version label's
    // text is seen too.
    juce::StringArray typefacesDrawnBy (juce::Component& component)
    {
        std::function<void (juce::Component&)> drawArtworkDirectly = [&] (juce::Component& c)
        {
            if (auto* button = dynamic_cast<SvgButton*> (&c))
                button->render3x = false;
            for (auto* child : c.getChildren())
                drawArtworkDirectly (*child);
        };
        drawArtworkDirectly (component);

        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        GlyphTypefaceRecorder recorder (image);
        juce::Graphics g (recorder);
        component.paintEntireComponent (g, true);
        return recorder.typefaces;
    }

    juce::Component* findDesktopWindow (const std::function<bool (juce::Component&)>& matches)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && matches (*c))
                return c;
        return nullptr;
    }

    juce::Component* waitForDesktopWindow (const std::function<bool (juce::Component&)>& matches)
    {
        juce::Component* found = nullptr;
        runMessageLoopUntil ([&] { return (found = findDesktopWindow (matches)) != nullptr; }, windowTimeoutMs);
        return found;
    }

    class EditorFontsOnScreen : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();
            embedded = embeddedTypefaces();

            // The test can only tell the two apart when the system has none of the carried fonts.
            const auto systemFonts = juce::Font::findAllTypefaceNames();
            for (const auto& name : { "Sofia Sans", "Fredoka" })
                ASSERT_FALSE (systemFonts.contains (name)) << name << " is installed on this machine";
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            EXPECT_TRUE (runMessagesPostedSoFar());
            window.reset();
            EditorFixture::TearDown();
        }

        // The editor in a window on the desktop, as a host shows it, at a stored scale.
        PluginProcessorEditor& showEditor (float scale = 1.0f)
        {
            SettingsManager().set (SettingsManager::getEditorScaleKey(), juce::String (scale));
            auto& e = openEditor();
            window = std::make_unique<juce::Component>();
            window->setBounds (100, 100, e.getWidth(), e.getHeight());
            window->addAndMakeVisible (e);
            window->addToDesktop (0);
            window->setVisible (true);
            EXPECT_TRUE (runMessageLoopUntil ([&] { return e.pluginInterface->realtimeScreen->isVisible()
                                                           && e.pluginInterface->scale == scale; }, windowTimeoutMs));
            return e;
        }

        void expectEmbedded (juce::Component& component, const juce::String& what)
        {
            const auto used = typefacesDrawnBy (component);
            EXPECT_FALSE (used.isEmpty()) << what << " drew no text";
            for (const auto& typeface : used)
                EXPECT_TRUE (embedded.contains (typeface)) << what << " draws text in " << typeface
                                                           << "; carried: " << embedded.joinIntoString ("; ");
        }

        static void writeSnapshot (juce::Component& c, float scale, const juce::String& name)
        {
            const juce::File folder (OSTREL_SNAPSHOT_DIR);
            folder.createDirectory();
            const auto file = folder.getChildFile (name + "-scale-" + juce::String (scale, 1) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, scale), out));
        }

        juce::StringArray embedded;
        std::unique_ptr<juce::Component> window;
    };
}

TEST_F (EditorFontsOnScreen, TheEditorWindowDrawsItsTextInTheCarriedTypefaces)
{
    auto& e = showEditor();
    processor->setPresetState ({ true, "Default Preset" });
    runTimers();
    expectEmbedded (e, "the main screen with the info bar's link");

    e.setStatusMessage (PluginProcessorEditor::presetNotSavedMessage);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return e.pluginInterface->infobar->getShownText() == PluginProcessorEditor::presetNotSavedMessage; },
                                      windowTimeoutMs));
    expectEmbedded (e, "the info bar with a status text");
    for (const float scale : { 1.0f, 1.5f })
        writeSnapshot (e, scale, "editor-preset-not-saved");

    // The promotional panel with an advertisement, as its manager hands it over.
    auto& manager = *e.pluginInterface->adComponent->adManager;
    manager.adPublicId = "ad-1";
    manager.adCopy = "A new plug-in from the makers of Spindown, now out.";
    manager.adCopyHighlighted = "now out";
    manager.linkUrl = "https://quorin-dsp.invalid/new";
    manager.linkButtonText = "Have a look";
    manager.onAdReady();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return e.pluginInterface->adComponent->isVisible(); }, windowTimeoutMs));
    expectEmbedded (e, "the promotional panel");
}

TEST_F (EditorFontsOnScreen, BothDialogsAndTheNameBoxMenuDrawTheirTextInTheCarriedTypefaces)
{
    showEditor();

    processor->copyrightDialogRequested.store (true);
    auto* viewer = waitForDesktopWindow ([] (juce::Component& c) { return dynamic_cast<QVCopyrightDialog*> (&c) != nullptr; });
    ASSERT_NE (viewer, nullptr);
    expectEmbedded (*viewer, "the licence viewer");
    processor->copyrightDialogRequested.store (false);

    processor->savePresetDialogRequested.store (true);
    auto* found = waitForDesktopWindow ([] (juce::Component& c) { return dynamic_cast<QVSavePresetDialog*> (&c) != nullptr; });
    ASSERT_NE (found, nullptr);
    auto& dialog = *dynamic_cast<QVSavePresetDialog*> (found);
    dialog.nameInput->setText ("Tape Stop", juce::dontSendNotification);
    expectEmbedded (dialog, "the save dialog");

    dialog.nameInput->showEditor();
    auto* nameEditor = dialog.nameInput->getCurrentTextEditor();
    ASSERT_NE (nameEditor, nullptr);
    expectEmbedded (dialog, "the save dialog while the name is edited");

    // The name box's right-click menu (cut, copy, paste).
    SyntheticInput::click (*nameEditor, nameEditor->getLocalBounds().getCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    auto* menu = waitForDesktopWindow ([&] (juce::Component& c) { return &c != &dialog && &c != window.get(); });
    ASSERT_NE (menu, nullptr) << "the name box's menu did not open";
    expectEmbedded (*menu, "the name box's menu");
}

TEST_F (EditorFontsOnScreen, TheSettingsMenuDrawsItsTextInTheCarriedTypefacesAtBothScales)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        auto& e = showEditor (scale);
        auto& infobar = *e.pluginInterface->infobar;
        auto& settingsMenu = infobar.getSettingsMenu();

        SyntheticInput::moveTo (infobar, { 600, 10 });
        settingsMenu.showMenu (&infobar);
        auto* menu = waitForDesktopWindow ([&] (juce::Component& c) { return &c.getLookAndFeel() == &settingsMenu.getMenuLookAndFeel(); });
        ASSERT_NE (menu, nullptr) << "the settings menu did not open";
        ASSERT_TRUE (runMessagesPostedSoFar());
        expectEmbedded (*menu, "the settings menu");

        // As the screen shows it: the menu follows the editor's scale.
        writeSnapshot (*menu, menu->getDesktopScaleFactor(), "settings-menu");

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! settingsMenu.isShowingMenu(); }, windowTimeoutMs));
        window.reset();
        editor.reset();
    }
}
