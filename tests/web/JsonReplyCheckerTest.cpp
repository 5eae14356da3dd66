#include "web/JsonReplyChecker.h"

#include <gtest/gtest.h>

TEST (JsonReplyChecker, AcceptsStrictJsonWithinTheNestingLimit)
{
    const struct { const char* json; int limit; } cases[] = {
        { "{}", 1 },
        { " \t\r\n{ \"a\" : [ 1 , -2.5e-3 , true , false , null , \"x\" ] } \n", 2 },
        { "{\"a\": []}", 2 },
        { "[[[]]]", 3 },
        { "{\"a\": \"[[[[[[\"}", 1 },
        { "{\"a\": \"\\\"[[[\"}", 1 },
        { "{\"a\": \"'\", \"b\": []}", 2 },
        { "[\"\\\\\", \"\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"]", 1 },
        { "\"a string alone\"", 0 },
        { "0", 0 },
        { "-0.0E+0", 0 },
        { "9223372036854775807", 0 },
        { "-9223372036854775807", 0 },
        { "0.000000000000000000000000000000000000000000000000000000001", 0 },
        { "1e999999999", 0 },
        { "1e-000000000000000000999999999", 0 },
        { "12.5E9", 0 },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (JsonReplyChecker::isSafeToParse (juce::String::fromUTF8 (c.json), c.limit)) << c.json << " limit " << c.limit;

    EXPECT_TRUE (JsonReplyChecker::isSafeToParse (juce::String::fromUTF8 ("{\"ad_copy\": \"Grüße, 日本\"}"), 1));
}

TEST (JsonReplyChecker, RefusesDepthBeyondTheLimit)
{
    const struct { const char* json; int limit; } cases[] = {
        { "{\"a\": []}", 1 },
        { "[[[]]]", 2 },
        { "[]", 0 },
        { "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", 16 },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (JsonReplyChecker::isSafeToParse (c.json, c.limit)) << c.json << " limit " << c.limit;
}

// What JUCE's parser reads beyond JSON is where a check that imitates it can go wrong:
// none of it passes.
TEST (JsonReplyChecker, RefusesWhatIsNotStrictJson)
{
    const char* cases[] = {
        "",
        "   ",
        "['\"', []]",                  // single-quoted strings
        "{\"a\": 'x'}",
        "[-\"]",                       // JUCE reads any character after a minus as a digit
        "[- 1]",
        "[-]",
        "[\"unterminated",
        "[\"bad escape \\a\"]",
        "[\"short escape \\u12\"]",
        "[\"escape at the end \\",
        "[\"raw\ttab\"]",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[1e+]",
        "[+1]",
        "[0x10]",
        "[NaN]",
        "[Infinity]",
        "[tru]",
        "[nul]",
        "[1,]",
        "[,1]",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "{'a': 1}",
        "{a: 1}",
        "{\"a\": 1]",
        "[1}",
        "]]]]{}",
        "{} {}",
        "{} x",
        "[1 2]",
        "[\"a\" \"b\"]",
    };

    for (const auto* json : cases)
        EXPECT_FALSE (JsonReplyChecker::isSafeToParse (json, 16)) << json;
}

// JUCE adds up an integer part in an int64 and an exponent in an int.
TEST (JsonReplyChecker, RefusesNumbersThatOverflowWhileRead)
{
    const char* cases[] = {
        "9223372036854775808",
        "-9223372036854775808",
        "10000000000000000000",
        "123456789012345678901234567890",
        "12345678901234567890.5",
        "99999999999999999999e-5",
        "1e9999999999",
        "1e-1000000000",
        "1E+00000000001234567890",
    };

    for (const auto* number : cases)
    {
        EXPECT_FALSE (JsonReplyChecker::isSafeToParse (number, 16)) << number;
        EXPECT_FALSE (JsonReplyChecker::isSafeToParse ("{\"a\": [" + juce::String (number) + "]}", 16)) << number;
    }
}
