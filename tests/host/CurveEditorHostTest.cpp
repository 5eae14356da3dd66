// The curve editor and the top bar through the real host path and real input: the built VST3
// bundle loaded with JUCE's VST3 hosting, its editor in a window on a virtual X desktop
// (Xvfb), driven with real X pointer and key events. A drag of the curve's end point must
// reach the processor while the button is still down, reach the host's saved state and a
// host notification with the release, and halve the next run; Ctrl+Z brings the old curve
// back; the trigger button starts a run that winds the audio down and, once the editor
// shows it as the cancel button, ends it.
//
// Every wait is for a condition with a timeout: the editor's pixels, a parameter value, a
// state the host reads back.

#include "tests/host/HostTestSupport.h"
#include "tests/support/ScopedTestHome.h"
#include "tools/hostsupport/HostedEditorWindow.h"

#include "processor/StateBlob.h"
#include "processor/StateTree.h"

using namespace HostTestSupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
const juce::Point<int> windowTopLeft { 60, 60 };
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

} // namespace

class CurveEditorHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (rate, block);
        ASSERT_NE (plugin, nullptr);
        plugin->instance().addListener (&stateChanges);

        juce::String error;
        window = HostedEditorWindow::open (plugin->instance(), windowTopLeft, error);
        ASSERT_NE (window, nullptr) << error;

        // The editor shows its splash for the plug-in's first second; the curve's green
        // appears with the main screen.
        ASSERT_TRUE (HostedEditorWindow::pumpUntil ([this] { return curveIsOnScreen(); }))
            << "the editor's curve never appeared on the screen";
    }

    void TearDown() override
    {
        window.reset();
        if (plugin != nullptr)
            plugin->instance().removeListener (&stateChanges);
        plugin.reset();
    }

    // A point of the editor given at scale 1.0, at whatever scale the editor opened with.
    juce::Point<int> scaled (juce::Point<int> atBaseScale) const
    {
        const float scale = (float) window->getEditorScreenBounds().getWidth() / 742.0f;
        return (atBaseScale.toFloat() * scale).roundToInt();
    }

    // Whether a pixel that matches shows within 20 pixels of a point of the editor.
    bool screenShows (juce::Point<int> atBaseScale, const std::function<bool (juce::Colour)>& matches)
    {
        const auto centre = window->getEditorScreenBounds().getPosition() + scaled (atBaseScale);
        const auto image = HostedEditorWindow::captureArea ({ centre.x - 20, centre.y - 20, 40, 40 });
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

    ScopedTestHome home;   // the editor opens at its stored scale: none stored here
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<HostedEditorWindow> window;
    StateChangeCounter stateChanges;
};

TEST_F (CurveEditorHost, DraggingTheEndPointReshapesTheRunAndCtrlZRestoresIt)
{
    ASSERT_FLOAT_EQ (savedEndPointX (*plugin), 100.0f);
    const double fullRun = measureRunLength (11.0);
    EXPECT_NEAR (fullRun, 10.0, 0.2);

    // The end handle's centre is the area's bottom-right corner; grab its visible quarter and
    // carry it to the middle in steps (the pointer keeps its offset from the centre).
    const auto grip = curveArea.getBottomRight() - juce::Point<int> (5, 5);
    const auto target = grip - juce::Point<int> (curveArea.getWidth() / 2, 0);
    ASSERT_TRUE (window->moveMouse (scaled (grip)));
    ASSERT_TRUE (HostedEditorWindow::runXdotool ({ "mousedown", "1" }));
    // Each step moves the end point further: wait for the processor to hold it before the
    // next (the state the host saves is the processor's).
    float lastX = 100.0f;
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE (window->moveMouse (scaled (grip + (target - grip) * step / 4)));
        EXPECT_TRUE (HostedEditorWindow::pumpUntil ([&] { return savedEndPointX (*plugin) < lastX - 5.0f; }))
            << "step " << step << " left the end point at " << savedEndPointX (*plugin);
        lastX = savedEndPointX (*plugin);
    }

    // While the button is still down the processor already holds the dragged curve.
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([this] { return std::abs (savedEndPointX (*plugin) - 50.0f) < 0.2f; }))
        << "during the drag the end point is at " << savedEndPointX (*plugin);
    const int changesBeforeRelease = stateChanges.changes;

    ASSERT_TRUE (HostedEditorWindow::runXdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([this, changesBeforeRelease] { return stateChanges.changes > changesBeforeRelease; }))
        << "the host was not told that the state changed";
    EXPECT_NEAR (savedEndPointX (*plugin), 50.0f, 0.2f);

    const double shorterRun = measureRunLength (11.0);
    EXPECT_NEAR (shorterRun / fullRun, 0.5, 0.03) << shorterRun << " s against " << fullRun << " s";

    ASSERT_TRUE (window->pressKeys ("ctrl+z"));
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([this] { return savedEndPointX (*plugin) == 100.0f; }))
        << "Ctrl+Z did not bring the old curve back; end point at " << savedEndPointX (*plugin);
}

TEST_F (CurveEditorHost, TriggerButtonStartsARunThatWindsDownAndCancelEndsIt)
{
    auto audio = TestSignal::sine (rate, 11.0, 441.0, plugin->getNumBufferChannels());
    plugin->playHead().setPlaying (true);
    plugin->processRange (audio, 0, samplesAt (0.5, rate), block);
    ASSERT_LT (plugin->getParameter ("Spin Down"), 0.5f);

    ASSERT_TRUE (window->click (scaled (triggerButtonCentre)));
    ASSERT_TRUE (HostedEditorWindow::pumpUntil ([this] { return plugin->getParameter ("Spin Down") >= 0.5f; }))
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
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([this] { return screenShows (triggerButtonCentre, isCancelRed); }))
        << "the cancel button did not appear";
    ASSERT_TRUE (window->click (scaled (triggerButtonCentre)));
    EXPECT_TRUE (HostedEditorWindow::pumpUntil ([this] { return plugin->getParameter ("Spin Down") < 0.5f; }))
        << "the cancel button did not switch \"Spin Down\" off";

    // Back to the live input.
    auto dry = TestSignal::sine (rate, 1.0, 441.0, plugin->getNumBufferChannels());
    plugin->processRange (dry, 0, dry.getNumSamples(), block);
    EXPECT_GT (peak (dry, 0, samplesAt (0.5, rate), samplesAt (0.5, rate)), 0.4f);
}
