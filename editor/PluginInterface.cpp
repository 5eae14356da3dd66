#include "editor/PluginInterface.h"

#include "editor/PluginProcessorEditor.h"
#include "editor/RealtimeScreen.h"
#include "editor/SplashComponent.h"
#include "processor/PluginProcessor.h"

PluginInterface::PluginInterface (PluginProcessorEditor& e)
    : editor (e)
{
    // Added in z-order from the bottom: info bar, promotional panel, splash, main screen.
    // All start hidden; resized() decides what shows.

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
    startTimer (timerIntervalMs);
}

PluginInterface::~PluginInterface()
{
    stopTimer();
    splash.reset();
    realtimeScreen.reset();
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

    splash->setVisible (hideMain);
    if (hideMain)
        splash->toFront (false);
}
