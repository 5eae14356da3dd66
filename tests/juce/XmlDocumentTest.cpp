// JUCE's XML parser as the plug-in builds it (patches/juce/): host states, preset files and the
// settings file all reach it, as they do in any JUCE program that reads XML. Whatever text it
// gets, it returns, and it returns on a host thread's small stack.
//
// Each document is parsed on a thread of its own with a 512 KB stack (a common size for the
// threads a host calls from; the shipped parser needs about 300 bytes per nesting level), so a
// parser that never returns fails the test instead of hanging it, and one that recurses
// without bound overflows that stack.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace
{
// AddressSanitizer's frames are several times larger (about 2 KB per nesting level here), so
// the sanitized tree gives the parser a proportionally larger stack.
#if defined (__SANITIZE_ADDRESS__)
constexpr size_t parseThreadStackBytes = 4 * 1024 * 1024;
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
constexpr size_t parseThreadStackBytes = 4 * 1024 * 1024;
 #else
constexpr size_t parseThreadStackBytes = 512 * 1024;
 #endif
#else
constexpr size_t parseThreadStackBytes = 512 * 1024;
#endif
constexpr int parseTimeoutMs = 5000;

class ParseThread final : public juce::Thread
{
public:
    explicit ParseThread (juce::String textToParse)
        : juce::Thread ("XML parse", parseThreadStackBytes), text (std::move (textToParse)) {}

    void run() override
    {
        result = juce::parseXML (text);
        finished.signal();
    }

    const juce::String text;
    std::unique_ptr<juce::XmlElement> result;
    juce::WaitableEvent finished;
};

// The parsed document (null when it was refused), or nothing when the parser had not returned
// within the time. A parser that never returns is left running; the test's process ends it.
std::optional<std::unique_ptr<juce::XmlElement>> parseOnHostSizedThread (const juce::String& text)
{
    auto thread = std::make_unique<ParseThread> (text);

    if (! thread->startThread())
        return std::nullopt;

    if (! thread->finished.wait (parseTimeoutMs))
    {
        thread.release();
        return std::nullopt;
    }

    thread->stopThread (-1);
    return std::move (thread->result);
}

// Built when a test runs: a million levels make a 7 MB text.
juce::String nested (int depth, bool closed)
{
    std::string text;
    text.reserve ((size_t) depth * 7);

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    if (closed)
        for (int i = 0; i < depth; ++i)
            text += "</a>";

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

struct DocumentCase
{
    const char* name;
    std::function<juce::String()> text;
    // The root's text content when the document must parse; nothing when it must be refused.
    std::optional<juce::String> parsedText;
};

void PrintTo (const DocumentCase& c, std::ostream* os) { *os << c.name; }

std::vector<DocumentCase> documents()
{
    return {
        // A processing instruction inside an element is skipped like a comment. Before, the
        // parser skipped it as white space, rolled back to it to read the text, stopped
        // there, and started again: forever (a 31-byte settings file hung the plug-in).
        { "ProcessingInstructionBeforeText", [] { return juce::String ("<PROPERTIES><?p?>x</PROPERTIES>"); }, juce::String ("x") },
        { "ProcessingInstructionInsideText", [] { return juce::String ("<a>x<?p q?>y</a>"); }, juce::String ("xy") },
        { "CommentBeforeText", [] { return juce::String ("<a><!--c-->x</a>"); }, juce::String ("x") },
        { "UnterminatedProcessingInstruction", [] { return juce::String ("<a>x<?p</a>"); }, std::nullopt },

        // Nesting is bounded: each level is a recursion of the parser (and later of every
        // reader and of the element's destructor).
        { "NestingOfARealDocument", [] { return nested (100, true); }, juce::String() },
        { "MillionNestedElements", [] { return nested (1000000, true); }, std::nullopt },
        { "MillionUnclosedElements", [] { return nested (1000000, false); }, std::nullopt },
    };
}

class XmlDocumentParsing : public ::testing::TestWithParam<DocumentCase> {};
} // namespace

TEST_P (XmlDocumentParsing, ReturnsOnAHostThreadsStack)
{
    const auto& document = GetParam();
    auto parsed = parseOnHostSizedThread (document.text());
    ASSERT_TRUE (parsed.has_value()) << "the parser did not return within " << parseTimeoutMs << " ms";

    if (! document.parsedText.has_value())
    {
        EXPECT_EQ (parsed->get(), nullptr);
        return;
    }

    ASSERT_NE (parsed->get(), nullptr);
    EXPECT_EQ ((*parsed)->getAllSubText(), *document.parsedText);
}

INSTANTIATE_TEST_SUITE_P (JuceXml, XmlDocumentParsing, ::testing::ValuesIn (documents()),
                          [] (const auto& info) { return std::string (info.param.name); });
