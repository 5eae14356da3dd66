#include "presets/PresetManager.h"

#include "presets/FactoryPresets.h"
#include "processor/StateTree.h"
#include "support/PeakMemory.h"
#include "support/ScopedTestHome.h"
#include "support/ScopedUnprivileged.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

    // A whole user-preset state as the editor saves it: parameters, then the model.
    juce::ValueTree makeUserState (const juce::String& name, float control1X = 33.0f)
    {
        juce::ValueTree root (StateTreeIds::pluginState);
        root.setProperty (StateTreeIds::version, 1, nullptr);

        auto parameters = makeVersionedTree (StateTreeIds::parameterState);
        parameters.appendChild (makeSpindownModeTreeFromMode (2), nullptr);
        parameters.appendChild (makeSpindownTreeFromFlag (false), nullptr);
        root.appendChild (parameters, nullptr);

        Model::Curve curve;
        curve.control1X = control1X;
        root.appendChild (makeInternalStateTree (curve, Model::Fadeout (false), Model::PresetState (false, name)), nullptr);
        return root;
    }

    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
}

class PresetManagerTest : public ::testing::Test
{
protected:
    ScopedTestHome home;
    juce::File root { PresetManager::getPresetRootFolder() };
    PresetManager manager { root, PresetManager::getDefaultFileExtension() };

    juce::File userFolder() const { return root.getChildFile ("User Presets"); }
    juce::File defaultFolder() const { return root.getChildFile ("Default Presets"); }

    // Every file below the test's home folder, by path relative to it.
    juce::StringArray allFilesUnderHome() const
    {
        juce::StringArray paths;
        for (const auto& f : home.getFolder().findChildFiles (juce::File::findFiles, true, "*"))
            paths.add (f.getRelativePathFrom (home.getFolder()));
        paths.sort (false);
        return paths;
    }

    void writeFile (const juce::File& folder, const juce::String& name, const juce::String& text) const
    {
        ASSERT_TRUE (folder.getChildFile (name + manager.getFileExtension()).replaceWithText (text, false, false, nullptr));
    }
};

TEST_F (PresetManagerTest, RootIsInTheUsersDocumentsFolderAndTheConstructorMakesBothFolders)
{
    EXPECT_EQ (root, home.getFolder().getChildFile ("Documents/Quorin DSP/Ostrel Spindown"));
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_TRUE (defaultFolder().isDirectory());
    EXPECT_EQ (manager.getFileExtension(), ".ospreset");
}

TEST_F (PresetManagerTest, ExtensionWithOrWithoutItsPointGivesTheSameFiles)
{
    PresetManager withoutPoint (root, "ospreset");
    EXPECT_EQ (withoutPoint.getPresetFile ("Hold", PresetManager::FolderType::userPresets),
               manager.getPresetFile ("Hold", PresetManager::FolderType::userPresets));
    EXPECT_EQ (manager.getPresetFile ("Hold", PresetManager::FolderType::defaultPresets),
               defaultFolder().getChildFile ("Hold.ospreset"));
}

TEST_F (PresetManagerTest, SanitisingTrimsThenRemovesIllegalAndControlCharacters)
{
    const struct { const char* in; const char* out; } cases[] = {
        { "  My: Preset?  ", "My Preset" },
        { "   ", "" },
        { "A ?", "A " },
        { "<>:\"/\\|?*", "" },
        { "a\tb\x01" "c\x7f", "abc" },
        { "~x", "~x" },
        { "../x", "..x" },
        { "Big Stop", "Big Stop" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetManager::sanitisePresetName (c.in), juce::String (c.out)) << c.in;

    EXPECT_EQ (PresetManager::sanitisePresetName (juce::String::fromUTF8 ("Caf\xc3\xa9 / Nuit")),
               juce::String::fromUTF8 ("Caf\xc3\xa9  Nuit"));
}

// Names that a plain getChildFile would turn into paths outside the folder: "~x" becomes a
// home-folder path (or a path relative to the working folder), "../" climbs out.
TEST_F (PresetManagerTest, NoNameEscapesItsFolder)
{
    const char* names[] = { "~x", "~", "~root", "../x", "..", ".", "a/b", "../../../../tmp/evil", "..\\..\\x",
                            "/etc/passwd", "x\n/y", "\x1b[31mred" };

    const auto before = juce::File::getCurrentWorkingDirectory().findChildFiles (juce::File::findFiles, false, "*.ospreset");

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto file = manager.getPresetFile (name, PresetManager::FolderType::userPresets);
        EXPECT_EQ (file.getParentDirectory().getFullPathName(), userFolder().getFullPathName());

        ASSERT_TRUE (manager.savePresetFile (name, makeUserState (name), PresetManager::FolderType::userPresets).wasOk());
        EXPECT_TRUE (file.existsAsFile());

        juce::ValueTree loaded;
        EXPECT_TRUE (manager.loadPresetFile (name, loaded).wasOk());
        EXPECT_TRUE (loaded.isEquivalentTo (makeUserState (name)));
        EXPECT_TRUE (manager.listPresets (PresetManager::FolderType::userPresets)
                         .contains (PresetManager::sanitisePresetName (name)));
    }

    // Everything written landed in the user folder, nowhere else.
    for (const auto& path : allFilesUnderHome())
    {
        EXPECT_TRUE (path.endsWith (".settings")
                     || path.startsWith ("Documents/Quorin DSP/Ostrel Spindown/User Presets/")) << path;
    }

    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().findChildFiles (juce::File::findFiles, false, "*.ospreset").size(),
               before.size());
}

TEST_F (PresetManagerTest, NamesThatSanitiseToNothingAreRefusedWithoutWritingAFile)
{
    for (const auto* name : { "", "   ", "???", "//", "\t\x01" })
    {
        SCOPED_TRACE (name);
        const auto result = manager.savePresetFile (name, makeUserState ("x"), PresetManager::FolderType::userPresets);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Preset name is empty");
        EXPECT_EQ (manager.makeUniquePresetName (name), "");
    }

    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetManagerTest, NamesTooLongForAFileNameAreRefused)
{
    const auto extensionBytes = (int) manager.getFileExtension().getNumBytesAsUTF8();
    const auto longest = juce::String::repeatedString ("a", PresetManager::maxFileNameBytes - extensionBytes);

    EXPECT_TRUE (manager.savePresetFile (longest, makeUserState ("x"), PresetManager::FolderType::userPresets).wasOk());

    // One byte more, and a name short in characters but long in UTF-8 bytes.
    const juce::String tooLong[] = { longest + "a",
                                     juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 124) };

    for (const auto& name : tooLong)
    {
        const auto result = manager.savePresetFile (name, makeUserState ("x"), PresetManager::FolderType::userPresets);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Preset name is too long: "));

        juce::ValueTree state;
        EXPECT_TRUE (manager.loadPresetFile (name, state).failed());
    }

    EXPECT_EQ (manager.listPresets (PresetManager::FolderType::userPresets), juce::StringArray (longest));
}

TEST_F (PresetManagerTest, ListingTakesOnlyPresetFilesAndSortsIgnoringCase)
{
    writeFile (userFolder(), "C", "x");
    writeFile (userFolder(), "b", "x");
    writeFile (userFolder(), "a.b", "x");
    ASSERT_TRUE (userFolder().getChildFile ("other.xml").replaceWithText ("x"));
    ASSERT_TRUE (userFolder().getChildFile ("Folder.ospreset").createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("Sub").createDirectory().wasOk());
    writeFile (userFolder().getChildFile ("Sub"), "Deep", "x");

    EXPECT_EQ (manager.listPresets (PresetManager::FolderType::userPresets), juce::StringArray ("a.b", "b", "C"));
}

TEST_F (PresetManagerTest, DefaultPresetIsListedFirst)
{
    writeFile (defaultFolder(), "Default Preset", "x");
    writeFile (defaultFolder(), "Classic Vinyl Spindown", "x");
    writeFile (defaultFolder(), "Toronto Outro", "x");

    EXPECT_EQ (manager.listDefaultPresets(), juce::StringArray ("Default Preset", "Classic Vinyl Spindown", "Toronto Outro"));

    defaultFolder().getChildFile ("Default Preset.ospreset").deleteFile();
    EXPECT_EQ (manager.listDefaultPresets(), juce::StringArray ("Classic Vinyl Spindown", "Toronto Outro"));
}

TEST_F (PresetManagerTest, UniqueNamesCountUpAndAvoidFactoryNames)
{
    writeFile (userFolder(), "Hold", "x");
    writeFile (userFolder(), "Hold 2", "x");
    EXPECT_EQ (manager.makeUniquePresetName ("Hold"), "Hold 3");
    EXPECT_EQ (manager.makeUniquePresetName ("  Hold?"), "Hold 3");
    EXPECT_EQ (manager.makeUniquePresetName ("hold"), "hold") << "names differ by case";
    EXPECT_EQ (manager.makeUniquePresetName ("Big Stop"), "Big Stop");

    // A user preset named like a factory preset would be shadowed by it.
    writeFile (defaultFolder(), "Rio Sunset", "x");
    EXPECT_EQ (manager.makeUniquePresetName ("Rio Sunset"), "Rio Sunset 2");
}

TEST_F (PresetManagerTest, AFullLengthNameGivesWayToItsNumber)
{
    const auto room = PresetManager::maxFileNameBytes - (int) manager.getFileExtension().getNumBytesAsUTF8();
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");   // two bytes in UTF-8

    const struct { juce::String name; juce::String second; } cases[] = {
        { juce::String::repeatedString ("a", room), juce::String::repeatedString ("a", room - 2) + " 2" },
        // whole characters only
        { juce::String::repeatedString (e, room / 2), juce::String::repeatedString (e, room / 2 - 1) + " 2" },
        // no blank left before the number
        { juce::String::repeatedString ("c", room - 2) + " d", juce::String::repeatedString ("c", room - 2) + " 2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.substring (c.name.length() - 4));
        ASSERT_TRUE (manager.savePresetFile (c.name, makeUserState ("x"), PresetManager::FolderType::userPresets).wasOk());

        const auto second = manager.makeUniquePresetName (c.name);
        EXPECT_EQ (second, c.second);
        EXPECT_TRUE (PresetManager::nameFitsFileName (second, manager.getFileExtension()));
        ASSERT_TRUE (manager.savePresetFile (second, makeUserState ("x"), PresetManager::FolderType::userPresets).wasOk());
        EXPECT_TRUE (manager.makeUniquePresetName (c.name).endsWith (" 3"));
    }
}

// A user preset that shares a factory preset's name (copied there by hand or saved by an
// older build) must neither hide the factory preset nor trap the arrows, which step by name
// through listAllPresets.
class PresetNameClashTest : public PresetManagerTest
{
protected:
    void SetUp() override
    {
        for (const auto* name : { "Default Preset", "Rio Sunset", "Toronto Outro" })
            ASSERT_TRUE (manager.savePresetFile (name, makeUserState (name, 1.0f), PresetManager::FolderType::defaultPresets).wasOk());

        for (const auto* name : { "Rio Sunset", "Zed", "Alpha" })
            ASSERT_TRUE (manager.savePresetFile (name, makeUserState (name, 2.0f), PresetManager::FolderType::userPresets).wasOk());
    }

    static float control1XOf (const juce::ValueTree& state)
    {
        return (float) state.getChildWithName (StateTreeIds::internalState)
                            .getChildWithName (StateTreeIds::curveTree)
                            .getProperty (StateTreeIds::control1X);
    }
};

TEST_F (PresetNameClashTest, EveryNameIsListedOnceSoSteppingVisitsAll)
{
    const auto all = manager.listAllPresets();
    EXPECT_EQ (all, juce::StringArray ("Default Preset", "Rio Sunset", "Toronto Outro", "Alpha", "Zed"));

    // The top bar's next arrow: find the current name, load the entry after it.
    juce::String current = "Default Preset";
    juce::StringArray visited;
    for (int step = 0; step < all.size(); ++step)
    {
        current = all[(all.indexOf (current) + 1) % all.size()];
        visited.addIfNotAlreadyThere (current);
    }
    EXPECT_EQ (visited.size(), all.size());
}

TEST_F (PresetNameClashTest, TheNameLoadsTheUserPresetAndTheFactoryFileStaysReachable)
{
    juce::ValueTree state;
    ASSERT_TRUE (manager.loadPresetFile ("Rio Sunset", state).wasOk());
    EXPECT_EQ (control1XOf (state), 2.0f) << "the user's preset shadows the factory preset of its name";

    ASSERT_TRUE (manager.loadPresetFile ("Rio Sunset", state, PresetManager::FolderType::defaultPresets).wasOk());
    EXPECT_EQ (control1XOf (state), 1.0f);

    ASSERT_TRUE (manager.loadPresetFile ("Zed", state).wasOk());
    EXPECT_EQ (control1XOf (state), 2.0f);
}

TEST_F (PresetManagerTest, SavedPresetIsExactlyTheStateXml)
{
    ASSERT_TRUE (manager.savePresetFile ("My Stop", makeUserState ("My Stop"), PresetManager::FolderType::userPresets).wasOk());

    const auto text = userFolder().getChildFile ("My Stop.ospreset").loadFileAsString();
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<PLUGINSTATE version=\"1\">\r\n"
        "  <ParameterState version=\"1\">\r\n"
        "    <SpindownModeTree version=\"1\" spindownMode=\"2\"/>\r\n"
        "    <SpindownTree version=\"1\" isSpinningDown=\"0\"/>\r\n"
        "  </ParameterState>\r\n"
        "  <InternalState version=\"1\">\r\n"
        "    <CurveTree version=\"1\" startPointX=\"0.0\" startPointY=\"0.0\" control1X=\"33.0\"\r\n"
        "               control1Y=\"20.0\" control2X=\"66.0\" control2Y=\"80.0\" endPointX=\"100.0\"\r\n"
        "               endPointY=\"100.0\"/>\r\n"
        "    <FadeoutTree version=\"1\" shouldFadeOut=\"0\"/>\r\n"
        "    <PresetTree version=\"1\" isPresetDirty=\"0\" presetName=\"My Stop\"/>\r\n"
        "  </InternalState>\r\n"
        "</PLUGINSTATE>\r\n";
    EXPECT_EQ (text, expected);
    EXPECT_FALSE (text.contains ("pluginVersion"));
}

TEST_F (PresetManagerTest, SavingReplacesAnExistingPresetAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE (manager.savePresetFile ("Hold", makeUserState ("Hold", 10.0f), PresetManager::FolderType::userPresets).wasOk());
    ASSERT_TRUE (manager.savePresetFile ("Hold", makeUserState ("Hold", 20.0f), PresetManager::FolderType::userPresets).wasOk());

    juce::ValueTree state;
    ASSERT_TRUE (manager.loadPresetFile ("Hold", state).wasOk());
    EXPECT_TRUE (state.isEquivalentTo (makeUserState ("Hold", 20.0f)));
    EXPECT_EQ (namesOf (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*")),
               juce::StringArray ("Hold.ospreset"));
}

TEST_F (PresetManagerTest, AHandWrittenPresetLoads)
{
    // Another attribute order, LF line ends, no declaration, a comment, extra properties.
    writeFile (userFolder(), "By Hand",
               "<!-- tuned by ear -->\n"
               "<PLUGINSTATE version=\"1\" note=\"mine\">\n"
               "  <InternalState version=\"1\">\n"
               "    <PresetTree presetName=\"By Hand\" isPresetDirty=\"1\" version=\"1\"/>\n"
               "    <CurveTree version=\"1\" startPointX=\"0\" startPointY=\"0\" control1X=\"12.5\" control1Y=\"20\"\n"
               "      control2X=\"66\" control2Y=\"80\" endPointX=\"90\" endPointY=\"100\"/>\n"
               "  </InternalState>\n"
               "  <ParameterState version=\"1\"/>\n"
               "</PLUGINSTATE>\n");

    juce::ValueTree state;
    ASSERT_TRUE (manager.loadPresetFile ("By Hand", state).wasOk());

    const auto parts = readInternalStateTree (state.getChildWithName (StateTreeIds::internalState));
    ASSERT_TRUE (parts.curve.has_value());
    EXPECT_EQ (parts.curve->control1X, 12.5f);
    EXPECT_EQ (parts.curve->endPointX, 90.0f);
    ASSERT_TRUE (parts.presetState.has_value());
    EXPECT_EQ (parts.presetState->presetName, "By Hand");
    EXPECT_TRUE (parts.presetState->isPresetDirty.load());
    EXPECT_FALSE (parts.fadeout.has_value());
}

TEST_F (PresetManagerTest, BrokenPresetFilesFailWithAMessageAndChangeNothing)
{
    const juce::String valid = makeUserState ("x").createXml()->toString();

    const struct { const char* name; juce::String text; const char* message; } cases[] = {
        { "Empty",          "",                                                   "XML parse error in: " },
        { "Not XML",        "this is not xml",                                    "XML parse error in: " },
        { "Truncated",      valid.substring (0, valid.length() / 2),              "XML parse error in: " },
        { "Doctype",        "<!DOCTYPE a [<!ENTITY x \"y\">]><PLUGINSTATE version=\"1\"/>", "XML parse error in: " },
        { "Instruction",    "<PLUGINSTATE><?p?>x</PLUGINSTATE>",                  "XML parse error in: " },
        { "Wrong Type",     "<SOMETHINGELSE version=\"1\"><InternalState version=\"1\"/><ParameterState version=\"1\"/></SOMETHINGELSE>",
                            "File does not contain a preset: " },
        { "Lower Case",     "<pluginstate version=\"1\"><InternalState version=\"1\"/><ParameterState version=\"1\"/></pluginstate>",
                            "File does not contain a preset: " },
        { "No Internal",    "<PLUGINSTATE version=\"1\"><ParameterState version=\"1\"/></PLUGINSTATE>",
                            "File does not contain a preset: " },
        { "No Parameters",  "<PLUGINSTATE version=\"1\"><InternalState version=\"1\"/></PLUGINSTATE>",
                            "File does not contain a preset: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile (userFolder(), c.name, c.text);

        auto state = makeUserState ("untouched");
        const auto result = manager.loadPresetFile (c.name, state);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(),
                   c.message + userFolder().getChildFile (juce::String (c.name) + ".ospreset").getFullPathName());
        EXPECT_TRUE (state.isEquivalentTo (makeUserState ("untouched")));
    }

    // Invalid UTF-8 and a file far larger than any preset.
    ASSERT_TRUE (userFolder().getChildFile ("Binary.ospreset").replaceWithData ("<a b=\"\xc0\x80\"/>", 12));
    juce::MemoryBlock huge ((size_t) PresetManager::maxPresetFileBytes + 1, true);
    ASSERT_TRUE (userFolder().getChildFile ("Huge.ospreset").replaceWithData (huge.getData(), huge.getSize()));

    auto state = makeUserState ("untouched");
    EXPECT_TRUE (manager.loadPresetFile ("Binary", state).getErrorMessage().startsWith ("XML parse error in: "));
    EXPECT_TRUE (manager.loadPresetFile ("Huge", state).getErrorMessage().startsWith ("Preset file is too large: "));
    EXPECT_TRUE (state.isEquivalentTo (makeUserState ("untouched")));
}

TEST_F (PresetManagerTest, LoadingFallsBackToTheDefaultFolderAndNamesItsPathWhenMissing)
{
    ASSERT_TRUE (manager.savePresetFile ("Only Factory", makeUserState ("Only Factory"), PresetManager::FolderType::defaultPresets).wasOk());

    juce::ValueTree state;
    EXPECT_TRUE (manager.loadPresetFile ("Only Factory", state).wasOk());
    EXPECT_TRUE (state.isEquivalentTo (makeUserState ("Only Factory")));

    juce::ValueTree untouched;
    const auto result = manager.loadPresetFile ("Nowhere", untouched);
    EXPECT_EQ (result.getErrorMessage(),
               "Preset file does not exist: " + defaultFolder().getChildFile ("Nowhere.ospreset").getFullPathName());
    EXPECT_FALSE (untouched.isValid());
}

TEST_F (PresetManagerTest, SavingAnInvalidTreeFailsAndWritesNoFile)
{
    const auto result = manager.savePresetFile ("Nothing", juce::ValueTree(), PresetManager::FolderType::userPresets);
    EXPECT_EQ (result.getErrorMessage(), "Could not convert ValueTree to XML");
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetManagerTest, AFolderThatCannotBeMadeIsReported)
{
    // The root's place is taken by a file: nothing can be created below it.
    const auto blocked = home.getFolder().getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    PresetManager blockedManager (blocked.getChildFile ("root"), ".ospreset");

    const auto result = blockedManager.savePresetFile ("Hold", makeUserState ("Hold"), PresetManager::FolderType::userPresets);
    EXPECT_EQ (result.getErrorMessage(),
               "Cannot create preset folder: " + blocked.getChildFile ("root/User Presets").getFullPathName());
}

TEST_F (PresetManagerTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE (manager.savePresetFile ("Hold", makeUserState ("Hold", 10.0f), PresetManager::FolderType::userPresets).wasOk());
    const auto file = userFolder().getChildFile ("Hold.ospreset");
    const auto before = file.loadFileAsString();

    // A folder with contents in the file's place.
    ASSERT_TRUE (userFolder().getChildFile ("Taken.ospreset").createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("Taken.ospreset/inside").replaceWithText ("x"));
    auto result = manager.savePresetFile ("Taken", makeUserState ("Taken"), PresetManager::FolderType::userPresets);
    EXPECT_EQ (result.getErrorMessage(),
               "Failed to write preset file: " + userFolder().getChildFile ("Taken.ospreset").getFullPathName());

    // A folder the user may not write to.
    ASSERT_TRUE (userFolder().setReadOnly (true, false));
    {
        ScopedUnprivileged unprivileged;
        result = manager.savePresetFile ("Hold", makeUserState ("Hold", 20.0f), PresetManager::FolderType::userPresets);
    }
    ASSERT_TRUE (userFolder().setReadOnly (false, false));

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Failed to write preset file: " + file.getFullPathName());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (namesOf (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*")),
               juce::StringArray ("Hold.ospreset", "Taken.ospreset"));
}

TEST_F (PresetManagerTest, PluginVersionIsReadFromTheRootElementOnly)
{
    writeFile (defaultFolder(), "Stamped", "<PLUGINSTATE version=\"1\" pluginVersion=\"2.9.1\"/>");
    writeFile (defaultFolder(), "Unstamped", "<PLUGINSTATE version=\"1\"><X pluginVersion=\"2.9.1\"/></PLUGINSTATE>");
    writeFile (defaultFolder(), "Broken", "<PLUGINSTATE pluginVersion=\"2.9.1\"><InternalState>");

    EXPECT_EQ (PresetManager::readPluginVersion (defaultFolder().getChildFile ("Stamped.ospreset")), "2.9.1");
    EXPECT_EQ (PresetManager::readPluginVersion (defaultFolder().getChildFile ("Unstamped.ospreset")), "");
    EXPECT_EQ (PresetManager::readPluginVersion (defaultFolder().getChildFile ("Broken.ospreset")), "");
    EXPECT_EQ (PresetManager::readPluginVersion (defaultFolder().getChildFile ("Missing.ospreset")), "");
    EXPECT_EQ (PresetManager::readPluginVersion (defaultFolder()), "");
}

//==============================================================================
// Things in the preset folders that are named like presets but are no regular files: a
// FIFO (opening it for reading waits for a writer that never comes), a link to /dev/zero
// (reads forever, reporting a size of 0) and a folder. None is listed; loading one, reading
// its version and installing the factory presets beside one all return at once, with
// bounded memory, and leave it where it is.
namespace
{
    struct NotAFile
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };

    void PrintTo (const NotAFile& n, std::ostream* os) { *os << n.name; }

    const NotAFile notFiles[] = {
        { "Fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; } },
        { "LinkToDevZero", [] (const juce::File& f) { return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
        { "Folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
    };

    bool isSameKind (const juce::File& f, const char* kind)
    {
        struct stat info {};
        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        const juce::String k (kind);
        return k == "Fifo" ? S_ISFIFO (info.st_mode) : k == "Folder" ? S_ISDIR (info.st_mode) : S_ISLNK (info.st_mode);
    }

    // A preset is well under a kilobyte and files are read up to a megabyte: reading one
    // must never cost much more than that.
    constexpr double memoryRiseLimitMegabytes = 32.0;
}

class PresetNotAFileTest : public PresetManagerTest,
                           public ::testing::WithParamInterface<NotAFile>
{
};

TEST_P (PresetNotAFileTest, AUserPresetNamedLikeOneIsNotListedAndLoadingItFailsAtOnce)
{
    const auto odd = userFolder().getChildFile ("Odd.ospreset");
    ASSERT_TRUE (GetParam().make (odd));
    ASSERT_TRUE (manager.savePresetFile ("Fine", makeUserState ("Fine"), PresetManager::FolderType::userPresets).wasOk());

    EXPECT_EQ (manager.listPresets (PresetManager::FolderType::userPresets), juce::StringArray ("Fine"));

    PeakMemory memory;
    auto state = makeUserState ("untouched");
    {
        Watchdog watchdog ("loading a preset that is no regular file");
        EXPECT_TRUE (manager.loadPresetFile ("Odd", state).failed());
        EXPECT_TRUE (PresetManager::readPluginVersion (odd).isEmpty());
        EXPECT_LT (watchdog.elapsedMs(), 1000.0);
    }
    EXPECT_TRUE (state.isEquivalentTo (makeUserState ("untouched")));
    if (memory.isAvailable())
    {
        EXPECT_LT (memory.riseInMegabytes(), memoryRiseLimitMegabytes);
    }

    // Saving under that name takes the next free one and leaves the thing alone.
    EXPECT_EQ (manager.makeUniquePresetName ("Fine"), "Fine 2");
    EXPECT_TRUE (isSameKind (odd, GetParam().name));
}

TEST_P (PresetNotAFileTest, FactoryPresetsInstallBesideOneAtOnce)
{
    // One named like a factory preset, which the install replaces with its own file, and
    // one of another name, which it keeps.
    const auto factoryNamed = defaultFolder().getChildFile ("Rio Sunset.ospreset");
    const auto otherNamed = defaultFolder().getChildFile ("Odd.ospreset");
    ASSERT_TRUE (GetParam().make (otherNamed));
    ASSERT_TRUE (GetParam().make (factoryNamed));

    PeakMemory memory;
    {
        Watchdog watchdog ("installing the factory presets");
        manager.installFactoryPresets (createFactoryPresets(), "9.9.9");
        EXPECT_LT (watchdog.elapsedMs(), 1000.0);
    }
    if (memory.isAvailable())
    {
        EXPECT_LT (memory.riseInMegabytes(), memoryRiseLimitMegabytes);
    }

    EXPECT_TRUE (isSameKind (otherNamed, GetParam().name));
    EXPECT_FALSE (manager.listDefaultPresets().contains ("Odd"));

    if (juce::String (GetParam().name) != "Folder")
    {
        EXPECT_EQ (PresetManager::readPluginVersion (factoryNamed), "9.9.9");
        juce::ValueTree state;
        EXPECT_TRUE (manager.loadPresetFile ("Rio Sunset", state).wasOk());
    }
}

INSTANTIATE_TEST_SUITE_P (PresetFolders, PresetNotAFileTest, ::testing::ValuesIn (notFiles),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Temporary files that saves killed part way left behind: the preset manager removes its
// own once they are a minute old, and nothing else.
TEST_F (PresetManagerTest, StaleTemporaryFilesOfSavesAreRemovedAndNothingElse)
{
    const auto twoMinutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);

    struct Leftover { const char* name; bool old; bool removed; };
    const Leftover leftovers[] = {
        { ".write-0123456789abcdef.tmp", true,  true },
        { ".write-1f.tmp",               true,  true },    // a shorter random part
        { ".write-fedcba9876543210.tmp", false, false },   // a save running right now
        { ".write-notes.tmp",            true,  false },   // not our pattern
        { ".write-0123456789abcdef.txt", true,  false },
        { "write-0123456789abcdef.tmp",  true,  false },
        { ".hidden",                     true,  false },
        { "Kept.ospreset",               true,  false },
    };

    for (const auto& folder : { userFolder(), defaultFolder() })
    {
        for (const auto& l : leftovers)
        {
            const auto f = folder.getChildFile (l.name);
            ASSERT_TRUE (f.replaceWithText ("x"));
            if (l.old)
            {
                ASSERT_TRUE (f.setLastModificationTime (twoMinutesAgo));
            }
        }

        // A folder of that pattern is not one of our files.
        const auto dir = folder.getChildFile (".write-00000000000000aa.tmp");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        ASSERT_TRUE (dir.setLastModificationTime (twoMinutesAgo));
    }

    PresetManager next (root, PresetManager::getDefaultFileExtension());

    for (const auto& folder : { userFolder(), defaultFolder() })
    {
        for (const auto& l : leftovers)
            EXPECT_EQ (folder.getChildFile (l.name).existsAsFile(), ! l.removed) << folder.getFullPathName() << " " << l.name;
        EXPECT_TRUE (folder.getChildFile (".write-00000000000000aa.tmp").isDirectory());
    }
}
