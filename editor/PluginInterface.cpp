#include "editor/PluginInterface.h"

#include "editor/Infobar.h"
#include "editor/PluginProcessorEditor.h"
#include "editor/RealtimeScreen.h"
#include "editor/SplashComponent.h"
#include "processor/PluginProcessor.h"
#include "editor/AdComponent.h"

PluginInterface::PluginInterface (PluginProcessorEditor& e)
    : editor (e)
{
    // Added in z-order from the bottom: info bar, promotional panel, splash, main screen.
    // All start hidden; resized() decides what shows.

    infobar = std::make_unique<Infobar> (editor);
    infobar->setComponentID ("infobar");
    infobar->setBounds (0, mainScreenHeight, baseWidth, infobarHeight);
    addChildComponent (*infobar);

    juce::Component::SafePointer<PluginInterface> self (this);
    adComponent = std::make_unique<AdComponent>();
    adComponent->onClose = [self] { if (auto* root = self.getComponent()) root->onAdClosedHandler(); };
    adComponent->onAdReady = [self] { if (auto* root = self.getComponent()) root->onAdReadyHandler(); };
    adComponent->setBounds (0, 0, baseWidth, baseHeight);
    addChildComponent (*adComponent);

    // One advertisement request per opening of the editor.
    adComponent->adManager->fetchAdvertisement();

    splash = std::make_unique<SplashComponent>();
    splash->setBounds (0, 0, baseWidth, baseHeight);
    addChildComponent (*splash);

    realtimeScreen = std::make_unique<RealtimeScreen> (editor);
    realtimeScreen->setComponentID ("realtimeScreen");
    realtimeScreen->setBounds (0, 0, baseWidth, mainScreenHeight);
    addChildComponent (*realtimeScreen);

    isInitialised = true;
    repaint();
    resized();
    editor.sectionTimers.add (*this, timerIntervalMs);
}

PluginInterface::~PluginInterface()
{
    editor.sectionTimers.remove (*this);
    splash.reset();
    infobar.reset();
    adComponent.reset();
    realtimeScreen.reset();

    // The overlay flag belongs to this editor's panel, which is gone now: left on, the
    // next editor would hide everything behind a panel that may never show.
    editor.processor.adOverlayActive.exchange (false);
}

void PluginInterface::onAdReadyHandler()
{
    editor.processor.adOverlayActive.exchange (true);
}

void PluginInterface::onAdClosedHandler()
{
    editor.processor.adOverlayActive.exchange (false);
}

void PluginInterface::timerCallback()
{
    bool changed = false;

    const auto currentScale = editor.scalingManager.currentScale;
    if (! (scale == currentScale))
    {
        scale = currentScale;
        changed = true;
    }

    const bool splashPending = editor.processor.startupSplashPending.load();
    if (startupSplashShown != splashPending)
    {
        startupSplashShown = splashPending;
        changed = true;
    }

    const bool adActive = editor.processor.adOverlayActive.load();
    if (adOverlayShown != adActive)
    {
        adOverlayShown = adActive;
        changed = true;
    }

    if (changed && isInitialised)
    {
        editor.sectionTimers.keepFullRate();
        repaint();
        resized();
    }
}

void PluginInterface::resized()
{
    if (! isInitialised)
        return;

    setTransform (juce::AffineTransform::scale (scale));

    const bool showPanel = adOverlayShown;
    const bool hideMain = showPanel || startupSplashShown;

    realtimeScreen->setVisible (! hideMain);
    infobar->setVisible (! hideMain);

    splash->setVisible (hideMain);
    if (hideMain)
        splash->toFront (false);

    adComponent->setVisible (showPanel);
    if (showPanel)
        splash->toBehind (adComponent.get());
}
