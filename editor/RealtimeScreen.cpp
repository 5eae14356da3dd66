#include "editor/RealtimeScreen.h"

#include "editor/BackgroundSection.h"
#include "editor/CurveComponent.h"
#include "editor/DialogsSection.h"
#include "editor/PluginProcessorEditor.h"
#include "editor/TopSection.h"
#include "processor/PluginProcessor.h"

RealtimeScreen::RealtimeScreen (PluginProcessorEditor& e)
    : editor (e)
{
    setInterceptsMouseClicks (true, true);

    background = std::make_unique<BackgroundSection>();
    addAndMakeVisible (*background);

    topSection = std::make_unique<TopSection> (editor);
    addAndMakeVisible (*topSection);

    curve = std::make_unique<CurveComponent> (editor);
    curve->setBounds (0, topBarHeight, getWidth(), getHeight() - topBarHeight);
    addAndMakeVisible (*curve);
    curve->toFront (false);

    // Last, so the dialog layer lies above everything.
    dialogs = std::make_unique<DialogsSection> (editor);
    addAndMakeVisible (*dialogs);

    setWantsKeyboardFocus (true);
    addKeyListener (this);

    resized();
    repaint();
}

RealtimeScreen::~RealtimeScreen()
{
    removeKeyListener (this);
    background.reset();
    topSection.reset();
    dialogs.reset();
    curve.reset();
}

void RealtimeScreen::resized()
{
    curve->setBounds (0, topBarHeight, getWidth(), getHeight() - topBarHeight);
    background->setBounds (0, 0, getWidth(), getHeight());
    topSection->setBounds (0, 0, getWidth(), topBarHeight);
}

void RealtimeScreen::refresh()
{
    repaint();
}

bool RealtimeScreen::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key that reaches the editor is input: what it does shows at full rate.
    editor.sectionTimers.keepFullRate();

    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKey ('y', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoShiftKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

    if (key != undoKey && key != redoKey && key != redoShiftKey)
        return false;

    editor.forgetHistoryFromBeforeHostRestore();

    const bool done = key == undoKey ? editor.undoManager.undo() : editor.undoManager.redo();

    editor.processor.stateCounter.fetch_add (1);

    if (done)
    {
        editor.processor.refreshSerializedInternalState();
        editor.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    }

    return true;
}
