#include "web/JsonReplyChecker.h"

#include <string>
#include <vector>

namespace
{
    using Text = juce::String::CharPointerType;

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    void skipWhitespace (Text& p)
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
    }

    bool skipLiteral (Text& p, const char* literal)
    {
        for (; *literal != 0; ++literal, ++p)
            if (*p != (juce::juce_wchar) *literal)
                return false;
        return true;
    }

    // p is on the opening quote.
    bool skipString (Text& p)
    {
        for (++p;;)
        {
            const auto c = *p;

            if (c < 0x20)  // the end of the text, or a raw control character
                return false;

            ++p;

            if (c == '"')
                return true;

            if (c != '\\')
                continue;

            const auto escaped = *p;
            if (escaped == 0)
                return false;
            ++p;

            if (escaped == 'u')
            {
                for (int i = 0; i < 4; ++i, ++p)
                    if (juce::CharacterFunctions::getHexDigitValue (*p) < 0)
                        return false;
            }
            else if (escaped != '"' && escaped != '\\' && escaped != '/' && escaped != 'b'
                     && escaped != 'f' && escaped != 'n' && escaped != 'r' && escaped != 't')
            {
                return false;
            }
        }
    }

    // p is on the minus sign or the first digit.
    bool skipNumber (Text& p)
    {
        if (*p == '-')
            ++p;

        if (! isDigit (*p))
            return false;

        // The integer part: JUCE reads it into an int64 whatever follows it.
        static constexpr char largestInteger[] = "9223372036854775807";
        constexpr int largestIntegerDigits = (int) sizeof (largestInteger) - 1;
        char digits[largestIntegerDigits] = {};
        int count = 0;

        if (*p == '0')
        {
            ++p;
            count = 1;
        }
        else
        {
            for (; isDigit (*p); ++p, ++count)
            {
                if (count == largestIntegerDigits)
                    return false;
                digits[count] = (char) *p;
            }

            if (count == largestIntegerDigits
                && std::string (digits, (size_t) count) > std::string (largestInteger))
                return false;
        }

        if (*p == '.')
        {
            ++p;
            if (! isDigit (*p))
                return false;
            while (isDigit (*p))
                ++p;
        }

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (! isDigit (*p))
                return false;

            // JUCE adds up the exponent, leading zeros aside, in an int.
            constexpr int maxExponentDigits = 9;
            while (*p == '0')
                ++p;
            for (int significant = 0; isDigit (*p); ++p)
                if (++significant > maxExponentDigits)
                    return false;
        }

        return true;
    }

    // What the reader expects next.
    enum class Expect { value, valueOrEndOfArray, keyOrEndOfObject, key, colon, separatorOrEnd };
}

bool JsonReplyChecker::isSafeToParse (const juce::String& text, int maxDepth)
{
    // One entry per open container: true for an object, false for an array. Followed by
    // hand instead of by recursion, so no text can exhaust the stack here either.
    std::vector<bool> open;
    auto expect = Expect::value;
    auto p = text.getCharPointer();

    for (;;)
    {
        skipWhitespace (p);
        const auto c = *p;

        switch (expect)
        {
            case Expect::value:
            case Expect::valueOrEndOfArray:
                if (c == ']' && expect == Expect::valueOrEndOfArray)
                {
                    ++p;
                    open.pop_back();
                    expect = Expect::separatorOrEnd;
                }
                else if (c == '[' || c == '{')
                {
                    if ((int) open.size() >= maxDepth)
                        return false;
                    ++p;
                    open.push_back (c == '{');
                    expect = c == '{' ? Expect::keyOrEndOfObject : Expect::valueOrEndOfArray;
                }
                else
                {
                    const bool read = c == '"'                 ? skipString (p)
                                    : c == '-' || isDigit (c)  ? skipNumber (p)
                                    : c == 't'                 ? skipLiteral (p, "true")
                                    : c == 'f'                 ? skipLiteral (p, "false")
                                    : c == 'n'                 ? skipLiteral (p, "null")
                                                               : false;
                    if (! read)
                        return false;
                    expect = Expect::separatorOrEnd;
                }
                break;

            case Expect::keyOrEndOfObject:
            case Expect::key:
                if (c == '}' && expect == Expect::keyOrEndOfObject)
                {
                    ++p;
                    open.pop_back();
                    expect = Expect::separatorOrEnd;
                }
                else if (c == '"' && skipString (p))
                {
                    expect = Expect::colon;
                }
                else
                {
                    return false;
                }
                break;

            case Expect::colon:
                if (c != ':')
                    return false;
                ++p;
                expect = Expect::value;
                break;

            case Expect::separatorOrEnd:
                if (open.empty())
                    return c == 0;  // nothing may follow the value but whitespace

                if (c == ',')
                {
                    ++p;
                    expect = open.back() ? Expect::key : Expect::value;
                }
                else if (c == (open.back() ? '}' : ']'))
                {
                    ++p;
                    open.pop_back();
                }
                else
                {
                    return false;
                }
                break;
        }
    }
}
