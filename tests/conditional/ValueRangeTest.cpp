// The range tests of the base library and the BSON form of the
// conditional-category records.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "host/records/ConditionalRecords.h"
#include "host/vkbase/ValueRange.h"
#include "host/vkbase/VkBase.h"

namespace {

using pqservice::CConditionalCategory;
using pqservice::CValueRange;

// Fills only the numeric side of a range; the two text bounds stay as the constructor left them.
// In the cases below, type 0 means no bound, 1 a bound that includes its own value and 2 one that
// excludes it, so (1, 5) accepts 5 and (2, 5) does not.
CValueRange range(int lowerType, double lower, int upperType, double upper) {
    CValueRange r;
    r.m_nLowerType = lowerType;
    r.m_dLower = lower;
    r.m_nUpperType = upperType;
    r.m_dUpper = upper;
    return r;
}

TEST(ValueRange, NumericBounds) {
    // NaN must be refused both as the value, even when neither side has a bound, and as a bound in
    // use. A check written as "reject if value < lower" would let it through, because comparisons
    // with NaN are false.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CValueRange r;
        double value;
        bool expected;
    } cases[] = {
        {range(0, 5, 0, 1), -1e300, true},  // no bounds: the numbers are ignored
        {range(1, 5, 0, 0), 5, true},
        {range(2, 5, 0, 0), 5, false},
        {range(2, 5, 0, 0), 5.000001, true},
        {range(0, 0, 1, 5), 5, true},
        {range(0, 0, 2, 5), 5, false},
        {range(0, 0, 2, 5), -1e300, true},
        {range(1, 1, 1, 2), 0.999, false},
        {range(1, 1, 1, 2), 2.001, false},
        {range(1, 2, 1, 1), 1.5, false},    // empty range
        {range(1, 0, 0, 0), DBL_MAX, true},
        {range(0, 0, 0, 0), nan, false},
        {range(1, nan, 0, 0), 1, false},
        {range(3, 0, 0, 0), 1, false},      // unknown bound type
        {range(0, 0, -1, 0), 1, false},
    };
    // The loop reports the same source line for each row, so the bounds and the value are streamed
    // to tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(pqservice::isValueInRange(c.value, &c.r), c.expected)
            << c.r.m_nLowerType << ":" << c.r.m_dLower << " " << c.r.m_nUpperType << ":" << c.r.m_dUpper << " "
            << c.value;
    // A missing range is refused, unlike a range whose two types are 0, which accepts ordinary
    // numbers.
    EXPECT_FALSE(pqservice::isValueInRange(1, nullptr));
}

TEST(ValueRange, TextBoundsByRating) {
    auto textRange = [](int lowerType, const std::string& lower, int upperType, const std::string& upper) {
        CValueRange r;
        r.m_nLowerType = lowerType;
        r.m_strLower = lower;
        r.m_nUpperType = upperType;
        r.m_strUpper = upper;
        // Lower above upper describes an interval that holds no number, so a comparison that used
        // these fields would lose rows expected to be true.
        r.m_dLower = 1e9;  // the numeric bounds play no part
        r.m_dUpper = -1e9;
        return r;
    };
    // The rows fix the rating order BBB < A and AA- < AA < AA+ < AAA, which plain text order does
    // not give. A text that is no rating passes when there are no bounds ("anything") but fails a
    // lower bound of A ("unrated").
    struct Case {
        CValueRange r;
        const char* value;
        bool expected;
    } cases[] = {
        {textRange(1, "AA", 0, ""), "AA", true},
        {textRange(1, "AA", 0, ""), "AA+", true},
        {textRange(1, "AA", 0, ""), "AA-", false},
        {textRange(2, "AA", 0, ""), "AA", false},
        {textRange(1, "AA-", 2, "AAA"), "AA+", true},
        {textRange(1, "AA-", 2, "AAA"), "AAA", false},
        {textRange(0, "", 1, "A"), "BBB", true},
        {textRange(0, "", 0, ""), "anything", true},
        {textRange(1, "A", 0, ""), "unrated", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pqservice::isStringValueInRange(c.value, &c.r, &pqservice::compareBondRating), c.expected)
            << c.r.m_strLower << ".." << c.r.m_strUpper << " " << c.value;
    CValueRange any;
    EXPECT_FALSE(pqservice::isStringValueInRange("AA", nullptr, &pqservice::compareBondRating));
    // Without a comparer the answer is false, even though this range was given no bounds.
    EXPECT_FALSE(pqservice::isStringValueInRange("AA", &any, nullptr));
}

TEST(ConditionalRecords, BsonRoundTrip) {
    CConditionalCategory c;
    c.m_nCategoryId = 50001;
    c.m_nScopeCategoryId = 1101;
    c.m_nConditionType = 2914;
    c.m_valueRange = range(1, 0.5, 2, 7);
    c.m_valueRange.m_strLower = "AA";
    c.m_nCount = 5;
    // 1 << 40 is 1099511627776, too large for 32 bits; the $numberLong form below shows that the
    // field is written as a 64-bit integer.
    c.m_nValue = 1LL << 40;
    c.m_strValue = "2";
    c.m_strValue2 = "x";
    bson::BSONObj obj = c.toBsonWithBson();
    // The whole text is compared, so field names, their order and the writing of empty texts such
    // as UpperText are all fixed by this check.
    EXPECT_EQ(obj.jsonString(),
              "{ \"CategoryID\" : 50001, \"ScopeCategoryID\" : 1101, \"ConditionType\" : 2914, \"ValueRange\" : { "
              "\"LowerType\" : 1, \"Lower\" : 0.5, \"LowerText\" : \"AA\", \"UpperType\" : 2, \"Upper\" : 7, "
              "\"UpperText\" : \"\" }, \"Count\" : 5, \"Value\" : { \"$numberLong\" : \"1099511627776\" }, "
              "\"StrValue\" : \"2\", "
              "\"StrValue2\" : \"x\" }");
    CConditionalCategory back;
    ASSERT_TRUE(back.bsonValueFromObj(obj, true, nullptr));
    EXPECT_TRUE(back.isEqual(c));
    EXPECT_EQ(back.getKey(), "50001");
}

TEST(ConditionalRecords, RangeOfTheWrongTypeTakesTheDefault) {
    CConditionalCategory c;
    // Nothing is converted: the number 5 is not a range and the text "3" is not a count, so both
    // fields end at 0.
    c.bsonValueFromObj(bson::fromjson("{\"ValueRange\": 5, \"Count\": \"3\"}"), true, nullptr);
    EXPECT_EQ(c.m_valueRange.m_nLowerType, 0);
    EXPECT_EQ(c.m_nCount, 0);
    // A partial range: the missing bounds take their defaults.
    c.bsonValueFromObj(bson::fromjson("{\"ValueRange\": {\"UpperType\": 1, \"Upper\": 3}}"), true, nullptr);
    EXPECT_EQ(c.m_valueRange.m_nLowerType, 0);
    EXPECT_EQ(c.m_valueRange.m_nUpperType, 1);
    EXPECT_DOUBLE_EQ(c.m_valueRange.m_dUpper, 3.0);
}

}  // namespace
