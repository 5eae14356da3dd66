// Pictures of both dialogs at the editor's two scales, built the way the dialog layer
// builds them, written to snapshots/ in the test's working folder (the build tree) for a
// look by eye, with a few pixel checks that catch a broken layout. Alert windows are
// desktop windows, so this runs under the virtual X server.

#include "editor/QVCopyrightDialog.h"
#include "editor/QVSavePresetDialog.h"

#include <gtest/gtest.h>

namespace
{
    template <typename Dialog>
    std::unique_ptr<Dialog> buildLikeTheDialogLayer (const juce::String& title, const juce::String& message, float scale)
    {
        auto dialog = std::make_unique<Dialog> (title, message, nullptr);
        dialog->setOpaque (false);
        dialog->scale = scale;
        dialog->setEscapeKeyCancels (false);
        dialog->createComponents();
        dialog->installLookAndFeels();
        dialog->setVisible (true);
        return dialog;
    }

    juce::Image snapshot (juce::Component& c, float scale, const juce::String& name)
    {
        auto image = c.createComponentSnapshot (c.getLocalBounds(), true, scale);
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    juce::Colour pixelAt (const juce::Image& image, juce::Point<int> p, float scale)
    {
        return image.getPixelAt (juce::roundToInt ((float) p.x * scale), juce::roundToInt ((float) p.y * scale));
    }
}

TEST (DialogSnapshotsOnScreen, SaveDialogAtBothScales)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        auto dialog = buildLikeTheDialogLayer<QVSavePresetDialog> ("Save Preset", "Specify the name of the preset.", scale);
        dialog->nameInput->setText ("Tape Stop", juce::dontSendNotification);
        const auto image = snapshot (*dialog, scale, "save-dialog-" + juce::String (scale, 1));

        EXPECT_EQ (image.getWidth(), juce::roundToInt (500 * scale));
        EXPECT_EQ (pixelAt (image, { 250, 5 }, scale), juce::Colours::white);
        EXPECT_EQ (pixelAt (image, dialog->saveButton->getBounds().getCentre().translated (40, 0), scale), juce::Colours::black);
        EXPECT_EQ (pixelAt (image, dialog->cancelButton->getBounds().getCentre().translated (40, 0), scale), juce::Colours::white);
        const auto box = dialog->nameInput->getBounds();
        EXPECT_LT (pixelAt (image, { box.getX(), box.getBottom() - 10 }, scale).getBrightness(), 0.6f) << "the name box's frame";
        EXPECT_LT (dialog->nameInput->getBottom(), dialog->saveButton->getY()) << "the box sits above the buttons";
        EXPECT_GT (dialog->nameInput->getY(), 80) << "and below the title and message";
    }
}

TEST (DialogSnapshotsOnScreen, LicenceViewerAtBothScales)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        auto dialog = buildLikeTheDialogLayer<QVCopyrightDialog> ("Licence Agreement", {}, scale);
        const auto image = snapshot (*dialog, scale, "licence-viewer-" + juce::String (scale, 1));

        EXPECT_EQ (image.getWidth(), juce::roundToInt (500 * scale));
        EXPECT_EQ (pixelAt (image, dialog->okButton->getBounds().getCentre().translated (40, 0), scale), juce::Colours::black);
        EXPECT_LT (dialog->textView.getBottom(), dialog->okButton->getY());
    }
}
