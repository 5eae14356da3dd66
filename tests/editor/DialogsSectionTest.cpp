#include "EditorTestSupport.h"

#include "editor/DialogsSection.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"

namespace
{
    // Stands in for a dialog: a plain component that records the order it was made in.
    struct StandInDialogs
    {
        StandInDialogs()
        {
            DialogsSection::setDialogFactory ([this] (DialogsSection::DialogKind kind, juce::Component* associated)
            {
                made.add (kind == DialogsSection::DialogKind::copyright ? "copyright" : "savePreset");
                associatedEditors.add (associated);
                auto dialog = std::make_unique<juce::Component>();
                dialog->setSize (500, 200);
                return dialog;
            });
        }

        ~StandInDialogs() { DialogsSection::setDialogFactory ({}); }

        juce::StringArray made;
        juce::Array<juce::Component*> associatedEditors;
    };
}

TEST_F (EditorFixture, RequestFlagsOpenAndCloseDialogsLicenceViewerFirst)
{
    StandInDialogs dialogs;
    auto& e = openEditor();
    auto& layer = *e.pluginInterface->realtimeScreen->dialogs;
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));

    processor->savePresetDialogRequested.exchange (true);
    processor->copyrightDialogRequested.exchange (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.savePresetDialog != nullptr && layer.copyrightDialog != nullptr; }, 1000));
    EXPECT_EQ (dialogs.made, juce::StringArray ("copyright", "savePreset"));
    EXPECT_EQ (dialogs.associatedEditors[0], &e);
    EXPECT_TRUE (layer.savePresetDialog->isCurrentlyModal (false) || layer.copyrightDialog->isCurrentlyModal (false));

    processor->savePresetDialogRequested.exchange (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.savePresetDialog == nullptr; }, 1000));
    EXPECT_NE (layer.copyrightDialog, nullptr);

    processor->copyrightDialogRequested.exchange (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.copyrightDialog == nullptr; }, 1000));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (EditorFixture, ADialogOpenWhenTheEditorClosesOpensAgainInTheNextEditor)
{
    StandInDialogs dialogs;
    processor->savePresetDialogRequested.exchange (true);
    openEditor();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogs.made.size() == 1; }, 1000));

    editor.reset();
    EXPECT_TRUE (processor->savePresetDialogRequested.load());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    auto& layer = *openEditor().pluginInterface->realtimeScreen->dialogs;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.savePresetDialog != nullptr; }, 1000));
    EXPECT_EQ (dialogs.made, juce::StringArray ("savePreset", "savePreset"));
}
