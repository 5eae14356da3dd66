#include "processor/StateBlob.h"

#include "processor/ParameterStateTree.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace
{
juce::ValueTree sampleState()
{
    juce::AudioParameterBool spinDown { juce::ParameterID { "Spindown_isSpinningDown", 1 }, "Spin Down", true };
    juce::AudioParameterInt spinDownMode { juce::ParameterID { "Spindown_spindownMode", 1 }, "Spin Down Mode", 1, 2, 2 };

    auto root = makeVersionedTree (StateTreeIds::pluginState);
    root.appendChild (makeParameterStateTree (&spinDownMode, &spinDown), nullptr);
    Model::Curve curve;
    curve.control1X = 21.5f;
    root.appendChild (makeInternalStateTree (curve, Model::Fadeout (false),
                                             Model::PresetState (true, juce::String::fromUTF8 ("Bänd <1> \xf0\x9f\x8e\x9b"))), nullptr);
    return root;
}

juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    StateBlob::writeXml (*tree.createXml(), blob);
    return blob;
}

// A blob with a correct header around arbitrary text.
juce::MemoryBlock blobWithText (const std::string& text, juce::uint32 declaredLength)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (static_cast<int> (StateBlob::magicXmlNumber));
    out.writeInt (static_cast<int> (declaredLength));
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return blob;
}

juce::MemoryBlock blobWithText (const std::string& text)
{
    return blobWithText (text, static_cast<juce::uint32> (text.size()));
}
} // namespace

TEST (StateBlob, WritesTheLibraryFormatByteForByte)
{
    const auto xml = sampleState().createXml();
    juce::MemoryBlock ours, library;
    StateBlob::writeXml (*xml, ours);
    juce::AudioProcessor::copyXmlToBinary (*xml, library);
    EXPECT_EQ (ours, library);
}

TEST (StateBlob, ReadsWhatTheLibraryWrote)
{
    const auto state = sampleState();
    juce::MemoryBlock library;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), library);

    const auto restored = StateBlob::readTree (library.getData(), static_cast<int> (library.getSize()));
    EXPECT_TRUE (restored.isEquivalentTo (juce::ValueTree::fromXml (*state.createXml())));
    EXPECT_EQ (restored.getChildWithName (StateTreeIds::internalState)
                       .getChildWithName (StateTreeIds::presetTree)[StateTreeIds::presetName].toString(),
               juce::String::fromUTF8 ("Bänd <1> \xf0\x9f\x8e\x9b"));
}

TEST (StateBlob, IgnoresAClientTrailerAfterTheText)
{
    auto blob = blobOf (sampleState());
    blob.append ("JUCEPrivateData\0\0\0\0\0\0\0\0", 23);
    EXPECT_TRUE (StateBlob::readTree (blob.getData(), static_cast<int> (blob.getSize())).isValid());
}

TEST (StateBlob, TextStopsAtTheFirstZeroLikeTheLibrary)
{
    const std::string text = std::string ("<PLUGINSTATE version=\"1\"/>") + '\0' + "garbage";
    auto blob = blobWithText (text);
    auto xml = StateBlob::readXml (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
}

//==============================================================================
struct RejectedBlob
{
    const char* name;
    juce::MemoryBlock blob;
    std::optional<int> sizeToPass;   // none: the blob's real size
};

class StateBlobRejection : public ::testing::TestWithParam<RejectedBlob> {};

TEST_P (StateBlobRejection, IsRefusedCleanly)
{
    const auto& c = GetParam();
    const int size = c.sizeToPass.value_or (static_cast<int> (c.blob.getSize()));
    EXPECT_EQ (StateBlob::readXml (c.blob.getData(), size), nullptr);
}

namespace
{
std::vector<RejectedBlob> rejectedBlobs()
{
    const auto valid = blobOf (sampleState());
    std::vector<RejectedBlob> cases;

    cases.push_back ({ "Empty", {}, 0 });
    cases.push_back ({ "NegativeSize", valid, -100 });
    cases.push_back ({ "MostNegativeSize", valid, std::numeric_limits<int>::min() });
    cases.push_back ({ "HeaderOnly", valid, 8 });
    cases.push_back ({ "TruncatedText", valid, static_cast<int> (valid.getSize()) / 2 });

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    cases.push_back ({ "WrongMagic", wrongMagic, std::nullopt });

    cases.push_back ({ "ZeroLength", blobWithText ("<PLUGINSTATE version=\"1\"/>", 0), std::nullopt });
    cases.push_back ({ "AbsurdLength", blobWithText ("<PLUGINSTATE version=\"1\"/>", 0xffffffffu), std::nullopt });
    cases.push_back ({ "LengthBeyondData", blobWithText ("<PLUGINSTATE version=\"1\"/>", 1000), std::nullopt });
    cases.push_back ({ "LengthBeyondLimit",
                       blobWithText (std::string (StateBlob::maxXmlTextBytes + 1, ' ')), std::nullopt });
    cases.push_back ({ "NotXml", blobWithText ("this is not xml"), std::nullopt });
    cases.push_back ({ "UnclosedElement", blobWithText ("<PLUGINSTATE version=\"1\"><InternalState>"), std::nullopt });
    cases.push_back ({ "InvalidUtf8", blobWithText ("<PLUGINSTATE name=\"\xc3\x28\xff\"/>"), std::nullopt });
    cases.push_back ({ "OverlongZero", blobWithText ("<PLUGINSTATE name=\"\xc0\x80\"/>"), std::nullopt });
    cases.push_back ({ "OverlongSlash", blobWithText ("<PLUGINSTATE name=\"\xe0\x80\xaf\"/>"), std::nullopt });
    cases.push_back ({ "Surrogate", blobWithText ("<PLUGINSTATE name=\"\xed\xa0\x80\"/>"), std::nullopt });
    cases.push_back ({ "BeyondUnicode", blobWithText ("<PLUGINSTATE name=\"\xf4\x90\x80\x80\"/>"), std::nullopt });
    cases.push_back ({ "Utf8LeadByteAtEnd", blobWithText ("<a/>\xe2\x82"), std::nullopt });
    cases.push_back ({ "EntityExpansionBomb",
                       blobWithText ("<!DOCTYPE a [<!ENTITY a \"&a;&a;\">]><a>&a;</a>"), std::nullopt });
    cases.push_back ({ "SelfReferencingEntity",
                       blobWithText ("<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>"), std::nullopt });

    // A character reference cut off by the end of the text once made the library's parser
    // read past the end of its string (found by the state fuzzer).
    cases.push_back ({ "HexReferenceAtEndOfText", blobWithText ("<PLUGINSTATE version=\"1\">&#x"), std::nullopt });
    cases.push_back ({ "HexReferenceAtEndOfAttribute", blobWithText ("<PLUGINSTATE version=\"&#x"), std::nullopt });
    cases.push_back ({ "HexDigitsAtEndOfText", blobWithText ("<PLUGINSTATE version=\"1\">&#x4"), std::nullopt });

    cases.push_back ({ "ProcessingInstructionBeforeText",
                       blobWithText ("<PLUGINSTATE version=\"1\"><?p?>text</PLUGINSTATE>"), std::nullopt });

    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    cases.push_back ({ "DeepNesting", blobWithText (deep), std::nullopt });

    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Malformed, StateBlobRejection, ::testing::ValuesIn (rejectedBlobs()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (StateBlob, NullDataIsRefused)
{
    EXPECT_EQ (StateBlob::readXml (nullptr, 100), nullptr);
    EXPECT_FALSE (StateBlob::readTree (nullptr, 100).isValid());
}

TEST (StateBlob, DeclarationCommentsAndCharacterDataStillRead)
{
    auto blob = blobWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- saved --><PLUGINSTATE version=\"1\"><![CDATA[x]]></PLUGINSTATE>");
    EXPECT_NE (StateBlob::readXml (blob.getData(), static_cast<int> (blob.getSize())), nullptr);
}

TEST (StateBlob, RandomBytesNeverYieldAState)
{
    // Random data with and without a valid header: nothing may crash, and a refused blob
    // asks the model for no change at all.
    std::mt19937 random (1234);
    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock blob (static_cast<size_t> (random() % 300));
        for (size_t i = 0; i < blob.getSize(); ++i)
            static_cast<char*> (blob.getData())[i] = static_cast<char> (random());

        if (round % 2 == 0 && blob.getSize() >= 8)
        {
            const auto magic = juce::ByteOrder::swapIfBigEndian (StateBlob::magicXmlNumber);
            std::memcpy (blob.getData(), &magic, 4);
        }

        const auto tree = StateBlob::readTree (blob.getData(), static_cast<int> (blob.getSize()));
        const auto parts = readInternalStateTree (tree.getChildWithName (StateTreeIds::internalState));
        EXPECT_FALSE (parts.curve.has_value() || parts.fadeout.has_value() || parts.presetState.has_value());
    }
}

TEST (StateBlobText, PresetFileTextWithLineEndsReads)
{
    const std::string text = "\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                             "<PLUGINSTATE version=\"1\">\r\n  <InternalState version=\"1\"/>\r\n</PLUGINSTATE>\r\n";
    auto xml = StateBlob::parseXmlText (text.data(), text.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
}

TEST (StateBlobText, RefusesWhatTheBlobReaderRefuses)
{
    const std::string texts[] = { "<a><?p?>x</a>", "<a name=\"\xc0\x80\"/>", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", "" };
    for (const auto& text : texts)
        EXPECT_EQ (StateBlob::parseXmlText (text.data(), text.size()), nullptr) << text;

    EXPECT_EQ (StateBlob::parseXmlText (nullptr, 10), nullptr);
    const std::string tooLong (static_cast<size_t> (StateBlob::maxXmlTextBytes) + 1, ' ');
    EXPECT_EQ (StateBlob::parseXmlText (tooLong.data(), tooLong.size()), nullptr);
}
