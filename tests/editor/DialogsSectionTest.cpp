// The dialog layer with the real dialogs: the processor's request flags open and close
// them, the licence viewer first, centred on the editor and modal, and the layer alone
// owns them. The dialogs are desktop windows, so this runs under the virtual X server.

#include "EditorTestSupport.h"
#include "SyntheticInput.h"

#include "editor/DialogsSection.h"
#include "editor/PluginInterface.h"
#include "editor/RealtimeScreen.h"

using namespace SyntheticInput;

TEST_F (EditorFixture, DialogsSectionOnScreenRequestFlagsOpenAndCloseDialogsLicenceViewerFirst)
{
    endStartupSplash();
    auto& e = openEditor();
    parkPointer();
    juce::Component window;
    window.setBounds (200, 150, e.getWidth(), e.getHeight());
    window.addAndMakeVisible (e);
    window.addToDesktop (0);
    window.setVisible (true);

    auto& layer = *e.pluginInterface->realtimeScreen->dialogs;
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));

    processor->savePresetDialogRequested.exchange (true);
    processor->copyrightDialogRequested.exchange (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.savePresetDialog != nullptr && layer.copyrightDialog != nullptr; }, 10000));

    const auto desktopIndex = [] (juce::Component* c)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i) == c)
                return i;
        return -1;
    };
    EXPECT_LT (desktopIndex (layer.copyrightDialog.get()), desktopIndex (layer.savePresetDialog.get()))
        << "the licence viewer opens first";
    EXPECT_TRUE (layer.savePresetDialog->isCurrentlyModal (false));
    EXPECT_TRUE (layer.savePresetDialog->isAlwaysOnTop());
    EXPECT_EQ (layer.savePresetDialog->getScreenBounds().getCentre(), e.getScreenBounds().getCentre());
    EXPECT_EQ (layer.copyrightDialog->getScreenBounds().getCentre(), e.getScreenBounds().getCentre());

    // JUCE may cancel every modal component (a host does so on some occasions); the
    // dialogs stay the layer's until their flags go off.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (runMessagesPostedSoFar());   // the modal manager calls back asynchronously
    EXPECT_NE (layer.savePresetDialog, nullptr);

    processor->savePresetDialogRequested.exchange (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.savePresetDialog == nullptr; }, 10000));
    EXPECT_NE (layer.copyrightDialog, nullptr);

    processor->copyrightDialogRequested.exchange (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return layer.copyrightDialog == nullptr; }, 10000));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    window.removeChildComponent (&e);
}
