// The readers of script results: missing keys, wrong types, the first-element
// rule of record arrays and the int and text conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/CppCategory/ResultReaders.h"
#include "host/records/ConditionalRecords.h"
#include "host/utils/Bson.h"
#include "tests/support/DecimalCommaLocale.h"

using pqservice::CArdoCustomCategorySubInfo;
using pqservice::CCategoryInfo;
using pqservice::CCategoryItemInfo;
using pqservice::CppCategory;
using pqservice::NewFtInfo;
using pqservice::StringPair;

namespace {

// Most inputs below are written as JSON text and parsed here. The typed tables use builders
// instead, because they must fix the exact BSON type of a number.
bson::BSONObj json(const std::string& text) { return utils::utf8StringToBson(text); }

// {"<field>": <value of one BSON type>} for every type a script result can carry.
struct TypedValue {
    // Shown by SCOPED_TRACE, so a failure inside the loop names the BSON type it happened on.
    const char* label;
    // Must agree with what append writes: the test takes its expectations from this value and
    // doesn't look into the built object.
    int type;
    // Writes one value under the name it is given. The name stays a parameter because the same row
    // is read as "ids", "content", "categorys" and, for the missing-key half, "other". The lambdas
    // capture nothing, so they convert to this plain function pointer.
    void (*append)(bson::BSONObjBuilder& b, const char* field);
};

// The object and array rows carry CategoryID 3, a value that shows the record was really filled.
// The array's one element is an object, so it gives one record to the record readers, but the int
// 0 to the id reader.
const TypedValue kTypedValues[] = {
    {"double", bson::NumberDouble, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, 1.5); }},
    {"string", bson::String, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, "x"); }},
    {"object", bson::Object, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, BSON("CategoryID" << 3)); }},
    {"array", bson::Array, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, BSON_ARRAY(BSON("CategoryID" << 3))); }},
    {"bool", bson::Bool, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, true); }},
    {"null", bson::jstNULL, [](bson::BSONObjBuilder& b, const char* f) { b.appendNull(f); }},
    {"int", bson::NumberInt, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, 5); }},
    {"long", bson::NumberLong, [](bson::BSONObjBuilder& b, const char* f) { b.append(f, 5LL); }},
    {"date", bson::Date, [](bson::BSONObjBuilder& b, const char* f) { b.appendDate(f, bson::Date_t(1000)); }},
};

// Builds an object with a single field, so a reader that answers true can only have found that
// field. obj() finishes the builder and hands its buffer to the returned object, which therefore
// outlives the local builder.
bson::BSONObj withField(const TypedValue& v, const char* field) {
    bson::BSONObjBuilder b;
    v.append(b, field);
    return b.obj();
}

}  // namespace

// Every field reader: true for a present field of any type, false for a
// missing one; only the type of its table fills the output.
TEST(FieldReaders, PresentFieldOfAnyTypeAnswersTrueAndOnlyItsTypeFills) {
    for (const TypedValue& v : kTypedValues) {
        SCOPED_TRACE(v.label);
        const bool isArray = v.type == bson::Array;

        // -7 marks an untouched vector. For the array row the result is {0} and not {-7, 0}: a
        // present array replaces the old contents, while a present field of another type leaves
        // them alone.
        std::vector<int> ids{-7};
        EXPECT_TRUE(CppCategory::readIdsArray(withField(v, "ids"), ids));
        EXPECT_EQ(isArray ? std::vector<int>{0} : std::vector<int>{-7}, ids);

        std::vector<boost::shared_ptr<NewFtInfo>> fts;
        EXPECT_TRUE(CppCategory::readContentArray(withField(v, "content"), fts));
        // Fatal on purpose, since fts[0] is read next. It also ends the test for the remaining
        // rows.
        ASSERT_EQ(isArray ? 1u : 0u, fts.size());
        if (isArray) {
            ASSERT_TRUE(fts[0]);
            EXPECT_EQ(3, fts[0]->m_nCategoryId);
        }

        std::vector<boost::shared_ptr<CArdoCustomCategorySubInfo>> subs;
        EXPECT_TRUE(CppCategory::readCategorysArray(withField(v, "categorys"), subs));
        EXPECT_EQ(isArray ? 1u : 0u, subs.size());

        // This reader shares the key "content" with readContentArray but wants an embedded object.
        // So the object row gives a record here and nothing above, and the array row does the
        // reverse; both readers answer true for both rows.
        boost::shared_ptr<CCategoryItemInfo> item;
        EXPECT_TRUE(CppCategory::readCategoryItemInfos(withField(v, "content"), item));
        EXPECT_EQ(v.type == bson::Object, static_cast<bool>(item));
        if (item) {
            EXPECT_EQ(3, item->m_nCategoryId);
        }

        // The same value under another key: the readers answer false and touch nothing.
        bson::BSONObj other = withField(v, "other");
        // Fresh outputs for the ids and the item show that a missing key changes neither. fts and
        // subs go in as the calls above left them, and only the answer is compared for them.
        std::vector<int> untouchedIds{-7};
        EXPECT_FALSE(CppCategory::readIdsArray(other, untouchedIds));
        EXPECT_EQ(std::vector<int>{-7}, untouchedIds);
        EXPECT_FALSE(CppCategory::readContentArray(other, fts));
        EXPECT_FALSE(CppCategory::readCategorysArray(other, subs));
        boost::shared_ptr<CCategoryItemInfo> noItem;
        EXPECT_FALSE(CppCategory::readCategoryItemInfos(other, noItem));
        EXPECT_FALSE(noItem);
    }
}

TEST(FieldReaders, EmptyObjectAndEmptyArray) {
    // A missing key and an empty array can leave the same empty vector behind; only the answer,
    // false or true, tells the two apart.
    std::vector<int> ids{1, 2};
    EXPECT_FALSE(CppCategory::readIdsArray(bson::BSONObj(), ids));
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<int>{1, 2}), ids);

    std::vector<int> none;
    EXPECT_TRUE(CppCategory::readIdsArray(json("{\"ids\": []}"), none));
    EXPECT_TRUE(none.empty());

    std::vector<boost::shared_ptr<CCategoryInfo>> records;
    EXPECT_TRUE(CppCategory::readContentArray(json("{\"content\": []}"), records));
    EXPECT_TRUE(records.empty());
}

TEST(IdReaders, ConvertsEachElementAtItsIndex) {
    // [5, 7.9, -2.5, "8", 2^32 + 1 as a 64-bit integer]
    bson::BSONArrayBuilder a;
    // Doubles are cut toward zero (7.9 to 7, -2.5 to -2), text isn't parsed ("8" gives 0), and the
    // 64-bit value keeps its low 32 bits, so 2^32 + 1 gives 1. An element that can't be converted
    // still takes its place as 0, so later ids keep their index.
    a.append(5).append(7.9).append(-2.5).append("8").append(static_cast<long long>((1LL << 32) + 1));
    std::vector<int> ids;
    EXPECT_TRUE(CppCategory::readIdsArray(BSON("ids" << a.arr()), ids));
    EXPECT_EQ((std::vector<int>{5, 7, -2, 0, 1}), ids);
}

TEST(IdReaders, IntConversionTable) {
    struct Case {
        const char* label;
        // Appends one element. The literal's type picks the BSON type, so suffixes such as LL in
        // the table matter: without them a small value would be stored as a 32-bit int.
        void (*append)(bson::BSONArrayBuilder& a);
        int expected;
    };
    // Two different rules for large numbers. A 64-bit integer wraps to its low 32 bits: 2^31
    // becomes the smallest int and -(2^32) + 3 becomes 3. A double is cut first and kept only if
    // the result fits: 2147483647.9 gives 2147483647, but 2147483648.0 gives 0, as do infinity and
    // NaN. The smallest int is written as -2147483647 - 1 because 2147483648 alone doesn't fit an
    // int.
    const Case cases[] = {
        {"int max", [](bson::BSONArrayBuilder& a) { a.append(2147483647); }, 2147483647},
        {"int min", [](bson::BSONArrayBuilder& a) { a.append(-2147483647 - 1); }, -2147483647 - 1},
        {"long -1", [](bson::BSONArrayBuilder& a) { a.append(-1LL); }, -1},
        {"long 2^31", [](bson::BSONArrayBuilder& a) { a.append(1LL << 31); }, -2147483647 - 1},
        {"long 2^32 + 7", [](bson::BSONArrayBuilder& a) { a.append((1LL << 32) + 7); }, 7},
        {"long -(2^32) + 3", [](bson::BSONArrayBuilder& a) { a.append(-(1LL << 32) + 3); }, 3},
        {"double 0.99", [](bson::BSONArrayBuilder& a) { a.append(0.99); }, 0},
        {"double -0.99", [](bson::BSONArrayBuilder& a) { a.append(-0.99); }, 0},
        {"double 2147483647.9", [](bson::BSONArrayBuilder& a) { a.append(2147483647.9); }, 2147483647},
        {"double -2147483648.9", [](bson::BSONArrayBuilder& a) { a.append(-2147483648.9); }, -2147483647 - 1},
        {"double 2^31", [](bson::BSONArrayBuilder& a) { a.append(2147483648.0); }, 0},
        {"double -2^31 - 1", [](bson::BSONArrayBuilder& a) { a.append(-2147483649.0); }, 0},
        {"double 1e300", [](bson::BSONArrayBuilder& a) { a.append(1e300); }, 0},
        {"double inf", [](bson::BSONArrayBuilder& a) { a.append(std::numeric_limits<double>::infinity()); }, 0},
        {"double nan", [](bson::BSONArrayBuilder& a) { a.append(std::numeric_limits<double>::quiet_NaN()); }, 0},
        {"bool", [](bson::BSONArrayBuilder& a) { a.append(true); }, 0},
        {"null", [](bson::BSONArrayBuilder& a) { a.appendNull(); }, 0},
        {"object", [](bson::BSONArrayBuilder& a) { a.append(BSON("a" << 4)); }, 0},
        {"array", [](bson::BSONArrayBuilder& a) { a.append(BSON_ARRAY(4)); }, 0},
        {"string", [](bson::BSONArrayBuilder& a) { a.append("12"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bson::BSONArrayBuilder a;
        c.append(a);
        std::vector<int> ids;
        EXPECT_TRUE(CppCategory::readIdsArray(BSON("ids" << a.arr()), ids));
        // Comparing whole vectors matters for the rows that expect 0: the element must be there as
        // 0, not dropped.
        EXPECT_EQ(std::vector<int>{c.expected}, ids);
    }
}

TEST(IdReaders, ElementReaderTakesOnlyArrays) {
    bson::BSONObj obj = json("{\"a\": [3, 4], \"b\": 3}");
    std::vector<int> ids;
    // The number and the missing field come first, while the vector is still empty, so that
    // anything they added would show. getField answers a missing name with an end-of-object
    // element, not with an error.
    pqservice::bsonElementToInts(obj.getField("b"), ids);
    pqservice::bsonElementToInts(obj.getField("missing"), ids);
    EXPECT_TRUE(ids.empty());
    pqservice::bsonElementToInts(obj.getField("a"), ids);
    EXPECT_EQ((std::vector<int>{3, 4}), ids);
}

// The first element, and every element after a null entry, is read whole;
// any other element over the record before it.
TEST(RecordReaders, FirstElementRule) {
    std::vector<boost::shared_ptr<NewFtInfo>> out;
    EXPECT_TRUE(CppCategory::readContentArray(
        json("{\"content\": [{\"CategoryID\": 60002, \"Name\": \"cu\", \"Property\": \"cu\"},"
             " {\"CategoryID\": 60003, \"Property\": \"al\"},"
             " 3,"
             " {\"CategoryID\": 60004},"
             " {\"Name\": \"zn\"}]}"),
        out));
    // The number 3 in the input isn't an object but still takes a slot, so five elements give five
    // entries. Fatal, because the checks below index up to out[4].
    ASSERT_EQ(5u, out.size());
    ASSERT_TRUE(out[0]);
    EXPECT_EQ(60002, out[0]->m_nCategoryId);
    EXPECT_EQ("cu", out[0]->m_strName);
    // Read over its predecessor: the name it leaves out comes from out[0].
    ASSERT_TRUE(out[1]);
    EXPECT_EQ(60003, out[1]->m_nCategoryId);
    EXPECT_EQ("cu", out[1]->m_strName);
    EXPECT_EQ("al", out[1]->m_strProperty);
    // A non-object element becomes a null pointer, so callers must test each entry before using
    // it.
    EXPECT_FALSE(out[2]);
    // After a null entry: read whole, the record's defaults.
    ASSERT_TRUE(out[3]);
    // The null entry breaks the chain: "cu" and "al" from out[1] don't reach this record, although
    // it names neither field.
    EXPECT_EQ(60004, out[3]->m_nCategoryId);
    EXPECT_EQ("", out[3]->m_strName);
    EXPECT_EQ("", out[3]->m_strProperty);
    // And again over its predecessor.
    ASSERT_TRUE(out[4]);
    // The last element has only a Name, so its id 60004 comes from out[3], the entry directly
    // before it.
    EXPECT_EQ(60004, out[4]->m_nCategoryId);
    EXPECT_EQ("zn", out[4]->m_strName);
    // Each entry is a record of its own.
    EXPECT_NE(out[0].get(), out[1].get());
}

TEST(RecordReaders, CategoryRecordsAndLogicItems) {
    // With a null entry at the front, the record at index 1 has no predecessor and is read whole.
    std::vector<boost::shared_ptr<CCategoryInfo>> categories;
    EXPECT_TRUE(CppCategory::readContentArray(
        json("{\"content\": [\"x\", {\"CategoryID\": 160001, \"Name\": \"AAA\", \"TradeType\": 0}]}"), categories));
    ASSERT_EQ(2u, categories.size());
    EXPECT_FALSE(categories[0]);
    ASSERT_TRUE(categories[1]);
    EXPECT_EQ(160001, categories[1]->m_nCategoryId);
    EXPECT_EQ("AAA", categories[1]->m_strName);

    std::vector<boost::shared_ptr<CArdoCustomCategorySubInfo>> subs;
    EXPECT_TRUE(CppCategory::readCategorysArray(
        json("{\"categorys\": [{\"CategoryID\": 70001, \"SubCategoryID\": 1001, \"Operator\": \"and\"},"
             " {\"SubCategoryID\": 1101}]}"),
        subs));
    // The second item gives only SubCategoryID; its CategoryID 70001 and Operator "and" are taken
    // over from the first. The rule thus holds for this record type too.
    ASSERT_EQ(2u, subs.size());
    ASSERT_TRUE(subs[1]);
    EXPECT_EQ(70001, subs[1]->m_nCategoryId);
    EXPECT_EQ(1101, subs[1]->m_nSubCategoryId);
    EXPECT_EQ("and", subs[1]->m_strOperator);

    // The element form, for a field the caller looked up itself.
    bson::BSONObj obj = json("{\"list\": [{\"CategoryID\": 7}], \"one\": {\"CategoryID\": 8}}");
    std::vector<boost::shared_ptr<CCategoryInfo>> fromElement;
    // A single object isn't treated as a list of one. Neither it nor the missing field adds an
    // entry, so the one record counted below comes from "list" alone.
    pqservice::bsonElementToRecords(obj.getField("one"), fromElement);
    pqservice::bsonElementToRecords(obj.getField("missing"), fromElement);
    EXPECT_TRUE(fromElement.empty());
    pqservice::bsonElementToRecords(obj.getField("list"), fromElement);
    ASSERT_EQ(1u, fromElement.size());
    ASSERT_TRUE(fromElement[0]);
    EXPECT_EQ(7, fromElement[0]->m_nCategoryId);
}

TEST(RecordReaders, CategoryItemInfosReadsAnEmbeddedObject) {
    boost::shared_ptr<CCategoryItemInfo> item;
    EXPECT_TRUE(CppCategory::readCategoryItemInfos(
        json("{\"content\": {\"CategoryID\": 10001, \"Markets\": [\"SH\", \"SZ\"], \"Codes\": [\"600000\", \"000001\"]}}"),
        item));
    ASSERT_TRUE(item);
    EXPECT_EQ(10001, item->m_nCategoryId);
    // Both string lists keep the order of the JSON arrays, and codes stay text, so the leading
    // zeros of "000001" survive.
    EXPECT_EQ((std::vector<std::string>{"SH", "SZ"}), item->m_vecMarkets);
    EXPECT_EQ((std::vector<std::string>{"600000", "000001"}), item->m_vecCodes);

    // The answer is true although no record was made: it reports only that the key is there. A
    // caller has to test the pointer as well before using it.
    boost::shared_ptr<CCategoryItemInfo> none;
    EXPECT_TRUE(CppCategory::readCategoryItemInfos(json("{\"content\": [1]}"), none));
    EXPECT_FALSE(none);
}

TEST(PairReaders, PairsFromTwoElementArraysOnly) {
    // Six elements give six pairs. Arrays of one or three elements and the plain "x" become blank
    // pairs. In a two-element array each half is taken by itself: ["d", 5] gives {"d", ""} and [1,
    // "h"] gives {"", "h"}.
    bson::BSONObj obj = json("{\"p\": [[\"a\", \"b\"], [\"c\"], [\"d\", 5], \"x\", [\"e\", \"f\", \"g\"], [1, \"h\"]]}");
    std::vector<StringPair> pairs;
    pqservice::bsonArrayToStringPairs(obj.getField("p"), pairs);
    EXPECT_EQ((std::vector<StringPair>{{"a", "b"}, {"", ""}, {"d", ""}, {"", ""}, {"", ""}, {"", "h"}}), pairs);

    // Text in place of the array and a missing field both leave the existing pairs as they are.
    std::vector<StringPair> untouched{{"k", "v"}};
    pqservice::bsonArrayToStringPairs(json("{\"p\": \"ab\"}").getField("p"), untouched);
    pqservice::bsonArrayToStringPairs(obj.getField("missing"), untouched);
    EXPECT_EQ((std::vector<StringPair>{{"k", "v"}}), untouched);

    // An empty array is still an array, so it replaces the old contents with nothing, unlike the
    // two calls above.
    std::vector<StringPair> none{{"k", "v"}};
    pqservice::bsonArrayToStringPairs(json("{\"p\": []}").getField("p"), none);
    EXPECT_TRUE(none.empty());
}

TEST(PairReaders, TextKeepsEveryByteOfTheString) {
    bson::BSONArrayBuilder pair;
    // The explicit length 3 is what gets the zero byte into the value; as a plain literal the text
    // would end after "a". The second half checks bytes above 0x7F.
    pair.append(std::string("a\0b", 3)).append("\xe8\xaf\x84");
    bson::BSONObj obj = BSON("p" << BSON_ARRAY(pair.arr()));
    std::vector<StringPair> pairs;
    pqservice::bsonArrayToStringPairs(obj.getField("p"), pairs);
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ(std::string("a\0b", 3), pairs[0].first);
    EXPECT_EQ("\xe8\xaf\x84", pairs[0].second);

    // The field holds one element, itself a pair. The pair reader doesn't look inside for it: a
    // length other than two leaves the output unchanged, where the vector reader would have stored
    // a blank pair.
    StringPair kept{"k", "v"};
    pqservice::bsonElementToStringPair(obj.getField("p"), kept);  // an array of one element
    EXPECT_EQ((StringPair{"k", "v"}), kept);
}

TEST(RecordMakers, FreshDefaultRecords) {
    boost::shared_ptr<CCategoryInfo> a = pqservice::makeCategoryInfo();
    boost::shared_ptr<CCategoryInfo> b = pqservice::makeCategoryInfo();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Each call must make its own record, since a shared one would carry one caller's changes to
    // the next.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(0, a->m_nCategoryId);
    // The default here is -1, not 0, so a zeroed record isn't the same as a default one.
    EXPECT_EQ(-1, a->m_nInstitution);
    EXPECT_TRUE(a->m_strName.empty());
    boost::shared_ptr<pqservice::CBondValuationInfoDetail> v = pqservice::makeBondValuationInfoDetail();
    ASSERT_TRUE(v);
    EXPECT_EQ(0.0, v->m_dValuation);
    EXPECT_TRUE(v->m_strCode.empty());
}

// Script answers with numbers, through the readers of ids, records and
// condition texts: the same values whatever the locale's decimal point.
void checkJsonNumbers() {
    struct IdCase {
        const char* json;
        std::vector<int> ids;
    };
    // Covers plain, fractional and exponent notation: 1e3 is 1000 and 25E-1 is 2.5, cut to 2. Ids
    // lose their fraction, so a lost ".9" wouldn't show here; the double fields below check the
    // fractions.
    const IdCase idCases[] = {
        {"{\"ids\": [1,2,3]}", {1, 2, 3}},
        {"{\"ids\": [1.5,2.9,-3.5]}", {1, 2, -3}},
        {"{\"ids\": [1e3, 25E-1]}", {1000, 2}},
    };
    for (const IdCase& c : idCases) {
        // Both parsers have the same signature and must give the same ids, so each text goes
        // through each of them.
        for (bson::BSONObj (*read)(const std::string&) : {&utils::readJson, &utils::utf8StringToBson}) {
            std::vector<int> ids;
            EXPECT_TRUE(CppCategory::readIdsArray(read(c.json), ids)) << c.json;
            EXPECT_EQ(c.ids, ids) << c.json;
        }
    }

    std::vector<boost::shared_ptr<pqservice::CBondValuationInfoDetail>> valuations;
    pqservice::bsonArrayToRecords(
        json("{\"content\": [{\"ValuationFirst\": 101.25, \"ValuationSecond\": -0.5}]}").getField("content"),
        valuations);
    // A fatal assertion in this helper returns from the helper only, which is also why it has to
    // return void.
    ASSERT_EQ(1u, valuations.size());
    ASSERT_TRUE(valuations[0]);
    // 101.25, -0.5, 1.5 and 27.5 are exact in binary, so comparing the doubles for equality is
    // sound.
    EXPECT_EQ(101.25, valuations[0]->m_dValuationFirst);
    EXPECT_EQ(-0.5, valuations[0]->m_dValuationSecond);

    boost::shared_ptr<pqservice::CConditionalCategory> condition;
    ASSERT_TRUE(pqservice::readConditionText(
        "{\"description\": {\"CategoryID\": 50001, \"ConditionType\": 2005,"
        " \"ValueRange\": {\"LowerType\": 1, \"Lower\": 1.5, \"UpperType\": 2, \"Upper\": 2.75e1}}}",
        condition));
    ASSERT_TRUE(condition);
    EXPECT_EQ(50001, condition->m_nCategoryId);
    EXPECT_EQ(1.5, condition->m_valueRange.m_dLower);
    // Written as 2.75e1 in the text, so the decimal point and the exponent are checked together.
    EXPECT_EQ(27.5, condition->m_valueRange.m_dUpper);
}

TEST(JsonNumbers, ReadInTheClassicLocale) { checkJsonNumbers(); }

TEST(JsonNumbers, ReadTheSameUnderADecimalCommaLocale) {
    pqtest::DecimalCommaLocale locale;
    // Skipping keeps a machine without such a locale from reporting a pass for a check that ran
    // with the ordinary decimal point.
    if (!locale.active()) GTEST_SKIP() << locale.why();
    checkJsonNumbers();
}
