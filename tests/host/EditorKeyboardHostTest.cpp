// Keys in the editor as a musician meets them in a DAW: the built VST3 bundle loaded with
// JUCE's VST3 hosting, its editor in a host window on a virtual X server (Xvfb), real X
// clicks and keys (xdotool). Undo and redo are the editor's; every other key is the host's:
// Return after a click on one of the editor's buttons clicks nothing again, changes nothing
// and reaches the host's window. And undo never reaches back across a state that the host
// restored.
//
// Every wait is for a condition with a timeout: the main screen on the screen, a state that
// changed, a key that the host's window received.

#include "tests/host/HostPluginState.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "processor/StateTree.h"

using namespace HostTestSupport;

namespace
{
constexpr int screenTimeoutMs = 10000;
constexpr int stateTimeoutMs = 5000;
const juce::Point<int> windowTopLeft { 60, 60 };

// Places in the editor at scale 1.0 (the top bar's layout): the right preset arrow, the
// fade button and the trigger button.
const juce::Point<int> presetRightArrowCentre { 461 + 5, 8 + 7 };
const juce::Point<int> fadeButtonCentre { 514 + 40, 4 + 12 };
const juce::Point<int> triggerButtonCentre { 641 + 45, 4 + 12 };

// A key that neither the editor nor the host's window uses. Pressed after keys that the
// editor may keep for itself, its arrival at the host's window shows that the editor has
// handled them all (X delivers keys in order).
const char* const markerKey = "F6";
const juce::KeyPress markerKeyPress (juce::KeyPress::F6Key);
const juce::KeyPress returnKeyPress (juce::KeyPress::returnKey);

// The plug-in's whole state (host parameters, curve, fade-out, preset name and mark) as the
// host would save it now, as text.
juce::String savedState (HostedPlugin& plugin)
{
    const auto tree = HostPluginState::pluginTreeOf (plugin.getState());
    return tree.isValid() ? tree.toXmlString() : juce::String();
}

juce::var savedPresetProperty (HostedPlugin& plugin, const juce::Identifier& property)
{
    return HostPluginState::pluginTreeOf (plugin.getState())
        .getChildWithName (StateTreeIds::internalState)
        .getChildWithName (StateTreeIds::presetTree)
        .getProperty (property);
}
} // namespace

class EditorKeyboardHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->instance().addListener (&stateChanges);

        juce::String error;
        window = HostedEditorWindow::open (plugin->instance(), windowTopLeft, error);
        ASSERT_NE (window, nullptr) << error;

        // The plug-in's first second shows the white splash; then the dark info bar appears.
        const auto mainScreenShown = [this]
        {
            const auto pixels = window->captureEditor();
            return pixels.isValid() && pixels.getPixelAt (100, 417 + 14) == juce::Colour (0xff1f1f1fu);
        };
        ASSERT_TRUE (HostedEditorWindow::pumpUntil (mainScreenShown, screenTimeoutMs)) << "the main screen never showed";
    }

    void TearDown() override
    {
        window.reset();
        if (plugin != nullptr)
            plugin->instance().removeListener (&stateChanges);
        plugin.reset();
    }

    // Clicks a place of the editor and waits until the saved state differs from before.
    bool clickAndWaitForAChange (juce::Point<int> place, const juce::String& before)
    {
        return window->click (place)
            && HostedEditorWindow::pumpUntil ([&] { return savedState (*plugin) != before; }, stateTimeoutMs);
    }

    // Presses the keys (xdotool's names) and then the marker key, and waits until the marker
    // has reached the host's window.
    bool pressKeysThenMarker (const juce::StringArray& keys)
    {
        const auto markersBefore = window->countKeysReachingTheHost (markerKeyPress);
        juce::StringArray arguments { "key", "--delay", "60" };
        arguments.addArray (keys);
        arguments.add (markerKey);

        return HostedEditorWindow::runXdotool (arguments)
            && HostedEditorWindow::pumpUntil ([&] { return window->countKeysReachingTheHost (markerKeyPress) > markersBefore; },
                                              stateTimeoutMs);
    }

    ScopedTestHome home;   // presets, settings and the stored scale in this test's own folder
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<HostedEditorWindow> window;
    StateChangeCounter stateChanges;
};

struct ClickedButton
{
    const char* name;
    juce::Point<int> centre;
    bool clickIsAnUndoStep;
};

class ReturnAfterAClick : public EditorKeyboardHost,
                          public ::testing::WithParamInterface<ClickedButton> {};

TEST_P (ReturnAfterAClick, ChangesNothingAndReachesTheHost)
{
    const auto& button = GetParam();
    const auto beforeClick = savedState (*plugin);
    ASSERT_TRUE (clickAndWaitForAChange (button.centre, beforeClick)) << "the click on the " << button.name << " did nothing";
    const auto afterClick = savedState (*plugin);

    // Return twice: not the button again (no other preset, no switched fade-out or mode, no
    // new run), but the host's.
    ASSERT_TRUE (pressKeysThenMarker ({ "Return", "Return" })) << "keys stopped reaching the host";
    EXPECT_EQ (window->countKeysReachingTheHost (returnKeyPress), 2);
    EXPECT_EQ (savedState (*plugin), afterClick) << "Return after the " << button.name << " changed the state";

    // The undo history holds what the click made of it and nothing more: one step for the
    // fade button, none after loading a preset or starting a run.
    ASSERT_TRUE (pressKeysThenMarker ({ "ctrl+z" }));
    EXPECT_EQ (savedState (*plugin), button.clickIsAnUndoStep ? beforeClick : afterClick);
    const auto afterUndo = savedState (*plugin);
    ASSERT_TRUE (pressKeysThenMarker ({ "ctrl+z" }));
    EXPECT_EQ (savedState (*plugin), afterUndo) << "the undo history held more than the click";
}

INSTANTIATE_TEST_SUITE_P (EditorButtons, ReturnAfterAClick,
                          ::testing::Values (ClickedButton { "preset arrow", presetRightArrowCentre, false },
                                             ClickedButton { "fade button", fadeButtonCentre, true },
                                             ClickedButton { "trigger button", triggerButtonCentre, false }),
                          [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

TEST_F (EditorKeyboardHost, UndoDoesNotReachBackAcrossAHostRestore)
{
    const auto original = plugin->getState();
    ASSERT_TRUE (clickAndWaitForAChange (fadeButtonCentre, savedState (*plugin))) << "the fade button did nothing";

    // The host restores another state (a project reopened, an A/B compare): another preset,
    // fade-out off.
    auto tree = HostPluginState::pluginTreeOf (original).createCopy();
    auto internal = tree.getChildWithName (StateTreeIds::internalState);
    internal.getChildWithName (StateTreeIds::presetTree)
        .setProperty (StateTreeIds::presetName, "Restored Preset", nullptr)
        .setProperty (StateTreeIds::isPresetDirty, false, nullptr);
    internal.getChildWithName (StateTreeIds::fadeoutTree).setProperty (StateTreeIds::shouldFadeOut, false, nullptr);
    plugin->setState (HostPluginState::withPluginTree (original, tree));
    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([this] { return savedPresetProperty (*plugin, StateTreeIds::presetName) == "Restored Preset"; },
                                                stateTimeoutMs))
        << "the restore was never applied";

    const auto restored = savedState (*plugin);
    const auto notifications = stateChanges.changes;

    for (const auto* key : { "ctrl+z", "ctrl+y", "ctrl+shift+z" })
    {
        ASSERT_TRUE (pressKeysThenMarker ({ key }));
        EXPECT_EQ (savedState (*plugin), restored) << key << " after the restore changed the state";
    }
    EXPECT_EQ (stateChanges.changes, notifications) << "the host was told of a change";
}
