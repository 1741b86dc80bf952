#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include <boost/thread/thread.hpp>

#include "host/utils/Bson.h"
#include "tests/support/DecimalCommaLocale.h"

namespace {

// The three readers of JSON texts; readJson alone ignores what follows the
// first object.
struct Reader {
    const char* name;
    bson::BSONObj (*read)(const std::string&);
};
const Reader kReaders[] = {
    {"readJson", &utils::readJson},
    {"utf8StringToBson", &utils::utf8StringToBson},
    {"utf8StringToBsonEx", &utils::utf8StringToBsonEx},
};

bool reads(const Reader& reader, const std::string& text) {
    try {
        reader.read(text);
        return true;
    } catch (const bson::MsgAssertionException&) {
        return false;
    }
}

TEST(Bson, EmptyTextGivesEmptyObject) {
    for (const Reader& reader : kReaders) EXPECT_TRUE(reader.read("").isEmpty()) << reader.name;
}

TEST(Bson, MalformedTextAndNullThrow) {
    for (const char* bad : {"null", "{", "{\"a\":}", "[1,", "not json"}) {
        for (const Reader& reader : kReaders)
            EXPECT_THROW(reader.read(bad), bson::MsgAssertionException) << reader.name << ": " << bad;
    }
    // Text after the object: only readJson reads as the library reads.
    EXPECT_EQ(1, utils::readJson("{\"a\":1}}").getIntField("a"));
    EXPECT_THROW(utils::utf8StringToBson("{\"a\":1}}"), bson::MsgAssertionException);
    EXPECT_THROW(utils::utf8StringToBsonEx("{\"a\":1}}"), bson::MsgAssertionException);
}

TEST(Bson, ReadsFieldsByKey) {
    bson::BSONObj o = utils::utf8StringToBson("{\"ids\": [1, 2], \"name\": \"\xE4\xB8\xAD\"}");
    EXPECT_EQ(bson::Array, o["ids"].type());
    EXPECT_EQ("\xE4\xB8\xAD", o["name"].String());
}

// Both readers decode escapes by one rule: a surrogate pair is one
// character of four bytes; escapes of JSON's specials give the character.
TEST(Bson, EscapesReadAlikeInEveryReader) {
    struct Case {
        const char* escaped;  // between the quotes of {"s": "..."}
        std::string value;
    };
    const Case cases[] = {
        {"\\uD801\\uDC37", "\xF0\x90\x90\xB7"},
        {"\\ud83d\\ude00!", "\xF0\x9F\x98\x80!"},
        {"\\u4e2d\\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"a\\u0022b\\u005cc", "a\"b\\c"},
        {"x\\u000Ay", "x\ny"},
        {"\\\\uD801\\\\uDC37", "\\uD801\\uDC37"},  // escaped backslashes: no escape
        {"\\uD801", "\xED\xA0\x81"},               // a lone surrogate: its three bytes
        {"\\uDC37\\uD801", "\xED\xB0\xB7\xED\xA0\x81"},  // the wrong order: two lone ones
    };
    for (const Case& c : cases) {
        for (const Reader& reader : kReaders) {
            const bson::BSONObj o = reader.read(std::string("{\"s\": \"") + c.escaped + "\"}");
            EXPECT_EQ(c.value, o["s"].String()) << reader.name << ": " << c.escaped;
        }
    }
}

// `depth` levels of nesting: arrays under the outermost object, ending in 1.
std::string nestedArrays(int depth) {
    return "{\"a\":" + std::string(depth - 1, '[') + "1" + std::string(depth - 1, ']') + "}";
}
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

// Nesting up to the limit reads; one level more is malformed, in every
// reader, however the depth is reached; brackets in strings and regular
// expressions do not count, and the quotes inside them open nothing.
void checkNestingLimit() {
    const int limit = utils::kMaxJsonDepth;
    const std::string deep(1000, '[');
    struct Case {
        const char* label;
        std::string text;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"arrays at the limit", nestedArrays(limit), true},
        {"arrays past the limit", nestedArrays(limit + 1), false},
        {"objects at the limit", nestedObjects(limit), true},
        {"objects past the limit", nestedObjects(limit + 1), false},
        {"an outermost array past the limit", std::string(limit + 1, '[') + std::string(limit + 1, ']'), false},
        {"100000 unclosed arrays", "{\"content\":" + std::string(100000, '['), false},
        {"100000 unclosed objects", [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "{\"a\":";
             return t;
         }(), false},
        {"brackets in a string", "{\"s\": \"" + deep + "\"}", true},
        {"brackets after an escaped quote", "{\"s\": \"\\\"" + deep + "\"}", true},
        {"brackets in a single-quoted string", "{'s': '\"" + deep + "'}", true},
        {"brackets in a regular expression", "{\"r\": /" + deep + "/}", true},
        {"an escaped slash in a regular expression", "{\"r\": /\\/" + deep + "/}", true},
        {"deep after an escaped backslash", "{\"s\": \"\\\\\", \"t\": " + nestedArrays(limit + 1).substr(5), false},
        {"deep after a single quote in a double-quoted string",
         "{\"s\": \"'\", \"t\": " + nestedArrays(limit + 1).substr(5), false},
        {"deep after a double quote in a single-quoted string",
         "{\"s\": '\"', \"t\": " + nestedArrays(limit + 1).substr(5), false},
        {"deep after a quote in a regular expression", "{\"r\": /'/, \"t\": " + nestedArrays(limit + 1).substr(5),
         false},
        {"closed levels do not add up", "{\"a\": [" + std::string(limit - 2, '[') + std::string(limit - 2, ']') +
                                            ", " + std::string(limit - 2, '[') + std::string(limit - 2, ']') + "]}",
         true},
    };
    for (const Case& c : cases) {
        for (const Reader& reader : kReaders) EXPECT_EQ(c.reads, reads(reader, c.text)) << reader.name << ": " << c.label;
    }
    // Text after the first object is not read by readJson, nor counted.
    EXPECT_TRUE(reads(kReaders[0], "{\"a\": 1} " + std::string(100000, '[')));
    EXPECT_FALSE(reads(kReaders[1], "{\"a\": 1} " + std::string(100000, '[')));
}

TEST(Bson, NestingDeeperThanTheLimitIsMalformed) { checkNestingLimit(); }

// The same on a thread whose stack is 1 MB.
TEST(Bson, NestingLimitHoldsOnSmallStackThreads) {
    boost::thread::attributes attributes;
    attributes.set_stack_size(1024 * 1024);
    boost::thread thread(attributes, [] { checkNestingLimit(); });
    thread.join();
}

// Numbers read with the decimal point '.', whatever the locale; the calling
// thread's locale is back afterwards, after a refused text too.
void checkNumbers() {
    struct Case {
        const char* json;
        std::vector<double> values;  // of the array "x"
    };
    const Case cases[] = {
        {"{\"x\": [1,2,3]}", {1, 2, 3}},
        {"{\"x\": [1.5, -0.25, 2.5e3, 1E-2]}", {1.5, -0.25, 2500, 0.01}},
        {"{\"x\": [1,5]}", {1, 5}},
    };
    for (const Case& c : cases) {
        for (const Reader& reader : kReaders) {
            const bson::BSONObj o = reader.read(c.json);
            std::vector<double> values;
            for (const bson::BSONElement& e : o["x"].Array()) values.push_back(e.number());
            EXPECT_EQ(c.values, values) << reader.name << ": " << c.json;
        }
    }
    const std::string point = std::localeconv()->decimal_point;
    EXPECT_FALSE(reads(kReaders[0], "{\"x\": 1,5 }"));
    EXPECT_EQ(point, std::localeconv()->decimal_point);
}

TEST(Bson, NumbersInTheClassicLocale) { checkNumbers(); }

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(Bson, NumbersIgnoreAGlobalStreamLocaleWithDecimalComma) {
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    checkNumbers();
    std::locale::global(old);
}

TEST(Bson, NumbersIgnoreACLocaleWithDecimalComma) {
    pqtest::DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.why();
    checkNumbers();
    EXPECT_STREQ(",", std::localeconv()->decimal_point);
}

}  // namespace
