// The sections' polls at rest and at full rate, counted on the ticker's own clock (each tick
// advances time by the ticker's interval, and nothing else ticks: the message loop is not
// run): an editor that sees no change for a second polls ten times a second, and a change
// a poll sees, a key, a run playing, an open dialog or menu bring the full rate back at the
// next tick. Then, in a real editor, each section's poll tells the timers what it saw.

#include "editor/RealtimeScreen.h"
#include "editor/SectionTimers.h"

#include "EditorTestSupport.h"
#include "SyntheticInput.h"

#include <functional>
#include <utility>

using SyntheticInput::findDescendant;

namespace
{
    constexpr int fullRateMs = 16;

    class CountingPoll : public juce::Timer
    {
    public:
        void timerCallback() override
        {
            ++polls;
            if (onPoll)
                onPoll();
        }

        int polls = 0;
        std::function<void()> onPoll;
    };

    // Ticks for this long on the ticker's clock.
    void runTicksFor (SectionTimers& timers, int ms)
    {
        for (int t = 0; t < ms && timers.getTickInterval() > 0;)
        {
            const int interval = timers.getTickInterval();
            timers.tick();
            t += interval;
        }
    }

    class SectionTimersClock : public ::testing::Test
    {
    protected:
        void SetUp() override { timers.add (section, fullRateMs); }
        void TearDown() override { timers.remove (section); }

        int pollsDuring (int ms)
        {
            const int before = section.polls;
            runTicksFor (timers, ms);
            return section.polls - before;
        }

        void rest()
        {
            runTicksFor (timers, SectionTimers::restAfterMs + fullRateMs);
            ASSERT_TRUE (timers.isResting());
        }

        SectionTimers timers;
        CountingPoll section;
    };
}

TEST_F (SectionTimersClock, ASecondWithoutChangeDropsThePollsToTenASecond)
{
    EXPECT_GE (pollsDuring (1000), 60) << "a new editor polls at full rate";

    EXPECT_TRUE (timers.isResting());
    EXPECT_EQ (timers.getTickInterval(), SectionTimers::restingIntervalMs);
    EXPECT_EQ (pollsDuring (1000), 10);
}

TEST_F (SectionTimersClock, AChangeAPollSeesBringsTheFullRateBackAtThatTickForASecond)
{
    rest();

    bool changePending = true;
    section.onPoll = [&]
    {
        if (std::exchange (changePending, false))
            timers.keepFullRate();
    };

    timers.tick();
    EXPECT_FALSE (timers.isResting());
    EXPECT_EQ (timers.getTickInterval(), fullRateMs);
    EXPECT_GE (pollsDuring (SectionTimers::restAfterMs - fullRateMs), 60);

    runTicksFor (timers, 2 * fullRateMs);
    EXPECT_TRUE (timers.isResting()) << "no further change: the editor rests again";
}

TEST_F (SectionTimersClock, WhileSomethingMovesOrAPopUpIsOpenThePollsKeepTheFullRate)
{
    struct Hold
    {
        const char* what;
        std::function<void (bool on)> set;
    };

    juce::Component popUp;
    const Hold holds[] = {
        { "a poll that sees something moving at every tick",
          [this] (bool on)
          {
              section.onPoll = on ? std::function<void()> ([this] { timers.keepFullRate(); }) : nullptr;
          } },
        { "a dialog or menu open (a modal component)",
          [&popUp] (bool on)
          {
              if (on)
                  popUp.enterModalState (false);
              else
                  popUp.exitModalState (0);
          } },
    };

    for (const auto& hold : holds)
    {
        SCOPED_TRACE (hold.what);
        rest();

        hold.set (true);
        timers.tick();
        EXPECT_FALSE (timers.isResting()) << "not at the first tick";
        EXPECT_GE (pollsDuring (3000), 180);
        EXPECT_FALSE (timers.isResting());

        hold.set (false);
        runTicksFor (timers, SectionTimers::restAfterMs + fullRateMs);
        EXPECT_TRUE (timers.isResting()) << "not a second after it ended";
    }
}

TEST_F (SectionTimersClock, AWindowShownAgainPollsAtOnceAndAtFullRate)
{
    rest();
    timers.setShown (false);
    EXPECT_EQ (timers.getTickInterval(), 0);

    const int before = section.polls;
    timers.setShown (true);
    EXPECT_EQ (section.polls, before + 1);
    EXPECT_FALSE (timers.isResting());
    EXPECT_EQ (timers.getTickInterval(), fullRateMs);
}

// A real editor, not on the screen, ticked by hand: whatever a musician would see change
// while it rests brings the full rate back at the next tick.
namespace
{
    class EditorPollsAtRest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            endStartupSplash();
            openEditor();
        }

        SectionTimers& timers() { return editor->sectionTimers; }

        void rest()
        {
            runTicksFor (timers(), 2 * SectionTimers::restAfterMs);
            ASSERT_TRUE (timers().isResting()) << "an editor with nothing changing never rested";
        }
    };

    enum class Kind
    {
        seenByAPoll,      // shows at the next tick, which brings the full rate back
        input,            // brings the full rate back at once, before any tick
        lasting           // keeps the full rate for as long as it lasts
    };

    struct RestingChange
    {
        const char* what;
        Kind kind;
        std::function<void()> make;
        // Puts things back as they were (nullptr when nothing needs it).
        std::function<void()> undo;
    };
}

TEST_F (EditorPollsAtRest, ChangesWhileItRestsBringTheFullRateBack)
{
    const RestingChange changes[] = {
        { "the host automates Spin Down Mode (top bar, curve)", Kind::seenByAPoll,
          [this] { processor->spinDownModeParameter->setValueNotifyingHost (1.0f); },
          nullptr },
        { "the status line changes (info bar)", Kind::seenByAPoll,
          [this] { editor->setStatusMessage ("Something new"); },
          nullptr },
        { "the splash comes back (root interface)", Kind::seenByAPoll,
          [this] { processor->startupSplashPending.exchange (true); },
          [this] { processor->startupSplashPending.exchange (false); } },
        { "the host turns Spin Down on (a run engaged)", Kind::lasting,
          [this] { processor->spinDownParameter->setValueNotifyingHost (1.0f); },
          [this] { processor->spinDownParameter->setValueNotifyingHost (0.0f); } },
        { "the transport plays", Kind::lasting,
          [this] { processor->isPlaying.exchange (true); },
          [this] { processor->isPlaying.exchange (false); } },
        { "the undo key reaches the editor", Kind::input,
          [this]
          {
              auto* screen = findDescendant<RealtimeScreen> (*editor);
              ASSERT_NE (screen, nullptr);
              screen->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), screen);
          },
          nullptr },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        rest();

        change.make();
        if (change.kind == Kind::input)
        {
            EXPECT_FALSE (timers().isResting()) << "still resting right after the input";
        }

        timers().tick();
        EXPECT_FALSE (timers().isResting());
        EXPECT_EQ (timers().getTickInterval(), fullRateMs);

        if (change.kind == Kind::lasting)
        {
            runTicksFor (timers(), 2 * SectionTimers::restAfterMs);
            EXPECT_FALSE (timers().isResting()) << "rested while it lasted";
        }

        if (change.undo != nullptr)
            change.undo();
    }

    rest();
}
