#include <gtest/gtest.h>

#include "host/utils/Bson.h"

namespace {

TEST(Bson, EmptyTextGivesEmptyObject) {
    EXPECT_TRUE(utils::utf8StringToBson("").isEmpty());
    EXPECT_TRUE(utils::utf8StringToBsonEx("").isEmpty());
}

TEST(Bson, MalformedTextAndNullThrow) {
    for (const char* bad : {"null", "{", "{\"a\":}", "[1,", "not json", "{\"a\":1}}"}) {
        EXPECT_THROW(utils::utf8StringToBson(bad), bson::MsgAssertionException) << bad;
        EXPECT_THROW(utils::utf8StringToBsonEx(bad), bson::MsgAssertionException) << bad;
    }
}

TEST(Bson, ReadsFieldsByKey) {
    bson::BSONObj o = utils::utf8StringToBson("{\"ids\": [1, 2], \"name\": \"\xE4\xB8\xAD\"}");
    EXPECT_EQ(bson::Array, o["ids"].type());
    EXPECT_EQ("\xE4\xB8\xAD", o["name"].String());
}

TEST(Bson, ExTurnsEscapesIntoUtf8AndKeepsJsonSpecials) {
    bson::BSONObj o = utils::utf8StringToBsonEx(
        "{\"name\": \"\\u4e2d\\u6587\", \"q\": \"a\\u0022b\\u005cc\", \"pair\": \"\\uD83D\\uDE00\", \"nl\": \"x\\u000Ay\"}");
    EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87", o["name"].String());
    EXPECT_EQ("a\"b\\c", o["q"].String());
    EXPECT_EQ("\xF0\x9F\x98\x80", o["pair"].String());
    EXPECT_EQ("x\ny", o["nl"].String());
}

}  // namespace
