// The editor at rest inside a host's window on the X server: with the pointer elsewhere its
// polls ask the X server nothing (counted at the server); the logo's build-date hint still
// works while the pointer is over it; and when the host hides its window without closing the
// editor (Ardour does), the sections stop polling, and start again with a poll at once
// when the window shows; a dialog left open meanwhile still closes from its buttons. An
// editor at rest polls at its resting rate, and the pointer moving into it brings the full
// rate back before anything else happens.

#include "editor/DialogsSection.h"
#include "editor/Infobar.h"
#include "processor/DiagnosticsReport.h"

#include "EditorTestSupport.h"
#include "SyntheticInput.h"
#include "support/ForeignHostWindow.h"
#include "tools/barehost/XRequestCounter.h"

#include <utility>

using SyntheticInput::findDescendant;

namespace
{
    constexpr int hostX = 40;
    constexpr int hostY = 40;
    // Long enough for every section's 16 ms poll to run many times.
    constexpr int restMs = 500;

    class EditorAtRestOnScreen : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();

            auto& e = openEditor();
            host = std::make_unique<ForeignHostWindow> (hostX, hostY, e.getWidth(), e.getHeight());
            ASSERT_TRUE (host->isValid()) << "no X display";

            // Embedded as a plug-in host embeds an editor.
            e.addToDesktop (0, host->getContainer());
            e.setVisible (true);
            bar = findDescendant<Infobar> (e, "infobar");
            ASSERT_NE (bar, nullptr);
            ASSERT_TRUE (runMessageLoopUntil ([this] { return bar->isShowing() && editor->sectionTimers.isShown(); }, 2000));

            host->movePointerTo (1800, 1000);
            runTimers (restMs);
        }

        void TearDown() override
        {
            editor.reset();
            host.reset();
            EditorFixture::TearDown();
        }

        juce::String status() const { return editor->statusMessage; }

        std::unique_ptr<ForeignHostWindow> host;
        Infobar* bar = nullptr;
    };
}

TEST_F (EditorAtRestOnScreen, ItsPollsAskTheXServerNothingWhileThePointerIsElsewhere)
{
    XRequestCounter counter;
    ASSERT_TRUE (counter.isRecording()) << "the X server cannot record requests";

    runTimers (restMs);

    std::string requests;
    EXPECT_EQ (counter.count (&requests), 0) << "the idle editor sent the X server: " << requests;
}

TEST_F (EditorAtRestOnScreen, HoldingShiftOverTheLogoStillShowsTheBuildDate)
{
    // Real X input: the pointer goes over the logo and the Shift key goes down. The editor
    // fills the host's container, so its own coordinates plus the window's corner are the
    // screen's.
    auto& logoButton = *bar->getLogoButton();
    const auto logo = editor->getLocalArea (&logoButton, logoButton.getLocalBounds()).getCentre();
    host->movePointerTo (hostX + logo.x, hostY + logo.y);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return status() == "View plugin settings."; }, 2000)) << status();

    host->setKeyDown ("Shift_L", true);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return status() == "Build Date: " + getBuildDateDescription(); }, 2000))
        << status();

    host->setKeyDown ("Shift_L", false);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return status() == "View plugin settings."; }, 2000)) << status();
}

TEST_F (EditorAtRestOnScreen, AHiddenHostWindowStopsThePollsAndShowingItPollsAtOnce)
{
    host->hide();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! editor->sectionTimers.isShown(); }, 2000))
        << "the editor did not notice its host window going";

    // The status line mirrors the editor's status text at every poll: while hidden it does not.
    editor->setStatusMessage ("Changed while hidden");
    runTimers (restMs);
    EXPECT_NE (bar->getShownText(), "Changed while hidden") << "the info bar kept polling while hidden";

    host->show();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editor->sectionTimers.isShown(); }, 2000))
        << "the editor did not notice its host window coming back";
    EXPECT_EQ (bar->getShownText(), "Changed while hidden") << "the polls did not run at once when shown";
}

TEST_F (EditorAtRestOnScreen, ADialogLeftOpenWhileTheHostWindowIsHiddenStillClosesFromItsButton)
{
    auto* dialogs = findDescendant<DialogsSection> (*editor);
    ASSERT_NE (dialogs, nullptr);
    processor->savePresetDialogRequested.store (true);
    ASSERT_TRUE (runMessageLoopUntil ([dialogs] { return dialogs->savePresetDialog != nullptr; }, 2000));

    host->hide();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! editor->sectionTimers.isShown(); }, 2000));

    // The dialog is a window of its own and stays on the screen: Cancel must still close it.
    ASSERT_TRUE (dialogs->savePresetDialog->onCancel != nullptr);
    dialogs->savePresetDialog->onCancel();
    EXPECT_TRUE (runMessageLoopUntil ([dialogs] { return dialogs->savePresetDialog == nullptr; }, 2000))
        << "the dialog stayed open after its Cancel button while the editor was hidden";

    // With the dialog gone the hidden editor stops polling again.
    editor->setStatusMessage ("Changed while hidden");
    runTimers (restMs);
    EXPECT_NE (bar->getShownText(), "Changed while hidden");
}

TEST_F (EditorAtRestOnScreen, ThePointerMovingIntoTheEditorBringsTheFullRateBackAtOnce)
{
    ASSERT_TRUE (runMessageLoopUntil ([this] { return editor->sectionTimers.isResting(); }, 3000))
        << "the idle editor never rested";

    // Added last, so it hears each event after the timers' own listener has.
    struct FirstMouseEvent : juce::MouseListener
    {
        explicit FirstMouseEvent (SectionTimers& t) : timers (t) {}

        void record()
        {
            if (std::exchange (seen, true))
                return;
            restingThen = timers.isResting();
            intervalThen = timers.getTickInterval();
        }

        void mouseEnter (const juce::MouseEvent&) override { record(); }
        void mouseMove (const juce::MouseEvent&) override { record(); }

        SectionTimers& timers;
        bool seen = false;
        bool restingThen = true;
        int intervalThen = 0;
    } first { editor->sectionTimers };
    editor->addMouseListener (&first, true);

    host->movePointerTo (hostX + editor->getWidth() / 2, hostY + editor->getHeight() / 2);
    const bool arrived = runMessageLoopUntil ([&first] { return first.seen; }, 2000);
    editor->removeMouseListener (&first);

    ASSERT_TRUE (arrived) << "no mouse event reached the editor";
    EXPECT_FALSE (first.restingThen) << "the first mouse event left the polls resting";
    EXPECT_EQ (first.intervalThen, 16);
}

TEST_F (EditorAtRestOnScreen, ThePointerRestingOnTheLogoKeepsTheFullRateForTheShiftKey)
{
    auto& logoButton = *bar->getLogoButton();
    const auto logo = editor->getLocalArea (&logoButton, logoButton.getLocalBounds()).getCentre();
    host->movePointerTo (hostX + logo.x, hostY + logo.y);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return status() == "View plugin settings."; }, 2000)) << status();

    // Only the info bar's poll sees the Shift key: two seconds of ticks on the ticker's own
    // clock with the pointer still there, and the polls still run at full rate.
    auto& timers = editor->sectionTimers;
    for (int t = 0; t < 2 * SectionTimers::restAfterMs;)
    {
        const int interval = timers.getTickInterval();
        timers.tick();
        t += interval;
    }
    EXPECT_FALSE (timers.isResting());
    EXPECT_EQ (timers.getTickInterval(), 16);
}
