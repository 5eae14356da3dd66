#pragma once

// The plug-in's editor window, made each time the host opens the editor and destroyed when
// it closes it. It fills itself with the root interface and offers every section the
// services they share: the scale and its fit to the display, the undo history of model
// changes (the one way sections change the model), the preset manager with loading and
// saving, the status line the info bar mirrors, and the screenshot and web-page actions.
//
// Message thread only. Sections hold a reference to the editor; nothing here listens to
// the processor: each section polls it with its own timer, and those timers run only while
// the host shows the editor's window.

#include "editor/EditorLookAndFeel.h"
#include "editor/ScalingManager.h"
#include "editor/ScreenshotWriter.h"
#include "editor/SectionTimers.h"
#include "platform/HostWindowWatcher.h"
#include "presets/PresetManager.h"
#include "processor/Model.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class PluginProcessor;
class PluginInterface;

class PluginProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int baseWidth = 742;
    static constexpr int baseHeight = 446;
    static constexpr float displayMargin = 80.0f;
    static constexpr int scaleCheckDelayMs = 300;
    // The status line after a save that wrote no file.
    static constexpr const char* presetNotSavedMessage = "The preset could not be saved.";
    // The status line after a save whose name has nothing left once characters that no file
    // name may hold are removed.
    static constexpr const char* presetNameEmptyMessage = "The preset was not saved: its name has no usable characters.";
    // The status line after a load that failed (a broken or unreadable preset file).
    static constexpr const char* presetNotLoadedMessage = "The preset could not be loaded.";

    explicit PluginProcessorEditor (PluginProcessor& processor);
    ~PluginProcessorEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;

    // Puts the requested scale in force, or 1.0 when it does not fit the display.
    void applyScale();
    // True when the display the editor is on (or the main display) has room for the
    // editor at this scale plus the margin; true when there is no display at all.
    bool scaleFitsDisplay (float scale) const;

    // Where the fit test finds the user area (the work area) of the editor's display: given
    // the editor's area on the screen, empty while the editor is not placed (the main
    // display is meant then), it gives that display's user area, or nothing when there is
    // no display. Tests put displays of known sizes here; an empty function restores the
    // system's displays. Message thread.
    using DisplayLookup = std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int> editorScreenArea)>;
    static void setDisplayLookupForTesting (DisplayLookup lookup);
    float fitScaleToDisplay (float scale) const;
    // The fit rule itself, for a display's user area.
    static bool userAreaFits (juce::Rectangle<int> userArea, float scale);

    // Clears the undo history when the host has restored a state since the editor last
    // looked: no undo or redo reaches back across a restore, as none reaches back across a
    // preset load. Called before every use of the history.
    void forgetHistoryFromBeforeHostRestore();

    // Starts a transaction, performs the action, and tells the processor and the host that
    // the model changed (whatever the action returned).
    void performUndoableAction (std::unique_ptr<juce::UndoableAction> action,
                                const juce::String& transactionName);

    void setStatusMessage (const juce::String& text);
    void clearStatusMessage();

    // Loads the preset of that name; it is then shown under that name, whatever name its
    // file carries inside. A preset that cannot be loaded changes nothing but the status
    // line, which says so; the result tells whether it loaded.
    bool loadPreset (const juce::String& name);
    // Saves the state as a user preset under a free name made from this one, which the
    // preset then shows, not edited; it never replaces a preset file. When no file was
    // written (a name with nothing usable in it included) nothing changes but the status
    // line, which says so.
    void savePreset (const juce::String& name);

    // The run's duration for the curve's end point at endX percent of the 10 s width.
    void showSpindownTimeMessage (float endX);
    static juce::String makeSpindownTimeMessage (float sampleRate, float endX, bool spindown);

    void setSpindownMode (int mode);
    void setFadeout (bool on);

    // A PNG of the editor at four times its size on the desktop. The picture is drawn here;
    // the screenshot writer encodes and writes it on its own thread, and onResult then runs
    // on the message thread with whether the file was written (never after the editor is
    // gone, never inside this call).
    void takeScreenshot (ScreenshotWriter::ResultCallback onResult);
    static juce::String makeScreenshotFileName (juce::Time time);

    void openWebPage (const juce::String& value);
    static juce::String makeWebPageAddress (const juce::String& value);

    PluginProcessor& processor;
    ScalingManager scalingManager;
    bool scaleChecked = false;
    // The sections' polls, running only while the host shows the editor's window; they
    // outlive the component tree, whose sections register with them.
    SectionTimers sectionTimers;
    HostWindowWatcher windowWatcher { [this] (bool shown) { sectionTimers.setShown (shown); } };
    std::unique_ptr<PluginInterface> pluginInterface;
    juce::UndoManager undoManager;
    int seenHostRestores = 0;
    std::unique_ptr<PresetManager> presetManager;
    juce::String statusMessage;

    // The look-and-feel of the editor's own tree: JUCE's, with the embedded Sofia Sans as
    // its default typeface, so no text falls back to whatever fonts the system has.
    EditorLookAndFeel lookAndFeel;

    // Last, so it goes first: a screenshot still being written is abandoned and its thread
    // ended before anything else of the editor is taken down.
    ScreenshotWriter screenshotWriter;

    // Replaces the preset status (name and edited mark) that a PLUGINSTATE tree carries.
    static void setPresetStatus (juce::ValueTree& pluginState, const Model::PresetState& status);

private:
    juce::Rectangle<int> getScreenArea() const;
    std::optional<juce::Rectangle<int>> findDisplayUserArea() const;
    void tellHostStateChanged();
    void checkScaleOnScreen();

    // The one-shot re-check of the scale once the host has placed the editor. A member, so
    // that nothing of the editor is left waiting when it goes.
    struct ScaleCheckTimer : juce::Timer
    {
        explicit ScaleCheckTimer (PluginProcessorEditor& e) : editor (e) {}
        void timerCallback() override { stopTimer(); editor.checkScaleOnScreen(); }
        PluginProcessorEditor& editor;
    };
    ScaleCheckTimer scaleCheckTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessorEditor)
};
