// Saving and restoring the processor's state as hosts do it: on the message thread, from a
// host thread (parameters at once, the model later on the message thread), with damaged
// blobs, with the processor destroyed while a restore is still queued, and preset loads.
// The test thread is the message thread; "host thread" restores run on a std::thread.

#include "processor/ProcessorTestSupport.h"

#include "processor/ParameterStateTree.h"
#include "processor/StateBlob.h"
#include "processor/StateTree.h"
#include "processor/UndoableStateCommand.h"
#include "support/MessageLoop.h"

#include <climits>
#include <thread>

namespace
{
// Everything a state carries, read back from the processor.
struct ModelState
{
    Model::Curve curve;
    bool fadeOut = true;
    bool dirty = false;
    juce::String name;
    int mode = 1;
    bool spinDown = false;
};

ModelState capture (const PluginProcessor& p)
{
    return { p.curve, p.shouldFadeOut.load(), p.isPresetDirty.load(), p.presetName.get(),
             p.spinDownModeParameter->get(), p.spinDownParameter->get() };
}

void expectState (const PluginProcessor& p, const ModelState& expected, const char* context)
{
    const auto actual = capture (p);
    SCOPED_TRACE (context);
    EXPECT_EQ (actual.curve, expected.curve);
    EXPECT_EQ (actual.fadeOut, expected.fadeOut);
    EXPECT_EQ (actual.dirty, expected.dirty);
    EXPECT_EQ (actual.name, expected.name);
    EXPECT_EQ (actual.mode, expected.mode);
    EXPECT_EQ (actual.spinDown, expected.spinDown);
}

Model::Curve makeCurve (float a, float b, float c, float d, float e, float f, float g, float h)
{
    Model::Curve curve;
    curve.startPointX = a; curve.startPointY = b;
    curve.control1X = c;   curve.control1Y = d;
    curve.control2X = e;   curve.control2Y = f;
    curve.endPointX = g;   curve.endPointY = h;
    return curve;
}

// What the processor holds before each restore: nothing at its default, so "unchanged" and
// "back to the default" tell apart.
const ModelState currentState { makeCurve (5, 6, 30, 40, 70, 60, 90, 95), false, true, "Current", 2, true };

// What a complete restored state asks for; also nothing at its default.
const ModelState incomingState { makeCurve (1, 2, 3, 4, 5, 6, 7, 8), true, false, "Incoming", 1, false };

// The incoming state applied as a preset: its model, the host parameters as they were.
const ModelState incomingPresetOverCurrentState { incomingState.curve, incomingState.fadeOut, incomingState.dirty,
                                                  incomingState.name, currentState.mode, currentState.spinDown };

juce::ValueTree makeStateTree (const ModelState& s)
{
    auto root = makeVersionedTree (StateTreeIds::pluginState);
    auto parameters = makeVersionedTree (StateTreeIds::parameterState);
    parameters.appendChild (makeSpindownModeTreeFromMode (s.mode), nullptr);
    parameters.appendChild (makeSpindownTreeFromFlag (s.spinDown), nullptr);
    root.appendChild (parameters, nullptr);
    root.appendChild (makeInternalStateTree (s.curve, Model::Fadeout (s.fadeOut), Model::PresetState (s.dirty, s.name)),
                      nullptr);
    return root;
}

juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    StateBlob::writeXml (*tree.createXml(), blob);
    return blob;
}

juce::MemoryBlock blobOfText (const char* text)
{
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt ((int) StateBlob::magicXmlNumber);
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
    }
    return blob;
}

void restoreFromHostThread (PluginProcessor& p, const void* data, int size)
{
    std::thread host ([&] { p.setStateInformation (data, size); });
    host.join();
}

void restoreFromHostThread (PluginProcessor& p, const juce::MemoryBlock& blob)
{
    restoreFromHostThread (p, blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock saveFromHostThread (PluginProcessor& p)
{
    juce::MemoryBlock saved;
    std::thread host ([&] { p.getStateInformation (saved); });
    host.join();
    return saved;
}

juce::MemoryBlock saveOnMessageThread (PluginProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return saved;
}

// Runs everything posted to the message thread so far: the queue is first in, first out,
// so once a marker posted now has run, every earlier job has run too.
bool runPostedJobs()
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { done->store (true); });
    return runMessageLoopUntil ([done] { return done->load(); }, 5000);
}

bool hasPendingBlob (PluginProcessor& p)
{
    const juce::ScopedLock sl (p.stateLock);
    return ! p.pendingStateBlob.isEmpty();
}

// What the processor tells its host: the VST3 client turns these calls into edits
// (parameter changes) and a "project modified" mark (non-parameter state changes).
struct HostNotifications final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
        if (details.parameterInfoChanged)
            ++parameterInfoChanges;
    }

    std::atomic<int> parameterChanges { 0 }, stateChanges { 0 }, parameterInfoChanges { 0 };
};

class StateSaveRestore : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        setModel (*processor, currentState);
        processor->addListener (&host);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->removeListener (&host);
    }

    static void setModel (PluginProcessor& p, const ModelState& s)
    {
        p.curve = s.curve;
        p.curveExchange.publish (s.curve);
        p.shouldFadeOut = s.fadeOut;
        p.setPresetState ({ s.dirty, s.name });
        p.spinDownModeParameter->setValueNotifyingHost (s.mode == 2 ? 1.0f : 0.0f);
        p.spinDownParameter->setValueNotifyingHost (s.spinDown ? 1.0f : 0.0f);
        p.refreshSerializedInternalState();
    }

    Model::Curve curveSeenByAudioThread()
    {
        Model::Curve c;
        CurveExchange::assign (c, processor->curveExchange.read());
        return c;
    }

    HostNotifications host;
};
} // namespace

//==============================================================================
TEST_F (StateSaveRestore, SaveWritesTheWholeTreeInTheLibrarysBlobForm)
{
    const auto saved = saveOnMessageThread (*processor);

    // Byte for byte what juce::AudioProcessor::copyXmlToBinary writes, so hosts and older
    // projects see the format they know.
    juce::MemoryBlock expected;
    juce::AudioProcessor::copyXmlToBinary (*processor->buildPluginStateTree().createXml(), expected);
    EXPECT_EQ (saved, expected);

    const auto tree = StateBlob::readTree (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (tree.isEquivalentTo (makeStateTree (currentState))) << tree.toXmlString();
}

TEST_F (StateSaveRestore, RoundTripIntoANewProcessorRestoresEverything)
{
    const auto saved = saveOnMessageThread (*processor);

    PluginProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    expectState (second, currentState, "restored");
    EXPECT_EQ (saveOnMessageThread (second), saved);
}

// The largest state the reader accepts: a preset name of two-byte characters that fills the
// text limit. Written back, each of them takes six bytes ("&#228;"), so the name is cut when
// it is read; every save then hands the host a blob that reads back, and that blob restores
// the same model again.
TEST_F (StateSaveRestore, TheLargestAcceptedStateRoundTrips)
{
    const juce::String placeholder ("NAME");
    auto incoming = incomingState;
    incoming.name = placeholder;
    const auto frame = makeStateTree (incoming).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    const auto frameBytes = (size_t) frame.getNumBytesAsUTF8() - (size_t) placeholder.length();
    const auto nameBytes = (size_t) StateBlob::maxXmlTextBytes - frameBytes;

    std::string name (nameBytes % 2, 'x');
    for (size_t i = 0; i < nameBytes / 2; ++i)
        name += "\xc3\xa4"; // a-umlaut
    const auto text = frame.replace (placeholder, juce::String::fromUTF8 (name.data(), (int) name.size()));
    const auto longest = blobOfText (text.toRawUTF8());
    ASSERT_EQ (text.getNumBytesAsUTF8(), (size_t) StateBlob::maxXmlTextBytes);
    ASSERT_NE (StateBlob::readXml (longest.getData(), (int) longest.getSize()), nullptr) << "the reader accepts it";

    processor->setStateInformation (longest.getData(), (int) longest.getSize());
    const auto restoredName = processor->presetName.get();
    EXPECT_LE ((int) restoredName.getNumBytesAsUTF8(), Model::PresetState::maxNameBytes);
    EXPECT_GE ((int) restoredName.getNumBytesAsUTF8(), Model::PresetState::maxNameBytes - 1);
    EXPECT_TRUE (juce::String::fromUTF8 (name.data(), (int) name.size()).startsWith (restoredName));

    auto expected = incomingState;
    expected.name = restoredName;

    for (const auto& saved : { saveOnMessageThread (*processor), saveFromHostThread (*processor) })
    {
        ASSERT_NE (StateBlob::readXml (saved.getData(), (int) saved.getSize()), nullptr) << "our own reader takes it back";

        PluginProcessor second;
        second.setStateInformation (saved.getData(), (int) saved.getSize());
        expectState (second, expected, "restored from the saved state");
        EXPECT_EQ (saveOnMessageThread (second), saveOnMessageThread (*processor));
    }
}

TEST_F (StateSaveRestore, ASaveThatCannotBeBuiltHandsBackTheLastGoodState)
{
    const auto good = saveOnMessageThread (*processor);

    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->serializedInternalState = "not a state";
    }

    EXPECT_EQ (saveFromHostThread (*processor), good) << "never an empty state";
}

TEST_F (StateSaveRestore, RestoreOnTheMessageThreadAppliesAtOnceAndDoesNotMarkTheProjectModified)
{
    const auto blob = blobOf (makeStateTree (incomingState));
    const int counterBefore = processor->stateCounter.load();
    host.parameterChanges = 0;

    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    expectState (*processor, incomingState, "after restore");
    EXPECT_EQ (curveSeenByAudioThread(), incomingState.curve);
    EXPECT_EQ (processor->stateCounter.load(), counterBefore + 1) << "the editor learns of the restore by polling";
    EXPECT_EQ (host.stateChanges.load(), 0) << "the host made this change itself";
    EXPECT_EQ (host.parameterInfoChanges.load(), 0);
    EXPECT_FALSE (hasPendingBlob (*processor));

    // The cached model text follows the restore, so a save from a host thread sees it too.
    const auto fromHostThread = saveFromHostThread (*processor);
    EXPECT_TRUE (StateBlob::readTree (fromHostThread.getData(), (int) fromHostThread.getSize())
                     .isEquivalentTo (makeStateTree (incomingState)));
}

TEST_F (StateSaveRestore, RestoreFromAHostThreadSetsParametersAtOnceAndTheModelOnTheMessageThread)
{
    const auto blob = blobOf (makeStateTree (incomingState));
    const int counterBefore = processor->stateCounter.load();

    restoreFromHostThread (*processor, blob);

    EXPECT_EQ (processor->spinDownModeParameter->get(), incomingState.mode);
    EXPECT_EQ (processor->spinDownParameter->get(), incomingState.spinDown);
    EXPECT_EQ (processor->curve, currentState.curve) << "the model is only written on the message thread";
    EXPECT_EQ (processor->presetName.get(), currentState.name);

    // Until the job has run, saves hand the restored bytes back unchanged.
    EXPECT_EQ (saveFromHostThread (*processor), blob);
    EXPECT_EQ (saveOnMessageThread (*processor), blob);

    host.parameterChanges = 0;
    ASSERT_TRUE (runPostedJobs());

    expectState (*processor, incomingState, "after the job");
    EXPECT_EQ (curveSeenByAudioThread(), incomingState.curve);
    EXPECT_FALSE (hasPendingBlob (*processor));
    EXPECT_EQ (processor->stateCounter.load(), counterBefore + 1);
    EXPECT_EQ (host.parameterChanges.load(), 0) << "the job must not send the parameters to the host again";
    EXPECT_EQ (host.stateChanges.load(), 0);

    const auto afterJob = saveFromHostThread (*processor);
    EXPECT_TRUE (StateBlob::readTree (afterJob.getData(), (int) afterJob.getSize())
                     .isEquivalentTo (makeStateTree (incomingState)));
}

TEST_F (StateSaveRestore, ParametersSetAfterAHostThreadRestoreSurviveTheDeferredJob)
{
    restoreFromHostThread (*processor, blobOf (makeStateTree (incomingState)));
    ASSERT_EQ (processor->spinDownModeParameter->get(), 1);

    // The host (or the user through automation) moves both parameters before the job runs.
    processor->spinDownModeParameter->setValueNotifyingHost (1.0f);
    processor->spinDownParameter->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (runPostedJobs());

    EXPECT_EQ (processor->spinDownModeParameter->get(), 2);
    EXPECT_TRUE (processor->spinDownParameter->get());
    EXPECT_EQ (processor->curve, incomingState.curve) << "the model part is still applied";
}

TEST_F (StateSaveRestore, SeveralHostThreadRestoresApplyOnlyTheNewestOnce)
{
    auto second = incomingState;
    second.curve = makeCurve (0, 0, 10, 10, 20, 20, 50, 50);
    second.name = "Second";
    const int counterBefore = processor->stateCounter.load();

    restoreFromHostThread (*processor, blobOf (makeStateTree (incomingState)));
    const auto newest = blobOf (makeStateTree (second));
    restoreFromHostThread (*processor, newest);
    EXPECT_EQ (saveFromHostThread (*processor), newest);

    ASSERT_TRUE (runPostedJobs());
    expectState (*processor, second, "after both jobs");
    EXPECT_EQ (processor->stateCounter.load(), counterBefore + 1) << "the second job finds nothing pending";
}

TEST_F (StateSaveRestore, MessageThreadRestoreDiscardsAnEarlierPendingOne)
{
    restoreFromHostThread (*processor, blobOf (makeStateTree (incomingState)));
    const auto onMessageThread = blobOf (makeStateTree (currentState));
    processor->setStateInformation (onMessageThread.getData(), (int) onMessageThread.getSize());
    const int counterAfter = processor->stateCounter.load();

    ASSERT_TRUE (runPostedJobs());
    expectState (*processor, currentState, "the queued job found nothing");
    EXPECT_EQ (processor->stateCounter.load(), counterAfter);
}

TEST_F (StateSaveRestore, LateJobAfterTheProcessorIsDestroyedDoesNothing)
{
    const auto blob = blobOf (makeStateTree (incomingState));
    restoreFromHostThread (*processor, blob);
    restoreFromHostThread (*processor, blob);

    // The jobs hold the link; the test keeps one more copy to see them run and let go.
    const std::weak_ptr<PluginProcessor::DeferredRestoreLink> link = processor->restoreLink;
    ASSERT_GE (link.use_count(), 2);

    processor->removeListener (&host);
    processor.reset();
    ASSERT_TRUE (runPostedJobs());

    EXPECT_TRUE (link.expired()) << "the jobs ran and released the link";
}

TEST_F (StateSaveRestore, RefreshFromAnotherThreadIsPostedToTheMessageThread)
{
    // A model change that was not yet refreshed, as in the middle of a curve drag.
    processor->curve = incomingState.curve;

    std::thread other ([this] { processor->refreshSerializedInternalState(); });
    other.join();
    EXPECT_FALSE (processor->serializedInternalState.contains ("startPointY=\"2.0\""));

    ASSERT_TRUE (runPostedJobs());
    EXPECT_TRUE (processor->serializedInternalState.contains ("startPointY=\"2.0\"")) << processor->serializedInternalState;
}

TEST_F (StateSaveRestore, HostThreadSaveTakesLiveParametersAndTheModelOfTheLastRefresh)
{
    // A curve drag changes the live curve at every step but refreshes only at its end.
    processor->curve = incomingState.curve;
    processor->spinDownModeParameter->setValueNotifyingHost (0.0f);

    const auto saved = saveFromHostThread (*processor);
    const auto tree = StateBlob::readTree (saved.getData(), (int) saved.getSize());

    Model::Curve savedCurve;
    readCurveTree (tree.getChildWithName (StateTreeIds::internalState).getChildWithName (StateTreeIds::curveTree), savedCurve);
    EXPECT_EQ (savedCurve, currentState.curve);
    EXPECT_EQ (readSpindownModeTreeMode (tree.getChildWithName (StateTreeIds::parameterState)
                                             .getChildWithName (StateTreeIds::spindownModeTree)), 1);
}

TEST_F (StateSaveRestore, PresetLoadKeepsTheHostParametersAndMarksTheProjectModified)
{
    const auto preset = makeStateTree (incomingState);
    const auto presetBefore = preset.createCopy();
    const int counterBefore = processor->stateCounter.load();
    host.parameterChanges = 0;

    processor->applyPresetState (preset);

    expectState (*processor, incomingPresetOverCurrentState, "after the preset");
    EXPECT_TRUE (preset.isEquivalentTo (presetBefore)) << "the caller's tree is not changed";
    EXPECT_EQ (host.parameterChanges.load(), 0);
    EXPECT_EQ (host.stateChanges.load(), 1) << "a preset load is a change the host must save";
    EXPECT_EQ (host.parameterInfoChanges.load(), 1);
    EXPECT_EQ (processor->stateCounter.load(), counterBefore + 1);
}

TEST_F (StateSaveRestore, PresetWithDuplicatedParameterTreesKeepsTheHostParameters)
{
    // A hand-edited preset holding its parameter trees twice: neither copy moves "Spin Down"
    // or "Spin Down Mode".
    auto preset = makeStateTree (incomingState);
    auto parameters = preset.getChildWithName (StateTreeIds::parameterState);
    parameters.appendChild (makeSpindownModeTreeFromMode (incomingState.mode), nullptr);
    parameters.appendChild (makeSpindownTreeFromFlag (incomingState.spinDown), nullptr);
    host.parameterChanges = 0;

    processor->applyPresetState (preset);

    expectState (*processor, incomingPresetOverCurrentState, "after the preset");
    EXPECT_EQ (host.parameterChanges.load(), 0);
}

TEST_F (StateSaveRestore, PresetWithoutOneOfTheTwoPartsIsNotApplied)
{
    for (const auto* part : { &StateTreeIds::parameterState, &StateTreeIds::internalState })
    {
        auto preset = makeStateTree (incomingState);
        preset.removeChild (preset.getChildWithName (*part), nullptr);
        processor->applyPresetState (preset);
        expectState (*processor, currentState, part->toString().toRawUTF8());
    }

    EXPECT_EQ (host.stateChanges.load(), 0);
}

TEST_F (StateSaveRestore, UndoAfterAHostRestoreWritesTheValuesCapturedBeforeIt)
{
    juce::UndoManager undoManager { 30000, 30 };
    processor->setPresetState ({ false, "Before" });
    processor->shouldFadeOut = true;
    undoManager.beginNewTransaction ("Fadeout Change");
    undoManager.perform (UndoableStateCommand::makeFadeoutAction (*processor, Model::Fadeout (false)).release());

    const auto blob = blobOf (makeStateTree (incomingState));
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (processor->presetName.get(), "Incoming");

    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (processor->shouldFadeOut.load());
    EXPECT_FALSE (processor->isPresetDirty.load());
    EXPECT_EQ (processor->presetName.get(), "Before");

    ASSERT_TRUE (undoManager.redo());
    EXPECT_FALSE (processor->shouldFadeOut.load());
    EXPECT_TRUE (processor->isPresetDirty.load());
    EXPECT_EQ (processor->presetName.get(), "Before");
}

//==============================================================================
// Damaged blobs: whatever the bytes, on either thread, nothing changes and nothing stays
// pending.
namespace
{
enum class RestoreThread { message, host };

struct RejectedBlobCase
{
    const char* name;
    std::function<juce::MemoryBlock()> bytes;
    int sizeAdjustment = 0;        // added to the real size (or the size itself when useSize)
    bool useSize = false;
    int size = 0;
    bool nullData = false;
};

void PrintTo (const RejectedBlobCase& c, std::ostream* os) { *os << c.name; }

juce::MemoryBlock validBlob() { return blobOf (makeStateTree (incomingState)); }

juce::MemoryBlock withHeader (juce::uint32 magic, juce::uint32 length, int textBytes)
{
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        for (int i = 0; i < textBytes; ++i)
            out.writeByte ('<');
    }
    return blob;
}

juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock blob ((size_t) size);
    random.fillBitsRandomly (blob.getData(), blob.getSize());
    return blob;
}

const RejectedBlobCase rejectedBlobCases[] = {
    { "Empty", [] { return validBlob(); }, 0, true, 0 },
    { "NullData", [] { return validBlob(); }, 0, false, 0, true },
    { "NegativeSize", [] { return validBlob(); }, 0, true, -1 },
    { "MostNegativeSize", [] { return validBlob(); }, 0, true, INT_MIN },
    { "HeaderOnly", [] { return withHeader (StateBlob::magicXmlNumber, 0, 0); } },
    { "TruncatedToHalf", [] { auto b = validBlob(); b.setSize (b.getSize() / 2); return b; } },
    { "TruncatedByOneByteOfText", [] { return validBlob(); }, -2 },
    { "WrongMagicNumber", [] { auto b = validBlob(); static_cast<char*> (b.getData())[0] ^= 1; return b; } },
    { "AbsurdTextLength", [] { return withHeader (StateBlob::magicXmlNumber, 0xffffffffu, 64); } },
    { "TextLengthBeyondTheLimit", [] { return withHeader (StateBlob::magicXmlNumber, StateBlob::maxXmlTextBytes + 1, 64); } },
    { "RandomBytes", [] { return randomBytes (4096, 1234); } },
    { "RandomBytesBehindAValidHeader", [] { auto b = withHeader (StateBlob::magicXmlNumber, 500, 0); b.append (randomBytes (500, 99).getData(), 500); return b; } },
    { "TextThatIsNotXml", [] { return blobOfText ("spin down, please"); } },
    { "XmlThatIsNoState", [] { return blobOfText ("<foo bar=\"1\"/>"); } },
    { "RootWithoutChildren", [] { return blobOfText ("<PLUGINSTATE version=\"1\"/>"); } },
    { "UnclosedElement", [] { return blobOfText ("<PLUGINSTATE version=\"1\"><ParameterState version=\"1\">"); } },
};
} // namespace

class RejectedBlobs : public StateSaveRestore,
                      public testing::WithParamInterface<std::tuple<RejectedBlobCase, RestoreThread>> {};

TEST_P (RejectedBlobs, ChangeNothingAndLeaveNothingPending)
{
    const auto& [c, thread] = GetParam();
    const auto blob = c.bytes();
    const void* data = c.nullData ? nullptr : blob.getData();
    const int size = c.useSize ? c.size : (int) blob.getSize() + c.sizeAdjustment;
    const auto savedBefore = saveOnMessageThread (*processor);
    const int counterBefore = processor->stateCounter.load();
    host.parameterChanges = 0;

    if (thread == RestoreThread::message)
        processor->setStateInformation (data, size);
    else
        restoreFromHostThread (*processor, data, size);

    // A save right away must give the state the plug-in really has, not the rejected bytes.
    EXPECT_EQ (saveFromHostThread (*processor), savedBefore);
    ASSERT_TRUE (runPostedJobs());

    expectState (*processor, currentState, c.name);
    EXPECT_EQ (processor->stateCounter.load(), counterBefore);
    EXPECT_EQ (host.parameterChanges.load(), 0);
    EXPECT_FALSE (hasPendingBlob (*processor));
    EXPECT_EQ (saveOnMessageThread (*processor), savedBefore);
}

INSTANTIATE_TEST_SUITE_P (StateSaveRestore, RejectedBlobs,
    testing::Combine (testing::ValuesIn (rejectedBlobCases), testing::Values (RestoreThread::message, RestoreThread::host)),
    [] (const auto& info)
    {
        return std::string (std::get<0> (info.param).name)
             + (std::get<1> (info.param) == RestoreThread::message ? "_OnMessageThread" : "_FromHostThread");
    });

TEST_F (StateSaveRestore, SizeBeyondTheBlobKeepsOnlyTheBlobsOwnBytes)
{
    // A client trailer that is read wrongly can leave the size far beyond the data. Only the
    // bytes the blob declares are read and kept (AddressSanitizer builds check the reads).
    const auto blob = validBlob();
    restoreFromHostThread (*processor, blob.getData(), INT_MAX);

    {
        const juce::ScopedLock sl (processor->stateLock);
        EXPECT_EQ (processor->pendingStateBlob, blob);
    }

    ASSERT_TRUE (runPostedJobs());
    expectState (*processor, incomingState, "applied");
}

//==============================================================================
// Trees that read as XML but are odd: a present sub-tree replaces its part of the model
// (its missing or unreadable values at their defaults), an absent one leaves it alone.
namespace
{
struct TreeCase
{
    const char* name;
    std::function<void (juce::ValueTree&)> change;   // applied to the incoming state's tree
    std::function<void (ModelState&)> expect;        // applied to the expected state
    // From a host thread the parameters are set before anything else is looked at; only
    // where that differs does the case say what a host thread sees.
    std::function<void (ModelState&)> expectFromHostThread = nullptr;
};

void PrintTo (const TreeCase& c, std::ostream* os) { *os << c.name; }

juce::ValueTree child (juce::ValueTree& root, const juce::Identifier& part, const juce::Identifier& leaf)
{
    return root.getChildWithName (part).getChildWithName (leaf);
}

juce::ValueTree curveOf (juce::ValueTree& root) { return child (root, StateTreeIds::internalState, StateTreeIds::curveTree); }

void keepCurrentModel (ModelState& s)
{
    s.curve = currentState.curve;
    s.fadeOut = currentState.fadeOut;
    s.dirty = currentState.dirty;
    s.name = currentState.name;
}

void keepCurrentParameters (ModelState& s)
{
    s.mode = currentState.mode;
    s.spinDown = currentState.spinDown;
}

const TreeCase treeCases[] = {
    { "Complete", [] (auto&) {}, [] (auto&) {} },
    { "RootOfAnotherType", [] (auto& t) { auto other = juce::ValueTree ("SomethingElse"); other.copyPropertiesAndChildrenFrom (t, nullptr); t = other; },
      [] (auto&) {} },
    { "RootWithoutVersion", [] (auto& t) { t.removeProperty (StateTreeIds::version, nullptr); }, [] (auto&) {} },
    { "ChildrenInReverseOrder", [] (auto& t) { t.moveChild (1, 0, nullptr); }, [] (auto&) {} },
    { "UnknownTreesAndProperties",
      [] (auto& t)
      {
          t.setProperty ("pluginVersion", "9.9.9", nullptr);
          t.appendChild (juce::ValueTree ("FutureState").setProperty ("x", 1, nullptr), nullptr);
          t.getChildWithName (StateTreeIds::internalState).appendChild (juce::ValueTree ("Wobble"), nullptr);
          curveOf (t).setProperty ("tension", 0.5, nullptr);
      },
      [] (auto&) {} },
    { "DuplicateSubTreesFirstCounts",
      [] (auto& t) { t.getChildWithName (StateTreeIds::internalState).appendChild (makeFadeoutTree (Model::Fadeout (false)), nullptr); },
      [] (auto&) {} },
    { "ParameterStateOnly", [] (auto& t) { t.removeChild (t.getChildWithName (StateTreeIds::internalState), nullptr); },
      [] (auto& s) { s = currentState; },
      [] (auto& s) { keepCurrentModel (s); } },
    { "InternalStateOnly", [] (auto& t) { t.removeChild (t.getChildWithName (StateTreeIds::parameterState), nullptr); },
      [] (auto& s) { s = currentState; } },
    { "EmptyParameterState", [] (auto& t) { t.getChildWithName (StateTreeIds::parameterState).removeAllChildren (nullptr); },
      [] (auto& s) { keepCurrentParameters (s); } },
    { "EmptyInternalState", [] (auto& t) { t.getChildWithName (StateTreeIds::internalState).removeAllChildren (nullptr); },
      [] (auto& s) { keepCurrentModel (s); } },
    { "CurveWithoutVersion", [] (auto& t) { curveOf (t).removeProperty (StateTreeIds::version, nullptr); },
      [] (auto& s) { s.curve = Model::Curve(); } },
    { "CurveOfTheWrongLetterCase",
      [] (auto& t) { auto c = curveOf (t); auto renamed = juce::ValueTree ("curvetree"); renamed.copyPropertiesFrom (c, nullptr);
                     auto internal = t.getChildWithName (StateTreeIds::internalState); internal.removeChild (c, nullptr); internal.appendChild (renamed, nullptr); },
      [] (auto& s) { s.curve = currentState.curve; } },
    { "CurveWithoutControl1Y", [] (auto& t) { curveOf (t).removeProperty (StateTreeIds::control1Y, nullptr); },
      [] (auto& s) { s.curve = makeCurve (1, 2, 3, 20, 66, 80, 100, 100); } },
    { "NotFiniteCoordinates",
      [] (auto& t) { auto c = curveOf (t); c.setProperty (StateTreeIds::control2X, "nan", nullptr); c.setProperty (StateTreeIds::control2Y, "inf", nullptr);
                     c.setProperty (StateTreeIds::endPointX, "1e40", nullptr); c.setProperty (StateTreeIds::startPointY, "-inf", nullptr); },
      [] (auto& s) { s.curve = makeCurve (1, 0, 3, 4, 66, 80, 100, 8); } },
    { "CoordinateThatIsNotANumber", [] (auto& t) { curveOf (t).setProperty (StateTreeIds::control1X, "fast", nullptr); },
      [] (auto& s) { s.curve.control1X = 0.0f; } },
    { "CoordinatesOutOfRangeAreKeptAsGiven",
      [] (auto& t) { auto c = curveOf (t); c.setProperty (StateTreeIds::startPointX, -50.0, nullptr); c.setProperty (StateTreeIds::endPointY, 250.0, nullptr); },
      [] (auto& s) { s.curve.startPointX = -50.0f; s.curve.endPointY = 250.0f; } },
    { "ModeAboveTheRange", [] (auto& t) { child (t, StateTreeIds::parameterState, StateTreeIds::spindownModeTree).setProperty (StateTreeIds::spindownMode, 7, nullptr); },
      [] (auto& s) { s.mode = 2; } },
    { "ModeBelowTheRange", [] (auto& t) { child (t, StateTreeIds::parameterState, StateTreeIds::spindownModeTree).setProperty (StateTreeIds::spindownMode, -3, nullptr); },
      [] (auto& s) { s.mode = 1; } },
    { "ModeThatIsNotANumber", [] (auto& t) { child (t, StateTreeIds::parameterState, StateTreeIds::spindownModeTree).setProperty (StateTreeIds::spindownMode, "two", nullptr); },
      [] (auto& s) { s.mode = 1; } },
    { "SpindownWithoutItsFlagTurnsItOff",
      [] (auto& t) { child (t, StateTreeIds::parameterState, StateTreeIds::spindownTree).removeProperty (StateTreeIds::isSpinningDown, nullptr);
                     child (t, StateTreeIds::parameterState, StateTreeIds::spindownTree).setProperty ("unused", 1, nullptr); },
      [] (auto& s) { s.spinDown = false; } },
    { "SpindownTreeWithoutVersionIsIgnored",
      [] (auto& t) { child (t, StateTreeIds::parameterState, StateTreeIds::spindownTree).removeProperty (StateTreeIds::version, nullptr); },
      [] (auto& s) { s.spinDown = currentState.spinDown; } },
    { "FadeoutWithoutItsFlag", [] (auto& t) { child (t, StateTreeIds::internalState, StateTreeIds::fadeoutTree).removeProperty (StateTreeIds::shouldFadeOut, nullptr); },
      [] (auto& s) { s.fadeOut = true; } },
    { "PresetNameWithoutDirtyFlag",
      [] (auto& t) { child (t, StateTreeIds::internalState, StateTreeIds::presetTree).removeProperty (StateTreeIds::isPresetDirty, nullptr); },
      [] (auto& s) { s.dirty = false; s.name = Model::PresetState::defaultPresetName; } },
    { "PresetWithoutName",
      [] (auto& t) { auto p = child (t, StateTreeIds::internalState, StateTreeIds::presetTree); p.removeProperty (StateTreeIds::presetName, nullptr);
                     p.setProperty (StateTreeIds::isPresetDirty, true, nullptr); },
      [] (auto& s) { s.dirty = true; s.name = Model::PresetState::defaultPresetName; } },
};
} // namespace

class OddStateTrees : public StateSaveRestore,
                      public testing::WithParamInterface<std::tuple<TreeCase, RestoreThread>> {};

TEST_P (OddStateTrees, ApplyWhatIsPresentWithDefaultsForWhatIsMissing)
{
    const auto& [c, thread] = GetParam();
    auto tree = makeStateTree (incomingState);
    c.change (tree);
    const auto blob = blobOf (tree);

    auto expected = incomingState;
    if (thread == RestoreThread::host && c.expectFromHostThread != nullptr)
        c.expectFromHostThread (expected);
    else
        c.expect (expected);

    if (thread == RestoreThread::message)
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    else
        restoreFromHostThread (*processor, blob);

    ASSERT_TRUE (runPostedJobs());
    expectState (*processor, expected, c.name);
    EXPECT_EQ (curveSeenByAudioThread(), expected.curve);
    EXPECT_FALSE (hasPendingBlob (*processor));
}

INSTANTIATE_TEST_SUITE_P (StateSaveRestore, OddStateTrees,
    testing::Combine (testing::ValuesIn (treeCases), testing::Values (RestoreThread::message, RestoreThread::host)),
    [] (const auto& info)
    {
        return std::string (std::get<0> (info.param).name)
             + (std::get<1> (info.param) == RestoreThread::message ? "_OnMessageThread" : "_FromHostThread");
    });
