#include "presets/FactoryPresets.h"

#include "processor/StateTree.h"
#include "resources/StoredTexts.h"
#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
    struct ExpectedFactoryPreset
    {
        const char* name;
        float points[8];
        bool fadeOut;
    };

    const ExpectedFactoryPreset expectedPresets[] = {
        { "Default Preset",         { 0, 0, 33, 20, 66, 80, 100, 100 }, true },
        { "Classic Vinyl Spindown", { 0, 0, 59.83828f, 19.94819f, 26.54986f, 59.32642f, 71.15903f, 100 }, true },
        { "LA Stopover",            { 0, 0, 5.66038f, 28.23834f, 2.42588f, 89.89638f, 5.66038f, 100 }, false },
        { "Rio Sunset",             { 0, 0, 100, 0, 100, 0, 100, 100 }, true },
        { "Toronto Outro",          { 0, 0, 20.3504f, 50.51814f, 0, 32.12435f, 49.73045f, 100 }, true },
    };

    const juce::String currentVersion = "3.0.0";
}

TEST (FactoryPresets, FiveInTheirOrderWithTheirCurvesAndFadeFlags)
{
    const auto presets = createFactoryPresets();
    ASSERT_EQ (presets.size(), std::size (expectedPresets));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& expected = expectedPresets[i];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (presets[i].name, expected.name);

        const auto parts = readInternalStateTree (presets[i].state.getChildWithName (StateTreeIds::internalState));
        ASSERT_TRUE (parts.curve && parts.fadeout && parts.presetState);
        const auto& c = *parts.curve;
        const float read[] = { c.startPointX, c.startPointY, c.control1X, c.control1Y,
                               c.control2X, c.control2Y, c.endPointX, c.endPointY };
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (read[k], expected.points[k]) << "coordinate " << k;

        EXPECT_EQ (parts.fadeout->shouldFadeOut.load(), expected.fadeOut);
        EXPECT_EQ (parts.presetState->presetName, expected.name);
        EXPECT_FALSE (parts.presetState->isPresetDirty.load());
        EXPECT_FALSE (presets[i].state.hasProperty ("pluginVersion"));
    }

    EXPECT_EQ (presets[0].name, "Default Preset");
}

TEST (FactoryPresets, StateIsInternalStateBeforeAnEmptyParameterState)
{
    Model::Curve curve;
    curve.control1X = 59.83828f;
    const auto xml = makePresetState ("Classic", curve, Model::Fadeout (false)).createXml();
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PLUGINSTATE version=\"1\">"
               "<InternalState version=\"1\">"
               "<CurveTree version=\"1\" startPointX=\"0.0\" startPointY=\"0.0\" control1X=\"59.83827972412109\""
               " control1Y=\"20.0\" control2X=\"66.0\" control2Y=\"80.0\" endPointX=\"100.0\" endPointY=\"100.0\"/>"
               "<FadeoutTree version=\"1\" shouldFadeOut=\"0\"/>"
               "<PresetTree version=\"1\" isPresetDirty=\"0\" presetName=\"Classic\"/>"
               "</InternalState>"
               "<ParameterState version=\"1\"/>"
               "</PLUGINSTATE>");
}

TEST (FactoryPresets, CurrentVersionIsTheStoredVersionText)
{
    EXPECT_EQ (StoredTexts::get (StoredTexts::Id::versionText), currentVersion);
}

class FactoryInstallTest : public ::testing::Test
{
protected:
    ScopedTestHome home;
    juce::File root { PresetManager::getPresetRootFolder() };
    PresetManager manager { root, PresetManager::getDefaultFileExtension() };
    std::vector<PresetManager::FactoryPreset> presets = createFactoryPresets();

    juce::File defaultFile (const juce::String& name) const { return root.getChildFile ("Default Presets/" + name + ".ospreset"); }
    juce::File userFile (const juce::String& name) const { return root.getChildFile ("User Presets/" + name + ".ospreset"); }

    void install() { manager.installFactoryPresets (presets, currentVersion); }

    static const juce::Time& longAgo()
    {
        static const juce::Time t (2020, 0, 1, 12, 0, 0, 0, true);
        return t;
    }
};

TEST_F (FactoryInstallTest, AFreshFolderGetsFiveStampedFiles)
{
    root.deleteRecursively();
    PresetManager fresh (root, PresetManager::getDefaultFileExtension());
    fresh.installFactoryPresets (presets, currentVersion);

    EXPECT_EQ (fresh.listDefaultPresets(),
               juce::StringArray ({ "Default Preset", "Classic Vinyl Spindown", "LA Stopover", "Rio Sunset", "Toronto Outro" }));

    for (const auto& preset : presets)
        EXPECT_EQ (PresetManager::readPluginVersion (defaultFile (preset.name)), currentVersion) << preset.name;

    EXPECT_EQ (defaultFile ("LA Stopover").loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<PLUGINSTATE version=\"1\" pluginVersion=\"3.0.0\">\r\n"
               "  <InternalState version=\"1\">\r\n"
               "    <CurveTree version=\"1\" startPointX=\"0.0\" startPointY=\"0.0\" control1X=\"5.660379886627197\"\r\n"
               "               control1Y=\"28.23834037780762\" control2X=\"2.425879955291748\" control2Y=\"89.89637756347656\"\r\n"
               "               endPointX=\"5.660379886627197\" endPointY=\"100.0\"/>\r\n"
               "    <FadeoutTree version=\"1\" shouldFadeOut=\"0\"/>\r\n"
               "    <PresetTree version=\"1\" isPresetDirty=\"0\" presetName=\"LA Stopover\"/>\r\n"
               "  </InternalState>\r\n"
               "  <ParameterState version=\"1\"/>\r\n"
               "</PLUGINSTATE>\r\n");
}

TEST_F (FactoryInstallTest, InstallingAgainChangesNothingOnDisk)
{
    install();
    for (const auto& preset : presets)
        ASSERT_TRUE (defaultFile (preset.name).setLastModificationTime (longAgo()));

    PresetManager again (root, PresetManager::getDefaultFileExtension());
    again.installFactoryPresets (createFactoryPresets(), currentVersion);

    for (const auto& preset : presets)
        EXPECT_EQ (defaultFile (preset.name).getLastModificationTime(), longAgo()) << preset.name;
}

TEST_F (FactoryInstallTest, MissingOutdatedAndUnstampedFactoryFilesAreRewritten)
{
    install();
    ASSERT_TRUE (defaultFile ("Rio Sunset").deleteFile());
    ASSERT_TRUE (defaultFile ("LA Stopover").replaceWithText ("<PLUGINSTATE version=\"1\" pluginVersion=\"2.9.0\"/>"));
    ASSERT_TRUE (defaultFile ("Toronto Outro").replaceWithText ("<PLUGINSTATE version=\"1\"/>"));

    // Cut off inside the root tag, right after the current version: the parser still reads
    // the version, but the file is no preset and must not pass for an up-to-date one.
    const auto full = defaultFile ("Default Preset").loadFileAsString();
    const auto cut = full.substring (0, full.indexOf ("pluginVersion=\"3.0.0\"") + 21);
    ASSERT_TRUE (cut.endsWith ("\"3.0.0\""));
    ASSERT_TRUE (defaultFile ("Default Preset").replaceWithText (cut));
    ASSERT_EQ (PresetManager::readPluginVersion (defaultFile ("Default Preset")), currentVersion);

    ASSERT_TRUE (defaultFile ("Classic Vinyl Spindown").setLastModificationTime (longAgo()));

    install();

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (PresetManager::readPluginVersion (defaultFile (preset.name)), currentVersion);

        juce::ValueTree loaded;
        ASSERT_TRUE (manager.loadPresetFile (preset.name, loaded).wasOk());
        auto expected = preset.state.createCopy();
        expected.setProperty ("pluginVersion", currentVersion, nullptr);
        EXPECT_TRUE (loaded.isEquivalentTo (expected));
    }

    EXPECT_EQ (defaultFile ("Classic Vinyl Spindown").getLastModificationTime(), longAgo()) << "up to date, untouched";
}

TEST_F (FactoryInstallTest, StaleFactoryFilesArePrunedAndTheUsersFilesStay)
{
    const juce::String stamped = "<PLUGINSTATE version=\"1\" pluginVersion=\"2.9.0\"><InternalState version=\"1\"/>"
                                 "<ParameterState version=\"1\"/></PLUGINSTATE>";
    const juce::String unstamped = "<PLUGINSTATE version=\"1\"><InternalState version=\"1\"/>"
                                   "<ParameterState version=\"1\"/></PLUGINSTATE>";

    ASSERT_TRUE (defaultFile ("Retired Preset").replaceWithText (stamped));
    ASSERT_TRUE (defaultFile ("Retired Today").replaceWithText (stamped.replace ("2.9.0", currentVersion)));
    ASSERT_TRUE (defaultFile ("Copied By User").replaceWithText (unstamped));
    ASSERT_TRUE (defaultFile ("Unreadable").replaceWithText ("<<<"));
    ASSERT_TRUE (root.getChildFile ("Default Presets/notes.txt").replaceWithText ("pluginVersion=\"1\""));
    ASSERT_TRUE (root.getChildFile ("Default Presets/Sub").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile ("Default Presets/Sub/Retired Deep.ospreset").replaceWithText (stamped));

    // The user folder is never looked at, even for files that look like factory files.
    ASSERT_TRUE (userFile ("Rio Sunset").replaceWithText (stamped));
    ASSERT_TRUE (userFile ("Retired Preset").replaceWithText (stamped));
    ASSERT_TRUE (userFile ("Mine").replaceWithText (unstamped));
    for (const auto* name : { "Rio Sunset", "Retired Preset", "Mine" })
        ASSERT_TRUE (userFile (name).setLastModificationTime (longAgo()));

    install();

    EXPECT_FALSE (defaultFile ("Retired Preset").exists());
    EXPECT_FALSE (defaultFile ("Retired Today").exists()) << "no longer a factory preset, whatever its version";
    EXPECT_TRUE (defaultFile ("Copied By User").existsAsFile());
    EXPECT_TRUE (defaultFile ("Unreadable").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Default Presets/notes.txt").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Default Presets/Sub/Retired Deep.ospreset").existsAsFile());

    for (const auto* name : { "Rio Sunset", "Retired Preset", "Mine" })
    {
        EXPECT_EQ (userFile (name).getLastModificationTime(), longAgo()) << name;
        EXPECT_TRUE (userFile (name).existsAsFile());
    }
    EXPECT_EQ (userFile ("Rio Sunset").loadFileAsString(), stamped);
}

TEST_F (FactoryInstallTest, AFactoryPresetLoadsItsModelAndCarriesNoParameters)
{
    install();

    juce::ValueTree loaded;
    ASSERT_TRUE (manager.loadPresetFile ("Toronto Outro", loaded).wasOk());
    EXPECT_EQ (loaded.getChildWithName (StateTreeIds::parameterState).getNumChildren(), 0);

    const auto parts = readInternalStateTree (loaded.getChildWithName (StateTreeIds::internalState));
    ASSERT_TRUE (parts.curve.has_value());
    EXPECT_EQ (parts.curve->control2X, 0.0f);
    EXPECT_EQ (parts.curve->control2Y, 32.12435f);
    EXPECT_EQ (parts.presetState->presetName, "Toronto Outro");
}
