#pragma once

// The host blob around the PLUGINSTATE tree: the XML text in the library's binary wrapping
// (a magic number, the text's length, the UTF-8 text and a terminating zero), byte for byte
// what juce::AudioProcessor::copyXmlToBinary writes. Reading checks the header, the length
// and the text before anything is parsed, so a damaged or hostile blob is refused without a
// large allocation or a deep recursion in the XML parser.
//
// Threads: any; the functions keep no state.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace StateBlob
{
// The first four bytes of a blob (little-endian), as the library writes them.
constexpr juce::uint32 magicXmlNumber = 0x21324356;

// A real state is well under a kilobyte; anything near these limits is not one of ours.
constexpr int maxXmlTextBytes = 1 << 20;

// Upper bound on the number of '<' in the text. The XML parser recurses once per nesting
// level, so this bounds its stack use on host threads with small stacks. A state has twelve.
constexpr int maxMarkupOpenings = 256;

// The XML element in the blob, or null when the blob is not a well-formed one: no data, a
// size of 8 bytes or less (or negative), a wrong magic number, a text length of 0, beyond
// maxXmlTextBytes or beyond the data (truncated), text that is not UTF-8, a document type
// declaration (its entities could expand without bound), a processing instruction other
// than the leading XML declaration (the parser can loop forever on one), too many elements,
// or text that does not parse. Bytes after the text (a client's own trailer) are ignored.
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

// The same checks and parse on plain UTF-8 text of at most maxXmlTextBytes (a preset file's
// contents): the library's XML parser must never see text that fails them.
std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes);

// readXml, then the value tree of the element; an invalid tree when the blob is refused.
juce::ValueTree readTree (const void* data, int sizeInBytes);

// Replaces destination's contents with the blob of the element.
void writeXml (const juce::XmlElement& xml, juce::MemoryBlock& destination);
} // namespace StateBlob
