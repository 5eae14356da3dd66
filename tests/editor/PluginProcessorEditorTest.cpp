#include "EditorTestSupport.h"

#include "support/ScopedUnprivileged.h"
#include "support/Watchdog.h"

#include "editor/PluginInterface.h"
#include "platform/BrowserLauncher.h"
#include "processor/UndoableStateCommand.h"

#include <optional>
#include <vector>

#include <sys/stat.h>

namespace
{
    // Encoding a picture four times the editor's size takes a while, the more so under the
    // sanitizers on a busy machine.
    constexpr int screenshotTimeoutMs = 60000;

    // Whether a thread of this process has that name.
    bool threadNamed (const juce::String& name)
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == name)
                return true;
        return false;
    }

    struct StoredScaleCase
    {
        const char* stored;
        float expected;
    };
}

TEST (ScalingManager, StoredTextsReadAsOneOfTheTwoScales)
{
    const StoredScaleCase cases[] = {
        { "1", 1.0f }, { "1.0", 1.0f }, { "1.5", 1.5f }, { "1.4996", 1.5f }, { "1.5009", 1.5f },
        { "1.502", 1.0f }, { "1.2", 1.0f }, { "2", 1.0f }, { "abc", 1.0f }, { "0", 1.0f }, { "-1.5", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScalingManager::parseStoredScale (c.stored), c.expected) << c.stored;
}

TEST (PluginProcessorEditorFit, LargeScaleNeedsTheMarginAroundTheEditor)
{
    struct Case { int width, height; float scale; bool fits; };
    const Case cases[] = {
        { 1193, 749, 1.5f, true },  { 1192, 749, 1.5f, false }, { 1193, 748, 1.5f, false },
        { 1920, 1080, 1.5f, true }, { 1024, 768, 1.5f, false }, { 822, 526, 1.0f, true },
        { 821, 526, 1.0f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginProcessorEditor::userAreaFits ({ 0, 0, c.width, c.height }, c.scale), c.fits)
            << c.width << " x " << c.height << " at " << c.scale;
}

TEST_F (EditorFixture, NoStoredScaleOpensAtBaseSizeAndStoresIt)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 742);
    EXPECT_EQ (e.getHeight(), 446);
    EXPECT_EQ (SettingsManager().get (SettingsManager::getEditorScaleKey()), "1");
}

namespace
{
    // Displays of known sizes for one test: the editor's fit test asks this instead of the
    // system's displays. Every area the editor asked about is kept.
    struct FakeDisplays
    {
        explicit FakeDisplays (std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int>)> userAreaFor)
        {
            PluginProcessorEditor::setDisplayLookupForTesting ([this, userAreaFor] (juce::Rectangle<int> editorArea)
            {
                askedAbout.add (editorArea);
                return userAreaFor (editorArea);
            });
        }

        ~FakeDisplays() { PluginProcessorEditor::setDisplayLookupForTesting ({}); }

        juce::Array<juce::Rectangle<int>> askedAbout;
    };

    std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int>)> everyDisplay (std::optional<juce::Rectangle<int>> userArea)
    {
        return [userArea] (juce::Rectangle<int>) { return userArea; };
    }

    // The main display (asked while the editor is not placed) is small; the display the
    // host then puts the editor on is large.
    std::optional<juce::Rectangle<int>> smallMainDisplayLargeOther (juce::Rectangle<int> editorArea)
    {
        return editorArea.isEmpty() ? juce::Rectangle<int> (0, 0, 1024, 768) : juce::Rectangle<int> (0, 0, 1920, 1080);
    }
}

TEST_F (EditorFixture, StoredLargeScaleOpensLargeOnlyOnADisplayWithRoomForIt)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> userArea;
        int width, height;
    };
    const Case cases[] = {
        { juce::Rectangle<int> (0, 0, 1920, 1080), 1113, 669 },
        { juce::Rectangle<int> (0, 0, 1193, 749), 1113, 669 },
        { juce::Rectangle<int> (0, 0, 1192, 749), 742, 446 },
        { juce::Rectangle<int> (0, 0, 1193, 748), 742, 446 },
        { juce::Rectangle<int> (0, 0, 1024, 768), 742, 446 },
        { std::nullopt, 1113, 669 },   // no display at all counts as room enough
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.has_value() ? c.userArea->toString() : juce::String ("no display"));
        FakeDisplays displays (everyDisplay (c.userArea));
        SettingsManager().set (SettingsManager::getEditorScaleKey(), "1.4996");

        auto& e = openEditor();
        EXPECT_EQ (e.scalingManager.requestedScale, 1.5f);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        // Not placed yet: the main display is meant.
        EXPECT_TRUE (displays.askedAbout.getFirst().isEmpty());
        // Nothing is written back: the stored text stays as it was, for a larger display.
        EXPECT_EQ (SettingsManager().get (SettingsManager::getEditorScaleKey()), "1.4996");
        editor.reset();
    }
}

TEST_F (EditorFixture, PlacedOnALargerDisplayTheEditorIsCheckedAgainOnceItShowsOnScreen)
{
    FakeDisplays displays (smallMainDisplayLargeOther);
    SettingsManager().set (SettingsManager::getEditorScaleKey(), "1.5");
    auto& e = openEditor();
    ASSERT_EQ (e.getWidth(), 742) << "the main display has no room for the large size";

    // The host puts the editor into its window, first off the screen: the check scheduled
    // then finds it not showing and leaves it for a later one. A timer due just after the
    // check tells when the check has had its turn.
    juce::Component hostWindow;
    hostWindow.setBounds (100, 100, 742, 446);
    hostWindow.addAndMakeVisible (e);
    bool checkHadItsTurn = false;
    juce::Timer::callAfterDelay (PluginProcessorEditor::scaleCheckDelayMs + 1, [&] { checkHadItsTurn = true; });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return checkHadItsTurn; }, 5000));
    EXPECT_EQ (e.getWidth(), 742);
    EXPECT_FALSE (e.scaleChecked);

    // On the screen (the larger display): checked again after 300 ms, and made large.
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return e.getWidth() == 1113; }, 5000)) << "the check never made the editor large";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shownAt, PluginProcessorEditor::scaleCheckDelayMs - 10.0);
    EXPECT_EQ (e.getHeight(), 669);
    EXPECT_TRUE (e.scaleChecked);
    EXPECT_TRUE (displays.askedAbout.contains (juce::Rectangle<int> (100, 100, 742, 446)))
        << "the check never asked about the editor's area on the screen";

    hostWindow.removeFromDesktop();
    hostWindow.removeChildComponent (&e);
}

TEST_F (EditorFixture, RootInterfaceFollowsTheScaleWithItsTransform)
{
    auto& e = openEditor();
    auto& root = *e.pluginInterface;

    SettingsManager settings;
    e.scalingManager.setScale (1.5f);
    e.scalingManager.currentScale = 1.5f;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return root.scale == 1.5f; }, 1000));
    EXPECT_EQ (root.getTransform().mat00, 1.5f);
    EXPECT_EQ (settings.get (SettingsManager::getEditorScaleKey()), "1.5");
}

TEST_F (EditorFixture, UndoableActionCountsAndTellsTheHostEvenWhenItFails)
{
    struct FailingAction : juce::UndoableAction
    {
        bool perform() override { return false; }
        bool undo() override { return false; }
    };

    auto& e = openEditor();
    const auto counter = processor->stateCounter.load();
    const auto notifications = host.nonParameterStateChanges;

    e.performUndoableAction (std::make_unique<FailingAction>(), "Nothing");
    EXPECT_EQ (processor->stateCounter.load(), counter + 1);
    EXPECT_EQ (host.nonParameterStateChanges, notifications + 1);
}

TEST_F (EditorFixture, FadeoutAlreadyOnStillRecordsAnUndoStep)
{
    auto& e = openEditor();
    ASSERT_TRUE (processor->shouldFadeOut.load());

    e.setFadeout (true);
    EXPECT_TRUE (e.undoManager.canUndo());
    EXPECT_EQ (e.undoManager.getUndoDescription(), "Fadeout Change");

    e.setFadeout (false);
    EXPECT_FALSE (processor->shouldFadeOut.load());
    e.undoManager.undo();
    EXPECT_TRUE (processor->shouldFadeOut.load());
}

TEST_F (EditorFixture, ModeChangeIsAnUndoStep)
{
    auto& e = openEditor();
    e.setSpindownMode (2);
    EXPECT_EQ (processor->spinDownModeParameter->get(), 2);
    EXPECT_EQ (e.undoManager.getUndoDescription(), "Spindown Mode Change");
    e.undoManager.undo();
    EXPECT_EQ (processor->spinDownModeParameter->get(), 1);
}

TEST_F (EditorFixture, SavingAPresetTakesAFreeNameAndClearsTheHistory)
{
    auto& e = openEditor();

    e.savePreset ("My Tape Stop");
    EXPECT_EQ (processor->presetName.get(), "My Tape Stop");
    EXPECT_FALSE (processor->isPresetDirty.load());
    EXPECT_TRUE (e.presetManager->getPresetFile ("My Tape Stop", PresetManager::FolderType::userPresets).existsAsFile());

    e.setFadeout (false);
    e.savePreset ("My Tape Stop");
    EXPECT_EQ (processor->presetName.get(), "My Tape Stop 2");
    EXPECT_FALSE (e.undoManager.canUndo());
}

TEST_F (EditorFixture, AFailedSaveKeepsThePresetsNameAndEditedMarkAndSaysSo)
{
    // A name the box would have stopped (the longest one it takes is 246 bytes: 255 with
    // the extension), names with nothing left once sanitised, and a preset folder that
    // cannot be written.
    enum class Trouble { tooLong, onlyRemovedCharacters, onlySpaces, unwritableFolder };
    for (const auto trouble : { Trouble::tooLong, Trouble::onlyRemovedCharacters, Trouble::onlySpaces,
                                Trouble::unwritableFolder })
    {
        SCOPED_TRACE ((int) trouble);
        auto& e = openEditor();
        const auto& userFolder = e.presetManager->getFolder (PresetManager::FolderType::userPresets);
        userFolder.deleteRecursively();
        ASSERT_TRUE (userFolder.createDirectory());

        const juce::String name = trouble == Trouble::tooLong                 ? juce::String::repeatedString ("b", 300)
                                : trouble == Trouble::onlyRemovedCharacters   ? juce::String ("???")
                                : trouble == Trouble::onlySpaces              ? juce::String ("   ")
                                                                              : juce::String ("Fine Name");
        const auto expectedMessage = trouble == Trouble::onlyRemovedCharacters || trouble == Trouble::onlySpaces
                                         ? PluginProcessorEditor::presetNameEmptyMessage
                                         : PluginProcessorEditor::presetNotSavedMessage;

        processor->setPresetState ({ true, "Edited Preset" });
        e.setFadeout (false);
        const auto filesBefore = userFolder.getNumberOfChildFiles (juce::File::findFiles);
        const auto notifications = host.nonParameterStateChanges;
        e.clearStatusMessage();

        {
            std::unique_ptr<ScopedUnprivileged> unprivileged;
            if (trouble == Trouble::unwritableFolder)
            {
                unprivileged = std::make_unique<ScopedUnprivileged>();
                ASSERT_TRUE (userFolder.setReadOnly (true));
            }
            e.savePreset (name);
            userFolder.setReadOnly (false);
        }

        EXPECT_EQ (processor->presetName.get(), "Edited Preset");
        EXPECT_TRUE (processor->isPresetDirty.load());
        EXPECT_EQ (e.statusMessage, juce::String (expectedMessage));
        EXPECT_EQ (host.nonParameterStateChanges, notifications) << "the host was told of a change";
        EXPECT_TRUE (e.undoManager.canUndo()) << "the undo history was dropped";
        EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFiles), filesBefore);
        editor.reset();
    }
}

TEST_F (EditorFixture, ALongestNameSavedAgainIsShortenedSoItsNumberFits)
{
    const auto extension = PresetManager::getDefaultFileExtension();
    const auto longest = juce::String::repeatedString ("a", PresetManager::maxFileNameBytes - extension.length());
    auto& e = openEditor();

    e.savePreset (longest);
    ASSERT_EQ (processor->presetName.get(), longest);

    for (const auto* number : { " 2", " 3" })
    {
        SCOPED_TRACE (number);
        e.clearStatusMessage();
        e.setFadeout (false);
        e.savePreset (longest);

        const auto saved = processor->presetName.get();
        EXPECT_TRUE (saved.endsWith (number)) << saved;
        EXPECT_TRUE (longest.startsWith (saved.dropLastCharacters (2)));
        EXPECT_EQ ((int) (saved + extension).getNumBytesAsUTF8(), PresetManager::maxFileNameBytes);
        EXPECT_TRUE (e.presetManager->getPresetFile (saved, PresetManager::FolderType::userPresets).existsAsFile());
        EXPECT_FALSE (processor->isPresetDirty.load());
        EXPECT_TRUE (e.statusMessage.isEmpty()) << e.statusMessage;
        EXPECT_FALSE (e.undoManager.canUndo());
    }
}

// FIFOs named like presets, among the factory presets and the user's: opening one for
// reading would wait for a writer that never comes, on the host's message thread.
TEST_F (EditorFixture, FifosAmongThePresetsNeitherKeepTheEditorClosedNorHoldALoad)
{
    const juce::File root (PresetManager::getPresetRootFolder());
    const auto extension = PresetManager::getDefaultFileExtension();
    for (const auto& path : { root.getChildFile ("Default Presets/Left Behind" + extension),
                              root.getChildFile ("User Presets/Waiting" + extension) })
    {
        ASSERT_TRUE (path.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0644), 0);
    }

    {
        Watchdog watchdog ("opening the editor");
        openEditor();
    }

    Watchdog watchdog ("loading a FIFO as a preset");
    EXPECT_FALSE (editor->loadPreset ("Waiting"));
    EXPECT_FALSE (editor->presetManager->listAllPresets().contains ("Waiting"));
    EXPECT_EQ (editor->statusMessage, juce::String (PluginProcessorEditor::presetNotLoadedMessage));
}

TEST_F (EditorFixture, LoadingAPresetAppliesItAndClearsTheHistoryButAMissingOneChangesNothing)
{
    auto& e = openEditor();
    e.setFadeout (false);
    e.savePreset ("No Fade");
    e.setFadeout (true);
    ASSERT_TRUE (e.undoManager.canUndo());

    const auto counter = processor->stateCounter.load();
    e.loadPreset ("Nobody Saved This");
    EXPECT_TRUE (e.undoManager.canUndo());
    EXPECT_EQ (processor->stateCounter.load(), counter);
    EXPECT_TRUE (processor->shouldFadeOut.load());

    e.loadPreset ("No Fade");
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_EQ (processor->presetName.get(), "No Fade");
    EXPECT_FALSE (e.undoManager.canUndo());
    EXPECT_GT (processor->stateCounter.load(), counter);
}

TEST_F (EditorFixture, RunDurationMessageFollowsTheModeAndNeedsASampleRate)
{
    EXPECT_EQ (PluginProcessorEditor::makeSpindownTimeMessage (44100.0f, 5.0f, true),
               "Time taken to spindown will be 500.0 ms (0.50 seconds).");
    EXPECT_EQ (PluginProcessorEditor::makeSpindownTimeMessage (96000.0f, 5.0f, false),
               "Time taken to spinup will be 500.0 ms (0.50 seconds).");
    EXPECT_EQ (PluginProcessorEditor::makeSpindownTimeMessage (48000.0f, 100.0f, true),
               "Time taken to spindown will be 10000.0 ms (10.00 seconds).");

    auto& e = openEditor();
    processor->sampleRate.exchange (44100.0f);
    e.showSpindownTimeMessage (5.0f);
    EXPECT_EQ (e.statusMessage, "Time taken to spindown will be 500.0 ms (0.50 seconds).");

    e.setStatusMessage ("unchanged");
    processor->sampleRate.exchange (0.0f);
    e.showSpindownTimeMessage (5.0f);
    EXPECT_EQ (e.statusMessage, "unchanged");
    e.clearStatusMessage();
    EXPECT_TRUE (e.statusMessage.isEmpty());
}

TEST_F (EditorFixture, ScreenshotIsAPngFourTimesTheEditorSizeAndASecondOneReplacesIt)
{
    const auto desktop = home.getFolder().getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    auto& e = openEditor();
    endStartupSplash();

    std::vector<bool> results;
    const auto record = [&results] (bool written) { results.push_back (written); };
    e.takeScreenshot (record);
    e.takeScreenshot (record);  // same second, same name: replaced, not appended to
    ASSERT_TRUE (runMessageLoopUntil ([&] { return results.size() == 2; }, screenshotTimeoutMs));
    EXPECT_EQ (results, std::vector<bool> ({ true, true }));

    const auto files = desktop.findChildFiles (juce::File::findFiles, false, "Screenshot *.png");
    ASSERT_GE (files.size(), 1);
    for (const auto& file : files)
    {
        const auto picture = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (picture.isValid()) << file.getFullPathName();
        EXPECT_EQ (picture.getWidth(), 742 * 4);
        EXPECT_EQ (picture.getHeight(), 446 * 4);

        juce::FileInputStream in (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.canUnderstand (in));
        // A PNG ends with its IEND chunk: nothing may follow it.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto* end = static_cast<const char*> (bytes.getData()) + bytes.getSize() - 8;
        EXPECT_EQ (juce::String (end, 4), "IEND");
    }
    // Nothing but finished screenshots: no temporary file is left behind.
    EXPECT_EQ (desktop.findChildFiles (juce::File::findFiles, false, "*").size(), files.size());
}

TEST_F (EditorFixture, ScreenshotIntoAFolderThatCannotBeWrittenReportsFailure)
{
    // No Desktop folder in the home folder, and the home folder itself read-only.
    auto& e = openEditor();
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.deleteRecursively();
    desktop.getParentDirectory().getChildFile ("Desktop").replaceWithText ("not a folder");

    std::optional<bool> result;
    e.takeScreenshot ([&result] (bool written) { result = written; });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return result.has_value(); }, screenshotTimeoutMs));
    EXPECT_FALSE (*result);
}

TEST_F (EditorFixture, ClosingTheEditorRightAfterAScreenshotLeavesNoThreadAndNoFileBehind)
{
    // The host may unload the plug-in as soon as the editor is gone: the writer's thread must
    // be gone with it, whatever it was doing.
    const auto desktop = home.getFolder().getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    endStartupSplash();
    auto& e = openEditor();

    bool called = false;
    e.takeScreenshot ([&called] (bool) { called = true; });
    EXPECT_FALSE (called) << "the result comes later, on the message thread";
    editor.reset();

    EXPECT_FALSE (threadNamed ("Screenshot PNG"));
    runTimers (100);
    EXPECT_FALSE (called) << "no result after the editor is gone";
    EXPECT_EQ (desktop.getNumberOfChildFiles (juce::File::findFiles), 0)
        << "the picture was still being encoded, so nothing is written; neither is a partial file left";
}

TEST (ScreenshotName, DateAndSecondsSince1970)
{
    const juce::Time time (2026, 10, 22, 12, 0, 0, 0, false);
    EXPECT_EQ (PluginProcessorEditor::makeScreenshotFileName (time),
               "Screenshot 2026-11-22 " + juce::String (time.toMilliseconds() / 1000) + ".png");
}

TEST_F (EditorFixture, WebPageOpensThroughTheLauncherWithItsParameters)
{
    juce::Array<juce::StringArray> launches;
    BrowserLauncher::setLaunchFunctionForTesting ([&] (const juce::StringArray& commandLine)
                                                  { launches.add (commandLine); return true; });
    auto& e = openEditor();
    e.openWebPage ("manual");
    BrowserLauncher::setLaunchFunctionForTesting ({});

    ASSERT_EQ (launches.size(), 1);
    ASSERT_EQ (launches[0].size(), 2);
    EXPECT_EQ (launches[0][0], "xdg-open");
    EXPECT_TRUE (launches[0][1].startsWith ("https://"));
    EXPECT_TRUE (launches[0][1].endsWith ("=manual"));
    EXPECT_EQ (launches[0][1], PluginProcessorEditor::makeWebPageAddress ("manual"));
}

TEST_F (EditorFixture, ClosingTheEditorResetsNothingInTheProcessor)
{
    auto& e = openEditor();
    e.setFadeout (false);
    processor->savePresetDialogRequested.exchange (true);
    editor.reset();
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_TRUE (processor->savePresetDialogRequested.load());
}
