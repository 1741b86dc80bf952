#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Text.h"
#include "tests/support/DecimalCommaLocale.h"

namespace {

const std::string kUtf8 = "\xE4\xB8\xAD\xE6\x96\x87 ab";  // "中文 ab"
const std::string kGbk = "\xD6\xD0\xCE\xC4 ab";

TEST(Text, GbkRoundTrip) {
    std::string text = kUtf8;
    utils::safeUtf82Gbk(text);
    EXPECT_EQ(kGbk, text);
    utils::safeGbk2Utf8(text);
    EXPECT_EQ(kUtf8, text);
}

TEST(Text, TextThatDoesNotConvertStaysAsItIs) {
    const std::vector<std::string> notUtf8ToGbk = {
        "ab \xF0\x9F\x98\x80",      // an emoji has no GBK form
        "\xE4\xB8\xAD\xFF",         // invalid UTF-8 after a good character
        "\xE4\xB8",                 // truncated sequence
    };
    for (const std::string& original : notUtf8ToGbk) {
        std::string text = original;
        utils::safeUtf82Gbk(text);
        EXPECT_EQ(original, text);
    }
    std::string truncatedGbk = "ab\xD6";
    utils::safeGbk2Utf8(truncatedGbk);
    EXPECT_EQ("ab\xD6", truncatedGbk);
    std::string ascii = "plain";
    utils::safeUtf82Gbk(ascii);
    EXPECT_EQ("plain", ascii);
}

TEST(Text, JsonEscape) {
    EXPECT_EQ("a\\\"b\\\\c", utils::jsonEscape("a\"b\\c"));
    EXPECT_EQ("\\n\\r\\t\\b\\f\\u0001\\u001f", utils::jsonEscape("\n\r\t\b\f\x01\x1f"));
    // Everything else byte for byte: '/', DEL, UTF-8 and GBK bytes.
    const std::string other = "/\x7f" + kUtf8 + kGbk;
    EXPECT_EQ(other, utils::jsonEscape(other));
    EXPECT_EQ(std::string("\\u0000", 6), utils::jsonEscape(std::string("\0", 1)));
}

TEST(Text, SplitKeepsEmptyPieces) {
    typedef std::vector<std::string> V;
    EXPECT_EQ((V{"1001", "0"}), utils::split("1001:0", ":"));
    EXPECT_EQ((V{"", "a", "", "b", ""}), utils::split(":a::b:", ":"));
    EXPECT_EQ((V{"a", "b", "c"}), utils::split("a|b,c", "|,"));
    EXPECT_EQ((V{""}), utils::split("", ":"));
    EXPECT_EQ((V{"a:b"}), utils::split("a:b", ""));
}

// Escapes become characters of the host's code page (GBK); a character that
// GBK cannot hold stays as its escape text.
TEST(Text, UFormatEscapesBecomeGbkCharacters) {
    struct Case {
        const char* in;
        const char* out;
        const char* kept;  // the escape logged as kept, or null
    };
    const Case cases[] = {
        {"\\u4e2d\\u6587", "\xD6\xD0\xCE\xC4", nullptr},
        {"\\u8AA0", "\xD5\x5C", nullptr},                 // a trail byte 0x5C
        {"a\\u0041b", "aAb", nullptr},
        {"\\u0022\\u005c", "\"\\", nullptr},
        {"\\uD83D\\uDE00", "\\uD83D\\uDE00", "\\uD83D\\uDE00"},  // surrogate pair: no GBK form
        {"x\\u0e01y", "x\\u0e01y", "\\u0e01"},            // Thai: no GBK form
        {"\\uD83D x", "\\uD83D x", nullptr},              // lone high surrogate stays
        {"\\uDE00", "\\uDE00", nullptr},                  // lone low surrogate stays
        {"\\u12", "\\u12", nullptr},                      // too short
        {"\\u12G4", "\\u12G4", nullptr},                  // not hex
        {"\\\\u0041", "\\\\u0041", nullptr},              // escaped backslash, then letters
        {"\\n\\u00e9", "\\n\xA8\xA6", nullptr},
        {"end\\", "end\\", nullptr},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        utils::safeUFormatToString(text);
        EXPECT_EQ(c.out, text) << c.in;
    }
}

// A UTF-8 JSON text made into GBK JSON reads back as the GBK texts, names
// with a 0x5C second byte, escapes and JSON specials included.
TEST(Text, Utf8JsonToGbkReadsBackAsTheGbkTexts) {
    struct Case {
        const char* json;  // {"s": ...}
        std::string value;  // the string the JSON reader gives afterwards
        const char* kept;
    };
    const Case cases[] = {
        {"{\"s\": \"誠信\"}", "\xD5\x5C\xD0\xC5", nullptr},
        {"{\"s\": \"\\u8aa0\\u4fe1\"}", "\xD5\x5C\xD0\xC5", nullptr},
        {"{\"s\": \"誠\\\"\\\\\\n\"}", "\xD5\x5C\"\\\n", nullptr},
        {"{\"s\": \"\\u0022\\u005c\\u0001中\"}", "\"\\\x01\xD6\xD0", nullptr},
        {"{\"s\": \"\\u0e01誠\"}", "\\u0e01\xD5\x5C", "\\u0e01"},  // no GBK form: the escape text
        {"{\"s\": \"\\uD83D\\uDE00\"}", "\\uD83D\\uDE00", "\\uD83D\\uDE00"},
        {"{\"s\": \"plain\"}", "plain", nullptr},
    };
    for (const Case& c : cases) {
        std::string json = c.json;
        std::vector<std::string> kept;
        utils::utf8JsonToGbk(json, &kept);
        const bson::BSONObj obj = bson::fromjson(json);
        EXPECT_EQ(std::string(obj.getStringField("s")), c.value) << c.json;
        EXPECT_EQ(kept, c.kept ? std::vector<std::string>{c.kept} : std::vector<std::string>()) << c.json;
    }
    std::string ascii = "{\"a\": \"x\\\\y\"}";
    utils::utf8JsonToGbk(ascii);
    EXPECT_EQ(ascii, "{\"a\": \"x\\\\y\"}");  // ASCII stays byte for byte
}

// Only the byte that is no character is shown as it is: the characters
// before and after it keep their places.
TEST(Text, DisplayShowsEachGbkCharacterAndOnlyTheBrokenByteAsItIs) {
    const std::string zhong = "\xE4\xB8\xAD";  // 中 in UTF-8 (GBK D6 D0)
    const std::string wen = "\xE6\x96\x87";    // 文 in UTF-8 (GBK CE C4)
    struct Case {
        const char* label;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a lone lead byte at the end", "\xD6\xD0\x81", zhong + "\x81"},
        {"a lone lead byte before ASCII", "\xD6\xD0\x81 x", zhong + "\x81 x"},
        {"a lead byte without a second byte, then a character", "\xD6\xD0\xFF\xCE\xC4", zhong + "\xFF" + wen},
        {"a lone lead byte first", "\x81 \xD6\xD0", "\x81 " + zhong},
        {"a second byte in the ASCII range", "\x81\x40\xD6\xD0", "\xE4\xB8\x82" + zhong},
        {"the euro sign of the code page", "\xD6\xD0\x80", zhong + "\xE2\x82\xAC"},
        {"GBK converted whole", kGbk, kUtf8},
        {"UTF-8 as it is", kUtf8, kUtf8},
        {"a UTF-8 run beside ASCII", "ab" + zhong + "c", "ab" + zhong + "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, utils::displayUtf8(c.text)) << c.label;
}

// Formats and parses under the current locales.
void checkNumbers() {
    EXPECT_EQ("0.1", utils::formatDoubleNumber(0.1L, 0));
    EXPECT_EQ("2147483647", utils::formatDoubleNumber(2147483647.0L, 0));
    EXPECT_EQ("-3.25", utils::formatDoubleNumber(-3.25L, 0));
    EXPECT_EQ("1e+20", utils::formatDoubleNumber(1e20L, 0));
    EXPECT_EQ("3.14", utils::formatDoubleNumber(3.14159L, 2));
    EXPECT_EQ("2.000", utils::formatDoubleNumber(2.0L, 3));
    double v = 0;
    EXPECT_TRUE(utils::parseDouble("  12.5 ", v));
    EXPECT_EQ(12.5, v);
    EXPECT_TRUE(utils::parseDouble("+1e3", v));
    EXPECT_EQ(1000.0, v);
    EXPECT_TRUE(utils::parseDouble("-0.25", v));
    EXPECT_EQ(-0.25, v);
    // A number too small for a double reads as strtod reads it: zero, or the
    // nearest denormal.
    struct Tiny {
        const char* text;
        double value;
    };
    for (const Tiny& t : {Tiny{"1e-400", 0.0}, Tiny{"-1e-400", -0.0}, Tiny{" 0.1e-330 ", 0.0},
                          Tiny{"5e-324", 4.9406564584124654e-324}, Tiny{"2.5e-320", 2.5e-320}}) {
        v = 7;
        EXPECT_TRUE(utils::parseDouble(t.text, v)) << t.text;
        EXPECT_EQ(t.value, v) << t.text;
        EXPECT_EQ(std::signbit(t.value), std::signbit(v)) << t.text;
    }
    v = 7;
    for (const char* bad : {"", "  ", "12,5", "12.5x", "abc", "null", "+-1", "inf", "nan", "1e999", "-1e999",
                            "1e-400x", "0x10"}) {
        EXPECT_FALSE(utils::parseDouble(bad, v)) << bad;
        EXPECT_EQ(7, v) << bad;
    }
}

TEST(Text, NumbersInTheClassicLocale) { checkNumbers(); }

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(Text, NumbersIgnoreAGlobalStreamLocaleWithDecimalComma) {
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    checkNumbers();
    std::locale::global(old);
}

TEST(Text, NumbersIgnoreACLocaleWithDecimalComma) {
    pqtest::DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.why();
    checkNumbers();
}

}  // namespace
