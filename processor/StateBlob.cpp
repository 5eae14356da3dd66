#include "processor/StateBlob.h"

namespace StateBlob
{
namespace
{
constexpr int headerBytes = 8;

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF. The
// library's own check lets an overlong zero ("\xc0\x80") through, and its string copy then
// disagrees with its length count about where the text ends and writes past the buffer.
bool isWellFormedUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        unsigned char lowest = 0x80, highest = 0xbf;   // bounds of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)       { extra = 1; }
        else if (lead == 0xe0)                  { extra = 2; lowest = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  { extra = 2; }
        else if (lead == 0xed)                  { extra = 2; highest = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  { extra = 2; }
        else if (lead == 0xf0)                  { extra = 3; lowest = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  { extra = 3; }
        else if (lead == 0xf4)                  { extra = 3; highest = 0x8f; }
        else                                    { return false; }

        if (numBytes - i <= extra)
            return false;

        if (text[i + 1] < lowest || text[i + 1] > highest)
            return false;

        for (int k = 2; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}

// Markup that the state never contains and that the XML parser handles unsafely:
// - a document type declaration can define entities that expand into each other without
//   bound;
// - a processing instruction after the start makes the parser loop forever when text
//   follows it inside an element ("<a><?p?>x</a>"): it skips the instruction as white
//   space, then rolls back to it for the text and never moves on.
// The XML declaration at the start, comments and character data sections are
// harmless and still allowed.
bool hasOnlyPlainMarkup (const char* text, int numBytes)
{
    // The declaration may follow a byte order mark and white space (a hand-edited file).
    int declarationStart = 0;

    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        declarationStart = 3;

    while (declarationStart < numBytes && juce::CharacterFunctions::isWhitespace (text[declarationStart]))
        ++declarationStart;

    int openings = 0;

    for (int i = 0; i < numBytes; ++i)
    {
        if (text[i] != '<')
            continue;

        if (++openings > maxMarkupOpenings)
            return false;

        if (i > declarationStart && i + 1 < numBytes && text[i + 1] == '?')
            return false;

        if (i + 1 < numBytes && text[i + 1] == '!')
        {
            const auto* rest = text + i + 2;
            const auto remaining = numBytes - i - 2;
            const bool isComment = remaining >= 2 && std::memcmp (rest, "--", 2) == 0;
            const bool isCData = remaining >= 7 && std::memcmp (rest, "[CDATA[", 7) == 0;

            if (! (isComment || isCData))
                return false;
        }
    }

    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magicXmlNumber)
        return {};

    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength == 0
        || declaredLength > static_cast<juce::uint32> (maxXmlTextBytes)
        || declaredLength > static_cast<juce::uint32> (sizeInBytes - headerBytes))
        return {};

    return parseXmlText (bytes + headerBytes, declaredLength);
}

std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > static_cast<size_t> (maxXmlTextBytes))
        return {};

    // The text stops at its first zero byte, as the library reads it.
    const auto textLength = static_cast<int> (std::find (utf8, utf8 + numBytes, '\0') - utf8);

    if (textLength == 0)
        return {};

    // A zero-terminated copy: the library's UTF-8 decoder reads continuation bytes without
    // looking at the end of the range, so it must never see an unterminated buffer.
    juce::HeapBlock<char> terminated (static_cast<size_t> (textLength) + 1, true);
    std::memcpy (terminated.get(), utf8, static_cast<size_t> (textLength));

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (terminated.get()), textLength))
        return {};

    if (! hasOnlyPlainMarkup (terminated.get(), textLength))
        return {};

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (terminated.get())));
}

juce::ValueTree readTree (const void* data, int sizeInBytes)
{
    if (auto xml = readXml (data, sizeInBytes))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

void writeXml (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    {
        juce::MemoryOutputStream out (destination, false);
        out.writeInt (static_cast<int> (magicXmlNumber));
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto textLength = static_cast<juce::uint32> (destination.getSize() - headerBytes - 1);
    const auto littleEndianLength = juce::ByteOrder::swapIfBigEndian (textLength);
    std::memcpy (static_cast<char*> (destination.getData()) + 4, &littleEndianLength, sizeof (littleEndianLength));
}
} // namespace StateBlob
