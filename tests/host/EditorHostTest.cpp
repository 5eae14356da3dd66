// The editor through the real host path and real input: the built VST3 bundle is loaded with
// JUCE's VST3 hosting, its editor opened in a window on an X server (Xvfb), and the tests
// move the X pointer and press keys through the server, as a musician would.
//
// Every wait is for a condition with a timeout: the editor's first pixels, a parameter
// value, a state the host reads back.

#include "tests/host/HostTestSupport.h"
#include "tests/host/XTestInput.h"

#include "processor/StateBlob.h"
#include "processor/StateTree.h"

using namespace HostTestSupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int windowX = 60, windowY = 60;
constexpr int screenTimeoutMs = 10000;
constexpr int stateTimeoutMs = 3000;
constexpr float silence = 1.0e-3f;

// Places in the editor at scale 1.0: the curve area below the 31-pixel top bar, and the
// trigger button's place at the bar's right edge.
const juce::Rectangle<int> curveArea { 0, 31, 742, 386 };
const juce::Point<int> triggerButtonCentre { 742 - 11 - 45, 4 + 12 };
const juce::Colour curveColour { 0xff60cc81 };

// The cancel button is dark red, the spindown button dark blue.
bool isCancelRed (juce::Colour c)
{
    return c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40;
}

// The plug-in's PLUGINSTATE tree inside the host's "VST3PluginState" (its "IComponent" part;
// the blob reader ignores the client's trailer after the XML).
juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (component->getAllSubText());
    return StateBlob::readTree (bytes.getData(), (int) bytes.getSize());
}

float savedEndPointX (HostedPlugin& plugin)
{
    const auto curve = pluginTreeOf (plugin.getState())
                           .getChildWithName (StateTreeIds::internalState)
                           .getChildWithName (StateTreeIds::curveTree);
    return curve.isValid() ? (float) curve.getProperty (StateTreeIds::endPointX, -1.0f) : -1.0f;
}

// Counts the host notifications that the plug-in's own (non-parameter) state changed.
struct StateChangeCounter : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++changes;
    }
    int changes = 0;
};

class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow() : juce::DocumentWindow ("Host", juce::Colours::darkgrey, 0, true) {}
    void closeButtonPressed() override {}
};
} // namespace

class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "no X server with the XTest extension (run under xvfb-run)";
        plugin = loadPlugin (rate, block);
        ASSERT_NE (plugin, nullptr);
        plugin->instance().addListener (&stateChanges);

        editor = plugin->instance().createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow>();
        window->setUsingNativeTitleBar (false);
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (windowX, windowY);
        window->setVisible (true);

        // The editor shows its splash for the first second; the curve's green appears with the
        // main screen.
        ASSERT_TRUE (HostedPlugin::waitUntil ([this] { return curveIsOnScreen(); }, screenTimeoutMs))
            << "the editor's curve never appeared on the screen";
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->instance().removeListener (&stateChanges);
        window.reset();
        if (editor != nullptr)
            delete editor;   // before the instance it belongs to
        plugin.reset();
    }

    // A point of the editor (in its coordinates at scale 1.0) on the screen, at whatever
    // scale the editor opened with.
    juce::Point<int> onScreen (juce::Point<int> inEditor) const
    {
        const float scale = (float) editor->getWidth() / 742.0f;
        return editor->getScreenPosition() + (inEditor.toFloat() * scale).roundToInt();
    }

    // Whether a pixel that matches shows within 20 pixels of a point of the editor.
    bool screenShows (juce::Point<int> inEditor, const std::function<bool (juce::Colour)>& matches)
    {
        const auto centre = onScreen (inEditor);
        const auto image = input.grab ({ centre.x - 20, centre.y - 20, 40, 40 });
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    return true;
        return false;
    }

    // The default curve passes through the middle of its area.
    bool curveIsOnScreen()
    {
        return screenShows (curveArea.getCentre(), [] (juce::Colour c) { return c == curveColour; });
    }

    // Lets the host's message loop run (and with it the plug-in's editor) for a moment.
    static void pump (int ms)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        HostedPlugin::waitUntil ([until] { return juce::Time::getMillisecondCounter() >= until; }, ms + 1000);
    }

    void dragPointer (juce::Point<int> from, juce::Point<int> to, int steps)
    {
        input.moveTo (from);
        pump (50);
        input.pressButton (true);
        pump (50);
        for (int i = 1; i <= steps; ++i)
        {
            input.moveTo (from + (to - from) * i / steps);
            pump (30);
        }
    }

    void click (juce::Point<int> at)
    {
        input.moveTo (at);
        pump (50);
        input.pressButton (true);
        pump (30);
        input.pressButton (false);
    }

    // Starts a run on a playing transport with a sine at the input and returns how long the
    // output keeps sounding, in seconds (at most maxSeconds); then ends the run.
    double measureRunLength (double maxSeconds)
    {
        auto audio = TestSignal::sine (rate, maxSeconds, 441.0, plugin->getNumBufferChannels());
        plugin->playHead().setPlaying (true);
        plugin->setSpinDown (true);
        plugin->processRange (audio, 0, audio.getNumSamples(), block);

        int lastSounding = 0;
        const auto* out = audio.getReadPointer (0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (out[i]) > silence)
                lastSounding = i;

        plugin->setSpinDown (false);
        auto after = TestSignal::sine (rate, 0.5, 441.0, plugin->getNumBufferChannels());
        plugin->processRange (after, 0, after.getNumSamples(), block);
        return (double) lastSounding / rate;
    }

    XTestInput input;
    std::unique_ptr<HostedPlugin> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<HostWindow> window;
    StateChangeCounter stateChanges;
};

TEST_F (HostedEditor, DraggingTheEndPointReshapesTheRunAndCtrlZRestoresIt)
{
    ASSERT_FLOAT_EQ (savedEndPointX (*plugin), 100.0f);
    const double fullRun = measureRunLength (11.0);
    EXPECT_NEAR (fullRun, 10.0, 0.2);

    // The end handle's centre is the area's bottom-right corner; grab its visible quarter and
    // carry it to the middle (the pointer keeps its offset from the centre).
    const auto corner = curveArea.getBottomRight();
    const auto grip = corner - juce::Point<int> (5, 5);
    dragPointer (onScreen (grip), onScreen (grip - juce::Point<int> (curveArea.getWidth() / 2, 0)), 12);

    // While the button is still down the processor already holds the dragged curve.
    EXPECT_TRUE (HostedPlugin::waitUntil ([this] { return std::abs (savedEndPointX (*plugin) - 50.0f) < 0.2f; }, stateTimeoutMs))
        << "during the drag the end point is at " << savedEndPointX (*plugin);
    const int changesBeforeRelease = stateChanges.changes;

    input.pressButton (false);
    EXPECT_TRUE (HostedPlugin::waitUntil ([this, changesBeforeRelease] { return stateChanges.changes > changesBeforeRelease; },
                                          stateTimeoutMs))
        << "the host was not told that the state changed";
    EXPECT_NEAR (savedEndPointX (*plugin), 50.0f, 0.2f);

    const double shorterRun = measureRunLength (11.0);
    EXPECT_NEAR (shorterRun / fullRun, 0.5, 0.03) << shorterRun << " s against " << fullRun << " s";

    input.pressKeyWithModifiers (XK_z, { XK_Control_L });
    EXPECT_TRUE (HostedPlugin::waitUntil ([this] { return savedEndPointX (*plugin) == 100.0f; }, stateTimeoutMs))
        << "Ctrl+Z did not bring the old curve back; end point at " << savedEndPointX (*plugin);
}

TEST_F (HostedEditor, TriggerButtonStartsARunThatWindsDownAndCancelEndsIt)
{
    auto audio = TestSignal::sine (rate, 11.0, 441.0, plugin->getNumBufferChannels());
    plugin->playHead().setPlaying (true);
    plugin->processRange (audio, 0, samplesAt (0.5, rate), block);
    ASSERT_LT (plugin->getParameter ("Spin Down"), 0.5f);

    click (onScreen (triggerButtonCentre));
    ASSERT_TRUE (HostedPlugin::waitUntil ([this] { return plugin->getParameter ("Spin Down") >= 0.5f; }, stateTimeoutMs))
        << "the trigger button did not switch \"Spin Down\" on";

    // The default run takes 10 s: the pitch falls and the level fades to silence.
    const int start = samplesAt (0.5, rate);
    plugin->processRange (audio, start, audio.getNumSamples() - start, block);
    const double early = crossingsPerSecond (audio, 0, start, samplesAt (1.0, rate), rate);
    const double late = crossingsPerSecond (audio, 0, start + samplesAt (6.0, rate), samplesAt (1.0, rate), rate);
    EXPECT_GT (early, 300.0);
    EXPECT_LT (late, 0.8 * early);
    EXPECT_LT (peak (audio, 0, start + samplesAt (10.2, rate), samplesAt (0.3, rate)), silence);

    // The editor's poll sees the run and puts the (red) cancel button in the trigger place.
    EXPECT_TRUE (HostedPlugin::waitUntil ([this] { return screenShows (triggerButtonCentre, isCancelRed); }, screenTimeoutMs))
        << "the cancel button did not appear";
    click (onScreen (triggerButtonCentre));
    EXPECT_TRUE (HostedPlugin::waitUntil ([this] { return plugin->getParameter ("Spin Down") < 0.5f; }, stateTimeoutMs))
        << "the cancel button did not switch \"Spin Down\" off";

    // Back to the live input.
    auto dry = TestSignal::sine (rate, 1.0, 441.0, plugin->getNumBufferChannels());
    plugin->processRange (dry, 0, dry.getNumSamples(), block);
    EXPECT_GT (peak (dry, 0, samplesAt (0.5, rate), samplesAt (0.5, rate)), 0.4f);
}
