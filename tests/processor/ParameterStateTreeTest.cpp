#include "processor/ParameterStateTree.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree treeFromXml (const char* xmlText)
{
    auto xml = juce::parseXML (juce::String (xmlText));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Stand-alone parameters shaped like the processor's: the readers and writers only touch
// the parameter objects, so no processor is needed.
struct HostParameters
{
    juce::AudioParameterBool spinDown { juce::ParameterID { "Spindown_isSpinningDown", 1 }, "Spin Down", false };
    juce::AudioParameterInt spinDownMode { juce::ParameterID { "Spindown_spindownMode", 1 }, "Spin Down Mode", 1, 2, 1 };
};
} // namespace

TEST (SpindownModeReader, ModesAreLimitedToTheParameterRange)
{
    struct Case { const char* xml; int expectedMode; };
    const Case cases[] = {
        { R"(<SpindownModeTree version="1"/>)", 1 },
        { R"(<SpindownModeTree version="1" spindownMode="0"/>)", 1 },
        { R"(<SpindownModeTree version="1" spindownMode="-7"/>)", 1 },
        { R"(<SpindownModeTree version="1" spindownMode="1"/>)", 1 },
        { R"(<SpindownModeTree version="1" spindownMode="2"/>)", 2 },
        { R"(<SpindownModeTree version="1" spindownMode="3"/>)", 2 },
        { R"(<SpindownModeTree version="1" spindownMode="2147483647"/>)", 2 },
        { R"(<SpindownModeTree version="1" spindownMode="spinup"/>)", 1 },
    };

    for (const auto& c : cases)
    {
        HostParameters p;
        p.spinDownMode = 2 - (c.expectedMode - 1);  // start on the other mode, so a change shows
        EXPECT_TRUE (readSpindownModeTree (treeFromXml (c.xml), &p.spinDownMode)) << c.xml;
        EXPECT_EQ (p.spinDownMode.get(), c.expectedMode) << c.xml;
    }
}

TEST (SpindownModeReader, UnreadableTreesAndMissingParameterChangeNothing)
{
    HostParameters p;
    p.spinDownMode = 2;
    EXPECT_FALSE (readSpindownModeTree (treeFromXml (R"(<SpindownModeTree spindownMode="1"/>)"), &p.spinDownMode));
    EXPECT_FALSE (readSpindownModeTree (treeFromXml (R"(<spindownModeTree version="1" spindownMode="1"/>)"), &p.spinDownMode));
    EXPECT_FALSE (readSpindownModeTree (juce::ValueTree(), &p.spinDownMode));
    EXPECT_EQ (p.spinDownMode.get(), 2);
    EXPECT_FALSE (readSpindownModeTree (treeFromXml (R"(<SpindownModeTree version="1" spindownMode="1"/>)"), nullptr));
}

TEST (SpindownReader, MissingFlagTurnsSpinDownOff)
{
    HostParameters p;
    p.spinDown = true;
    EXPECT_TRUE (readSpindownTree (treeFromXml (R"(<SpindownTree version="1"/>)"), &p.spinDown));
    EXPECT_FALSE (p.spinDown.get());

    EXPECT_TRUE (readSpindownTree (treeFromXml (R"(<SpindownTree version="1" isSpinningDown="1"/>)"), &p.spinDown));
    EXPECT_TRUE (p.spinDown.get());

    EXPECT_FALSE (readSpindownTree (treeFromXml (R"(<SpindownTree isSpinningDown="0"/>)"), &p.spinDown));
    EXPECT_TRUE (p.spinDown.get());
    EXPECT_FALSE (readSpindownTree (treeFromXml (R"(<SpindownTree version="1"/>)"), nullptr));
}

TEST (SpindownReader, NotifiesTheHost)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } recorder;

    HostParameters p;
    p.spinDown.addListener (&recorder);
    readSpindownTree (treeFromXml (R"(<SpindownTree version="1" isSpinningDown="1"/>)"), &p.spinDown);
    p.spinDown.removeListener (&recorder);
    EXPECT_EQ (recorder.changes, 1);
}

TEST (ParameterWriters, WriteTheCurrentValues)
{
    HostParameters p;
    p.spinDown.setValueNotifyingHost (0.5f);
    EXPECT_TRUE (static_cast<bool> (makeSpindownTree (&p.spinDown)["isSpinningDown"]));
    p.spinDown.setValueNotifyingHost (0.49f);
    EXPECT_FALSE (static_cast<bool> (makeSpindownTree (&p.spinDown)["isSpinningDown"]));

    p.spinDownMode = 2;
    EXPECT_EQ (static_cast<int> (makeSpindownModeTree (&p.spinDownMode)["spindownMode"]), 2);

    EXPECT_FALSE (static_cast<bool> (makeSpindownTree (nullptr)["isSpinningDown"]));
    EXPECT_EQ (static_cast<int> (makeSpindownModeTree (nullptr)["spindownMode"]), 0);
}

TEST (ParameterStateTree, RoundTripsThroughXml)
{
    HostParameters saved;
    saved.spinDown = true;
    saved.spinDownMode = 2;
    const auto tree = makeParameterStateTree (&saved.spinDownMode, &saved.spinDown);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "SpindownModeTree");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "SpindownTree");

    auto xml = tree.createXml();
    HostParameters restored;
    readParameterStateTree (treeFromXml (xml->toString().toRawUTF8()), &restored.spinDownMode, &restored.spinDown);
    EXPECT_TRUE (restored.spinDown.get());
    EXPECT_EQ (restored.spinDownMode.get(), 2);
}

TEST (ParameterStateTree, EmptyParameterStateLeavesParametersAlone)
{
    // Factory presets carry an empty "ParameterState".
    HostParameters p;
    p.spinDown = true;
    p.spinDownMode = 2;
    readParameterStateTree (treeFromXml (R"(<ParameterState version="1"/>)"), &p.spinDownMode, &p.spinDown);
    EXPECT_TRUE (p.spinDown.get());
    EXPECT_EQ (p.spinDownMode.get(), 2);
}
