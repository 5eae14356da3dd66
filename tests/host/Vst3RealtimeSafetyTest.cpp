// The built VST3 bundle under RealtimeSanitizer, through its real entry point: every
// IAudioProcessor::process call, which runs JUCE's VST3 wrapper and then our processor, is a
// real-time section. One allocation, lock or blocking system call anywhere in it, ours or
// the wrapper's, aborts this process with the stack, and CTest reports the case as failed.
// The sanitizer's interceptors live in this executable, so they see the plug-in library's
// calls too.
//
// Each case is one change a musician makes while the plug-in plays (Vst3AudioSession lists
// them): the blocks before, during and after it are all checked, every one of them with
// automation points for both parameters.

#include "tests/host/RealtimeContext.h"
#include "tests/host/Vst3AudioSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class RealtimeProcessCalls final : public Vst3AudioSession::BlockObserver
    {
    public:
        void processEntering() noexcept override { __rtsan_realtime_enter(); }
        void processExited() noexcept override { __rtsan_realtime_exit(); }
    };

    // Asks the plug-in for its state, which it builds on the heap, inside a real-time
    // section; the host's side of the call (a stream over memory made beforehand) allocates
    // nothing.
    void saveStateInARealtimeSection()
    {
        Vst3AudioSession::BlockObserver noObserver;
        juce::String error;
        auto session = Vst3AudioSession::start (noObserver, error);

        if (session == nullptr)
            return;

        std::vector<char> memory (1 << 20);
        Steinberg::IPtr<Steinberg::MemoryStream> stream =
            Steinberg::owned (new Steinberg::MemoryStream (memory.data(), (Steinberg::TSize) memory.size()));

        RealtimeContext realtime;
        session->call().component()->getState (stream);
    }

    void expectCleanSession (const Vst3AudioSession& session)
    {
        EXPECT_EQ (session.getFailedCalls(), 0) << "process calls failed";
        EXPECT_EQ (session.getNonFiniteBlocks(), 0) << "blocks came out with samples that are not finite";
        EXPECT_EQ (session.getStalledRaces(), 0) << "work racing the blocks stalled";
    }
}

class Vst3RealtimeSafety : public testing::TestWithParam<SessionEvent>
{
protected:
    RealtimeProcessCalls realtime;
};

TEST_P (Vst3RealtimeSafety, ProcessCallsAroundTheChangeStayRealtimeSafe)
{
    juce::String error;
    auto session = Vst3AudioSession::start (realtime, error);
    ASSERT_NE (session, nullptr) << error;

    playAround (*session, GetParam());
    expectCleanSession (*session);
}

INSTANTIATE_TEST_SUITE_P (Vst3, Vst3RealtimeSafety, testing::ValuesIn (musicianEvents()),
                          [] (const testing::TestParamInfo<SessionEvent>& info) { return std::string (info.param.name); });

TEST (Vst3RealtimeSafetyWholeSession, EveryChangeInTurnStaysRealtimeSafe)
{
    RealtimeProcessCalls realtime;
    juce::String error;
    auto session = Vst3AudioSession::start (realtime, error);
    ASSERT_NE (session, nullptr) << error;

    playWholeSession (*session);
    expectCleanSession (*session);
}

// Every case above relies on the sanitizer catching the plug-in library's own calls, not
// only this program's: a plug-in call that allocates must die here.
TEST (Vst3RealtimeSanitizerCheck, AnAllocationInsideThePluginLibraryAborts)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (saveStateInARealtimeSection(), "Real-time violation");
}
