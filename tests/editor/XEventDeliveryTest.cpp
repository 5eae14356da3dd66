// A window of ours gets its X events even when Xlib has already read them from the
// connection. JUCE makes X round trips outside its event callback all the time (the
// editor's modifier and pointer queries, syncs, the check for finished paints), and each one
// reads whatever the server sent before its reply. Such an event used to wait for the next
// one from the server: a click on the editor did nothing until the mouse moved again. Runs
// under the virtual X server.

#include "support/MessageLoop.h"
#include "support/SyntheticXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    struct ClickCounter : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            ++paints;
        }

        void mouseUp (const juce::MouseEvent&) override { ++clicks; }

        int paints = 0;
        int clicks = 0;
    };
}

TEST (XEventDeliveryOnScreen, AClickXlibReadDuringARoundTripIsHandledWithoutAnotherEvent)
{
    ClickCounter window;
    window.setBounds (300, 300, 120, 80);
    window.setOpaque (true);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.paints > 0; }, 10000)) << "the window never painted";

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (sendLeftClickToWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), 20, 20));

    // The info bar's query of the held keys: the reply comes after the click, so Xlib reads
    // the click into its queue on the way and the connection is left empty. Nothing else
    // comes from the server after this.
    juce::ModifierKeys::getCurrentModifiersRealtime();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return window.clicks == 1; }, 10000)) << "the click was never handled";
    window.removeFromDesktop();
}
