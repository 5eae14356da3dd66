#include "processor/StateTree.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

namespace
{
// Trees reach the readers from XML text (host blobs, preset files), so every property is
// text there; parsing real XML keeps the tests on that path.
juce::ValueTree treeFromXml (const char* xmlText)
{
    auto xml = juce::parseXML (juce::String::fromUTF8 (xmlText));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    auto xml = tree.createXml();
    return treeFromXml (xml->toString().toRawUTF8());
}

juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}

Model::Curve sampleCurve()
{
    Model::Curve c;
    c.startPointX = 0.1f;
    c.startPointY = 1.0f / 3.0f;
    c.control1X = 12.345678f;
    c.control1Y = 99.99999f;
    c.control2X = 1.0e-30f;                         // tiny, still normal
    c.control2Y = std::numeric_limits<float>::denorm_min();
    c.endPointX = 100.0f;
    c.endPointY = 57.0f;
    return c;
}

void expectCurveEq (const Model::Curve& a, const Model::Curve& b)
{
    EXPECT_EQ (a.startPointX, b.startPointX);
    EXPECT_EQ (a.startPointY, b.startPointY);
    EXPECT_EQ (a.control1X, b.control1X);
    EXPECT_EQ (a.control1Y, b.control1Y);
    EXPECT_EQ (a.control2X, b.control2X);
    EXPECT_EQ (a.control2Y, b.control2Y);
    EXPECT_EQ (a.endPointX, b.endPointX);
    EXPECT_EQ (a.endPointY, b.endPointY);
}

// A curve that differs from the default in every field, so "left alone" is visible.
Model::Curve markerCurve()
{
    Model::Curve c;
    c.startPointX = -1.0f; c.startPointY = -2.0f;
    c.control1X = -3.0f;   c.control1Y = -4.0f;
    c.control2X = -5.0f;   c.control2Y = -6.0f;
    c.endPointX = -7.0f;   c.endPointY = -8.0f;
    return c;
}
} // namespace

TEST (ModelRecords, DefaultsMatchTheFactoryState)
{
    expectCurveEq (Model::Curve(), Model::Curve { 0, 0, 33, 20, 66, 80, 100, 100 });
    EXPECT_TRUE (Model::Fadeout().shouldFadeOut.load());
    Model::PresetState preset;
    EXPECT_FALSE (preset.isPresetDirty.load());
    EXPECT_EQ (preset.presetName, "Unnamed Preset");
}

TEST (ModelRecords, CopiesCarryFlagAndName)
{
    Model::PresetState a (true, "Tape Stop");
    Model::PresetState b (a);
    Model::PresetState c;
    c = a;
    EXPECT_TRUE (b.isPresetDirty.load());
    EXPECT_EQ (b.presetName, "Tape Stop");
    EXPECT_TRUE (c.isPresetDirty.load());
    EXPECT_EQ (c.presetName, "Tape Stop");

    Model::Fadeout off (false);
    Model::Fadeout copy (off);
    EXPECT_FALSE (copy.shouldFadeOut.load());
}

//==============================================================================
TEST (StateTreeRoundTrip, CurveSurvivesXmlBitForBit)
{
    const auto original = sampleCurve();
    auto restored = markerCurve();
    EXPECT_TRUE (readCurveTree (throughXml (makeCurveTree (original)), restored));
    expectCurveEq (restored, original);
}

TEST (StateTreeRoundTrip, ExtremeFiniteFloatsSurviveXml)
{
    Model::Curve extreme;
    extreme.startPointX = FLT_MAX;
    extreme.startPointY = -FLT_MAX;
    extreme.endPointX = FLT_MIN;
    auto restored = markerCurve();
    EXPECT_TRUE (readCurveTree (throughXml (makeCurveTree (extreme)), restored));
    expectCurveEq (restored, extreme);
}

TEST (StateTreeRoundTrip, FadeoutBothWays)
{
    for (bool value : { false, true })
    {
        Model::Fadeout restored (! value);
        EXPECT_TRUE (readFadeoutTree (throughXml (makeFadeoutTree (Model::Fadeout (value))), restored));
        EXPECT_EQ (restored.shouldFadeOut.load(), value);
    }
}

TEST (StateTreeRoundTrip, PresetNamesWithMarkupAndUnicode)
{
    const juce::String names[] = { "", "Default Preset", juce::String::fromUTF8 ("Bänd \"<&>\" 'ß' 日本"),
                                   "  spaces  ", "line\nbreak" };

    for (const auto& name : names)
    {
        Model::PresetState restored (false, "previous");
        EXPECT_TRUE (readPresetTree (throughXml (makePresetTree (Model::PresetState (true, name))), restored));
        EXPECT_TRUE (restored.isPresetDirty.load());
        EXPECT_EQ (restored.presetName, name) << name;
    }
}

TEST (StateTreeRoundTrip, InternalStateCarriesAllThreeParts)
{
    const auto tree = throughXml (makeInternalStateTree (sampleCurve(), Model::Fadeout (false),
                                                         Model::PresetState (true, "Slow")));
    const auto parts = readInternalStateTree (tree);
    ASSERT_TRUE (parts.curve.has_value());
    ASSERT_TRUE (parts.fadeout.has_value());
    ASSERT_TRUE (parts.presetState.has_value());
    expectCurveEq (*parts.curve, sampleCurve());
    EXPECT_FALSE (parts.fadeout->shouldFadeOut.load());
    EXPECT_TRUE (parts.presetState->isPresetDirty.load());
    EXPECT_EQ (parts.presetState->presetName, "Slow");
}

TEST (StateTreeWriters, VersionComesFirstThenPropertiesInOrder)
{
    EXPECT_EQ (propertyNames (makePresetTree ({})), juce::StringArray ({ "version", "isPresetDirty", "presetName" }));
    EXPECT_EQ (propertyNames (makeCurveTree ({})),
               juce::StringArray ({ "version", "startPointX", "startPointY", "control1X", "control1Y",
                                    "control2X", "control2Y", "endPointX", "endPointY" }));
    EXPECT_EQ (propertyNames (makeFadeoutTree ({})), juce::StringArray ({ "version", "shouldFadeOut" }));
    EXPECT_EQ (propertyNames (makeSpindownTreeFromFlag (true)), juce::StringArray ({ "version", "isSpinningDown" }));
    EXPECT_EQ (propertyNames (makeSpindownModeTreeFromMode (2)), juce::StringArray ({ "version", "spindownMode" }));
    EXPECT_EQ (static_cast<int> (makeCurveTree ({})["version"]), 1);

    const auto internalState = makeInternalStateTree ({}, {}, {});
    ASSERT_EQ (internalState.getNumChildren(), 3);
    EXPECT_EQ (internalState.getChild (0).getType().toString(), "CurveTree");
    EXPECT_EQ (internalState.getChild (1).getType().toString(), "FadeoutTree");
    EXPECT_EQ (internalState.getChild (2).getType().toString(), "PresetTree");
}

//==============================================================================
// Malformed curve trees: each case starts from markerCurve() and says what the reader
// must return and which fields it may change.
struct CurveCase
{
    const char* name;
    const char* xml;
    bool expectedResult;
    Model::Curve expected;
};

class CurveReaderTable : public ::testing::TestWithParam<CurveCase> {};

TEST_P (CurveReaderTable, ReadsOnlyWhatIsThere)
{
    const auto& c = GetParam();
    auto curve = markerCurve();
    EXPECT_EQ (readCurveTree (treeFromXml (c.xml), curve), c.expectedResult);
    expectCurveEq (curve, c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    MalformedCurves, CurveReaderTable,
    ::testing::Values (
        CurveCase { "MissingControl1YEndsReading",
                    R"(<CurveTree version="1" startPointX="1" startPointY="2" control1X="3" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    false, { 1, 2, 3, -4, -5, -6, -7, -8 } },
        CurveCase { "FloatOverflowKeepsFieldButReadsOn",
                    R"(<CurveTree version="1" startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="1e40" control2Y="6" endPointX="7" endPointY="8"/>)",
                    true, { 1, 2, 3, 4, -5, 6, 7, 8 } },
        CurveCase { "NaNAndInfinityRejected",
                    R"(<CurveTree version="1" startPointX="nan" startPointY="inf" control1X="-inf" control1Y="NaN" control2X="1e400" control2Y="-1e39" endPointX="7" endPointY="8"/>)",
                    true, { -1, -2, -3, -4, -5, -6, 7, 8 } },
        CurveCase { "TextThatIsNotANumberReadsAsZero",
                    R"(<CurveTree version="1" startPointX="abc" startPointY="" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    true, { 0, 0, 3, 4, 5, 6, 7, 8 } },
        CurveCase { "OutOfRangeValuesAreKeptAsGiven",
                    R"(<CurveTree version="1" startPointX="-50" startPointY="250" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="1e30" endPointY="8"/>)",
                    true, { -50, 250, 3, 4, 5, 6, 1e30f, 8 } },
        CurveCase { "MissingVersionIgnoresTree",
                    R"(<CurveTree startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    false, markerCurve() },
        CurveCase { "TypeDiffersOnlyInCaseIgnoresTree",
                    R"(<curveTree version="1" startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    false, markerCurve() },
        CurveCase { "OtherVersionsAreAccepted",
                    R"(<CurveTree version="7" startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    true, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        CurveCase { "VersionTextThatIsNotANumberIsAccepted",
                    R"(<CurveTree version="new" startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"/>)",
                    true, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        CurveCase { "UnknownPropertiesAndChildrenIgnored",
                    R"(<CurveTree version="1" colour="red" startPointX="1" startPointY="2" control1X="3" control1Y="4" control2X="5" control2Y="6" endPointX="7" endPointY="8"><Extra version="1" a="b"/></CurveTree>)",
                    true, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        CurveCase { "EmptyTreeChangesNothing", R"(<CurveTree version="1"/>)", false, markerCurve() }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CurveReader, InvalidTreeChangesNothing)
{
    auto curve = markerCurve();
    EXPECT_FALSE (readCurveTree (juce::ValueTree(), curve));
    expectCurveEq (curve, markerCurve());

    float value = 5.0f;
    EXPECT_FALSE (readFiniteFloatProperty (juce::ValueTree(), StateTreeIds::startPointX, value));
    EXPECT_EQ (value, 5.0f);
}

TEST (CurveReader, NonFiniteDoublesInMemoryAreRejected)
{
    // Trees built in memory (not from XML) can hold real doubles.
    auto tree = makeCurveTree ({});
    tree.setProperty (StateTreeIds::startPointX, std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.setProperty (StateTreeIds::startPointY, std::numeric_limits<double>::infinity(), nullptr);
    tree.setProperty (StateTreeIds::control1X, 3.5e38, nullptr);             // rounds to float infinity
    tree.setProperty (StateTreeIds::control1Y, 3.4028234e38, nullptr);      // rounds to FLT_MAX
    auto curve = markerCurve();
    EXPECT_TRUE (readCurveTree (tree, curve));
    EXPECT_EQ (curve.startPointX, -1.0f);
    EXPECT_EQ (curve.startPointY, -2.0f);
    EXPECT_EQ (curve.control1X, -3.0f);
    EXPECT_EQ (curve.control1Y, FLT_MAX);
}

//==============================================================================
TEST (FadeoutReader, ReadsFlagTextAndIgnoresUnreadableTrees)
{
    struct Case { const char* xml; bool expectedResult; bool expectedFlag; };
    const Case cases[] = {
        { R"(<FadeoutTree version="1" shouldFadeOut="0"/>)", true, false },
        { R"(<FadeoutTree version="1" shouldFadeOut="1"/>)", true, true },
        { R"(<FadeoutTree version="1" shouldFadeOut="off"/>)", true, false },   // not a number: false
        { R"(<FadeoutTree version="1" shouldFadeOut="true"/>)", true, true },   // the library's word for it
        { R"(<FadeoutTree version="1"/>)", false, true },                       // missing: left alone
        { R"(<FadeoutTree shouldFadeOut="0"/>)", false, true },                 // no version
        { R"(<Fadeouttree version="1" shouldFadeOut="0"/>)", false, true },     // wrong type
    };

    for (const auto& c : cases)
    {
        Model::Fadeout fadeout (true);
        EXPECT_EQ (readFadeoutTree (treeFromXml (c.xml), fadeout), c.expectedResult) << c.xml;
        EXPECT_EQ (fadeout.shouldFadeOut.load(), c.expectedFlag) << c.xml;
    }
}

TEST (PresetReader, NameCountsOnlyTogetherWithDirtyFlag)
{
    struct Case { const char* xml; bool expectedResult; bool expectedDirty; const char* expectedName; };
    const Case cases[] = {
        { R"(<PresetTree version="1" isPresetDirty="1" presetName="New"/>)", true, true, "New" },
        { R"(<PresetTree version="1" presetName="New"/>)", false, false, "Old" },
        { R"(<PresetTree version="1" isPresetDirty="1"/>)", false, true, "Old" },
        { R"(<PresetTree version="1" isPresetDirty="0" presetName=""/>)", true, false, "" },
        { R"(<PresetTree isPresetDirty="1" presetName="New"/>)", false, false, "Old" },
        { R"(<InternalState version="1" isPresetDirty="1" presetName="New"/>)", false, false, "Old" },
    };

    for (const auto& c : cases)
    {
        Model::PresetState preset (false, "Old");
        EXPECT_EQ (readPresetTree (treeFromXml (c.xml), preset), c.expectedResult) << c.xml;
        EXPECT_EQ (preset.isPresetDirty.load(), c.expectedDirty) << c.xml;
        EXPECT_EQ (preset.presetName, juce::String (c.expectedName)) << c.xml;
    }
}

TEST (ParameterLeafReaders, MissingPropertiesReadAsOffAndZero)
{
    EXPECT_EQ (readSpindownTreeFlag (treeFromXml (R"(<SpindownTree version="1"/>)")), std::optional<bool> (false));
    EXPECT_EQ (readSpindownTreeFlag (treeFromXml (R"(<SpindownTree version="1" isSpinningDown="1"/>)")), std::optional<bool> (true));
    EXPECT_EQ (readSpindownTreeFlag (treeFromXml (R"(<SpindownTree isSpinningDown="1"/>)")), std::nullopt);
    EXPECT_EQ (readSpindownModeTreeMode (treeFromXml (R"(<SpindownModeTree version="1"/>)")), std::optional<int> (0));
    EXPECT_EQ (readSpindownModeTreeMode (treeFromXml (R"(<SpindownModeTree version="1" spindownMode="2"/>)")), std::optional<int> (2));
    EXPECT_EQ (readSpindownModeTreeMode (treeFromXml (R"(<SpindownTree version="1" spindownMode="2"/>)")), std::nullopt);
}

//==============================================================================
TEST (InternalStateReader, AbsentSubTreesLeaveTheirPartAlone)
{
    const auto parts = readInternalStateTree (treeFromXml (
        R"(<InternalState version="1"><FadeoutTree version="1" shouldFadeOut="0"/><Unknown version="1"/></InternalState>)"));
    EXPECT_FALSE (parts.curve.has_value());
    EXPECT_FALSE (parts.presetState.has_value());
    ASSERT_TRUE (parts.fadeout.has_value());
    EXPECT_FALSE (parts.fadeout->shouldFadeOut.load());
}

TEST (InternalStateReader, PresentSubTreesFallBackToDefaults)
{
    // Unreadable or empty sub-trees still replace their part, with the defaults.
    const auto parts = readInternalStateTree (treeFromXml (
        R"(<InternalState version="1">)"
        R"(<CurveTree startPointX="50" startPointY="50" control1X="50" control1Y="50" control2X="50" control2Y="50" endPointX="50" endPointY="50"/>)"
        R"(<FadeoutTree version="1"/>)"
        R"(<PresetTree version="1" presetName="Orphan"/>)"
        R"(</InternalState>)"));
    ASSERT_TRUE (parts.curve.has_value());
    ASSERT_TRUE (parts.fadeout.has_value());
    ASSERT_TRUE (parts.presetState.has_value());
    expectCurveEq (*parts.curve, Model::Curve());
    EXPECT_TRUE (parts.fadeout->shouldFadeOut.load());
    EXPECT_FALSE (parts.presetState->isPresetDirty.load());
    EXPECT_EQ (parts.presetState->presetName, "Unnamed Preset");
}

TEST (InternalStateReader, FirstChildOfATypeCounts)
{
    const auto parts = readInternalStateTree (treeFromXml (
        R"(<InternalState version="1"><FadeoutTree version="1" shouldFadeOut="0"/><FadeoutTree version="1" shouldFadeOut="1"/></InternalState>)"));
    ASSERT_TRUE (parts.fadeout.has_value());
    EXPECT_FALSE (parts.fadeout->shouldFadeOut.load());
}

TEST (InternalStateReader, InvalidTreeAsksForNothing)
{
    const auto parts = readInternalStateTree (juce::ValueTree());
    EXPECT_FALSE (parts.curve.has_value() || parts.fadeout.has_value() || parts.presetState.has_value());
}
