/*
 * Checks how the record classes turn into BSON documents and back. Reading takes a document, a
 * full flag and an optional base record; the cases separate a field that is missing, which may
 * come from the base, from one that is present but unusable, which takes its default. The sample
 * instrument and the two small helpers feed most of these checks. The last case covers the text
 * forms, the keys and hashes, and copying through the common interface.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>

#include "host/records/Records.h"
#include "host/utils/Bson.h"
#include "host/utils/Hash.h"

namespace {

using namespace pqservice;

bson::BSONObj json(const char* text) { return bson::fromjson(text); }

// appendElements only adds fields to a builder that the caller supplies, so this helper owns the
// builder and closes it with obj().
template <typename T>
bson::BSONObj bsonOf(const T& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

// Sets 24 fields, the number the round trip expects in the written document. A field added to the
// record needs a value here too, or the round trip would compare nothing but its default.
CInstrumentDetail sampleInstrument() {
    CInstrumentDetail d;
    d.ExchangeID = "SHFE";
    d.ProductID = 3;
    d.InstrumentID = "cu2406";
    d.InstrumentName = "\xE6\xB2\xAA\xE9\x93\x9C";
    d.VolumeMultiple = 5;
    d.PriceTick = 10.0;
    d.PreClose = 70000.5;
    d.UpStopPrice = 75000;
    d.DownStopPrice = 65000;
    d.IsRecent = 1;
    d.FloatVolumn = 1.5e9;
    d.TotalVolumn = 2.5e9;
    d.ExpireDate = "20240617";
    d.DayCountFromIPO = 12;
    d.OpenDate = "20230601";
    d.SuspendedType = 2;
    d.MainContract = 1;
    d.PositionMainContract = 1;
    d.ProductCode = "cu";
    d.ProductName = "copper";
    d.AbroadExchangeID = "LME";
    d.InstrumentType = 5;
    d.SecondCode = "x";
    // Needs 41 bits, so a path that cut the value to 32 bits would fail the round trip.
    d.IBankExtraValue = 0x123456789abLL;
    return d;
}

TEST(Records, RoundTripThroughBson) {
    CInstrumentDetail d = sampleInstrument();
    bson::BSONObj o = bsonOf(d);
    EXPECT_EQ(24, o.nFields());
    EXPECT_EQ("cu2406", o["InstrumentID"].String());
    EXPECT_EQ(0x123456789abLL, o["IBankExtraValue"].numberLong());
    CInstrumentDetail back;
    ASSERT_TRUE(back.bsonValueFromObj(o, true, nullptr));
    EXPECT_TRUE(back.isEqual(d));

    COTCFundPlanInfo plan;
    // Assigning through the base class reference copies the instrument part alone; the plan's own
    // two fields are set afterwards.
    static_cast<CInstrumentDetail&>(plan) = d;
    plan.m_nPlanKind = 4;
    plan.m_strKindCode = "K";
    bson::BSONObj po = bsonOf(plan);
    EXPECT_EQ(4, po["PlanKind"].numberInt());
    EXPECT_EQ("SHFE", po["ExchangeID"].String());
    COTCFundPlanInfo planBack;
    ASSERT_TRUE(planBack.bsonValueFromObj(po, true, nullptr));
    EXPECT_TRUE(planBack.isEqual(plan));
    // The instrument fields are the same on both sides, so it is the class that makes the two
    // unequal.
    EXPECT_FALSE(planBack.isEqual(d));  // another class

    CategoryItemInfo item;
    item.m_nCategoryId = 1001;
    item.m_strMarket = "SH";
    item.m_vecCodes = {"600000", "600001"};
    // The empty second name has to come back as an element; dropping it would leave one name for
    // two codes.
    item.m_vecNames = {"a", ""};
    CategoryItemInfo itemBack;
    ASSERT_TRUE(itemBack.bsonValueFromObj(bsonOf(item), true, nullptr));
    EXPECT_EQ(item.m_vecCodes, itemBack.m_vecCodes);
    EXPECT_EQ(item.m_vecNames, itemBack.m_vecNames);
}

TEST(Records, MissingFieldsTakeDefaultOrBaseValue) {
    CCategoryInfo base;
    base.m_nCategoryId = 5;
    base.m_strName = "A";
    base.m_eSysType = ZV_CST_SYSTEM;
    base.m_eTradeType = ZV_CTT_BANK;
    base.m_nInstitution = 9;

    struct Case {
        bool full;
        bool withBase;
        int id;
        EZvCategorySysType sys;
        EZvCategoryTradeType trade;
        int institution;
    };
    const Case cases[] = {
        {false, true, 5, ZV_CST_SYSTEM, ZV_CTT_BANK, 9},   // not full with a base: the base's values
        {true, true, 0, ZV_CST_CUSTOM, ZV_CTT_ALL, -1},    // full: the defaults
        {false, false, 0, ZV_CST_CUSTOM, ZV_CTT_ALL, -1},  // no base: the defaults
    };
    for (const Case& c : cases) {
        CCategoryInfo r;
        r.m_nCategoryId = 77;  // every field is written, whatever it held
        ASSERT_TRUE(r.bsonValueFromObj(json("{\"Name\": \"B\"}"), c.full, c.withBase ? &base : nullptr));
        EXPECT_EQ("B", r.m_strName);
        EXPECT_EQ(c.id, r.m_nCategoryId) << c.full << c.withBase;
        EXPECT_EQ(c.sys, r.m_eSysType);
        EXPECT_EQ(c.trade, r.m_eTradeType);
        EXPECT_EQ(c.institution, r.m_nInstitution);
        // The base leaves its description unset, so empty text is expected in all three cases.
        EXPECT_EQ("", r.m_strDescription);
    }
}

// A field that is present with the wrong type does not count as missing. The base is given and
// full is off, yet its 5, "A" and ZV_CTT_BANK are not used; the text "7" is not parsed as a number
// either.
TEST(Records, WrongTypeTakesTheDefaultEvenWithABase) {
    CCategoryInfo base;
    base.m_nCategoryId = 5;
    base.m_strName = "A";
    base.m_eTradeType = ZV_CTT_BANK;
    CCategoryInfo r;
    ASSERT_TRUE(r.bsonValueFromObj(json("{\"CategoryID\": \"7\", \"Name\": 3, \"TradeType\": 100}"), false, &base));
    EXPECT_EQ(0, r.m_nCategoryId);
    EXPECT_EQ("", r.m_strName);
    EXPECT_EQ(ZV_CTT_ALL, r.m_eTradeType);  // out of the enum's range
}

TEST(Records, NumbersConvertBetweenKinds) {
    bson::BSONObjBuilder b;
    b.append("CategoryID", 7.9);
    // The low 32 bits of 2^32 + 1 are 1, which is what the int field ends up with.
    b.append("Institution", static_cast<long long>((1LL << 32) + 1));
    b.append("TradeType", 16.0);
    CCategoryInfo r;
    ASSERT_TRUE(r.bsonValueFromObj(b.obj(), true, nullptr));
    EXPECT_EQ(7, r.m_nCategoryId);
    EXPECT_EQ(1, r.m_nInstitution);
    EXPECT_EQ(ZV_CTT_BANK, r.m_eTradeType);

    CBondValuationInfoDetail v;
    // The integer 3 widens to 3.0, but a boolean is not a number, so Convexity falls back to 0.0
    // and not to 1.0.
    ASSERT_TRUE(v.bsonValueFromObj(json("{\"Valuation\": 3, \"Duration\": 2.5, \"Convexity\": true}"), true, nullptr));
    EXPECT_EQ(3.0, v.m_dValuation);
    EXPECT_EQ(2.5, v.m_dDuration);
    EXPECT_EQ(0.0, v.m_dConvexity);

    CInstrumentDetail d;
    ASSERT_TRUE(d.bsonValueFromObj(json("{\"IBankExtraValue\": 42}"), true, nullptr));
    EXPECT_EQ(42, d.IBankExtraValue);
}

// Every int and 64-bit field reads a number by one rule: a double is
// truncated toward zero when that fits the field; NaN, an infinity or a
// double outside the field's range reads as a value of the wrong type (the
// default, not the base record's value); a 64-bit integer in an int field
// keeps its low 32 bits.
TEST(Records, NumbersThatDoNotFitTheirFieldTakeTheDefault) {
    const int keep = 1;           // VolumeMultiple's default
    const int64_t keep64 = 0;     // IBankExtraValue's default
    // One input with the result expected from each of three readers: an int field, a 64-bit field
    // and an enum field. They can differ for the same input, since each has its own range.
    struct Case {
        const char* label;
        void (*append)(bson::BSONObjBuilder& b, const char* key);
        int asInt;
        int64_t asInt64;
        EZvCategoryTradeType asTradeType;
    };
    // The range is applied to the truncated number: -2147483648.5 becomes INT32_MIN and fits an
    // int, while -2147483649 does not and gives 1. As a double, 2^63 is one above the largest
    // 64-bit integer and takes the default, but -2^63 is exactly INT64_MIN and is kept. The low 32
    // bits of INT64_MAX are all ones, which an int holds as -1. The enum has a narrower range
    // again: INT32_MIN fits an int but not the enum.
    const Case cases[] = {
        {"1.6e64", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 1.6e64); }, keep, keep64, ZV_CTT_ALL},
        {"-1.6e64", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -1.6e64); }, keep, keep64, ZV_CTT_ALL},
        {"nan", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, std::numeric_limits<double>::quiet_NaN()); },
         keep, keep64, ZV_CTT_ALL},
        {"inf", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, std::numeric_limits<double>::infinity()); },
         keep, keep64, ZV_CTT_ALL},
        {"-inf", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -std::numeric_limits<double>::infinity()); },
         keep, keep64, ZV_CTT_ALL},
        {"2^31", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 2147483648.0); }, keep, 2147483648LL,
         ZV_CTT_ALL},
        {"-2^31 - 1", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -2147483649.0); }, keep, -2147483649LL,
         ZV_CTT_ALL},
        {"-2^31 - 0.5", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -2147483648.5); }, INT32_MIN,
         -2147483648LL, ZV_CTT_ALL},
        {"2^63", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 9223372036854775808.0); }, keep, keep64,
         ZV_CTT_ALL},
        {"-2^63", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -9223372036854775808.0); }, keep, INT64_MIN,
         ZV_CTT_ALL},
        {"16.9", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 16.9); }, 16, 16, ZV_CTT_BANK},
        {"-2.5", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -2.5); }, -2, -2,
         static_cast<EZvCategoryTradeType>(-2)},
        {"int", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 16); }, 16, 16, ZV_CTT_BANK},
        {"int min", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, INT32_MIN); }, INT32_MIN, INT32_MIN,
         ZV_CTT_ALL},
        {"long 2^32 + 16", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, (1LL << 32) + 16); }, 16,
         (1LL << 32) + 16, ZV_CTT_BANK},
        {"long max", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, static_cast<long long>(INT64_MAX)); },
         -1, INT64_MAX, ZV_CTT_ALL},
        {"string", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, "16"); }, keep, keep64, ZV_CTT_ALL},
    };
    CInstrumentDetail base = sampleInstrument();  // VolumeMultiple 5: never taken for a present field
    CCategoryInfo categoryBase;
    // The base holds ZV_CTT_BANK, so a row that yields ZV_CTT_ALL cannot have taken its value from
    // the base.
    categoryBase.m_eTradeType = ZV_CTT_BANK;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bson::BSONObjBuilder b;
        // One document carries the value under three keys, and each record below picks out its
        // own.
        c.append(b, "VolumeMultiple");
        c.append(b, "IBankExtraValue");
        c.append(b, "TradeType");
        const bson::BSONObj obj = b.obj();
        CInstrumentDetail d;
        ASSERT_TRUE(d.bsonValueFromObj(obj, false, &base));
        EXPECT_EQ(c.asInt, d.VolumeMultiple);
        EXPECT_EQ(c.asInt64, d.IBankExtraValue);
        CCategoryInfo category;
        ASSERT_TRUE(category.bsonValueFromObj(obj, false, &categoryBase));
        EXPECT_EQ(c.asTradeType, category.m_eTradeType);
    }

    // The same through the JSON a script writes.
    CCategoryInfo category;
    // -1e19 lies below the smallest 64-bit integer, about -9.22e18, so both numbers reach the
    // record as doubles that do not fit. Institution then shows its own default of -1, not 0.
    ASSERT_TRUE(category.bsonValueFromObj(json("{\"CategoryID\": 1.6e64, \"Institution\": -1e19}"), true, nullptr));
    EXPECT_EQ(0, category.m_nCategoryId);
    EXPECT_EQ(-1, category.m_nInstitution);
}

// The valuation's candidates are read as the other numbers are (a missing
// one from the base record unless full) but not written: the written
// document keeps its six keys.
TEST(Records, ValuationCandidatesAreReadNotWritten) {
    CBondValuationInfoDetail v;
    // $numberLong makes a 64-bit integer, so the second candidate also checks that such a value
    // widens to a double.
    ASSERT_TRUE(v.bsonValueFromObj(json("{\"Market\": \"SH\", \"ValuationFirst\": 99, \"ValuationSecond\": "
                                        "{\"$numberLong\": \"7\"}, \"ValuationFallback\": \"1\", \"Valuation\": 5}"),
                                   true, nullptr));
    EXPECT_EQ(99.0, v.m_dValuationFirst);
    EXPECT_EQ(7.0, v.m_dValuationSecond);
    EXPECT_EQ(0.0, v.m_dValuationFallback);  // a text is no number
    EXPECT_EQ(5.0, v.m_dValuation);
    // The whole document is compared, so a candidate key that slipped into the output would fail
    // here.
    EXPECT_EQ(json("{\"Market\": \"SH\", \"Code\": \"\", \"Date\": \"\", \"Valuation\": 5.0, \"Duration\": 0.0, "
                   "\"Convexity\": 0.0}"),
              bsonOf(v));

    CBondValuationInfoDetail next;
    ASSERT_TRUE(next.bsonValueFromObj(json("{\"ValuationFallback\": 3}"), false, &v));
    EXPECT_EQ(99.0, next.m_dValuationFirst);
    EXPECT_EQ(7.0, next.m_dValuationSecond);
    EXPECT_EQ(3.0, next.m_dValuationFallback);
    // The same object is read again with full set. The base is still passed, but its 99 and 7 are
    // ignored, and the values left from the previous read are overwritten.
    ASSERT_TRUE(next.bsonValueFromObj(json("{}"), true, &v));
    EXPECT_EQ(0.0, next.m_dValuationFirst);
    EXPECT_EQ(0.0, next.m_dValuationSecond);
}

TEST(Records, StringArrays) {
    CCategoryItemInfo r;
    // A number inside the array becomes an empty string and keeps its place, so later elements do
    // not shift. A text where an array is expected gives an empty list.
    ASSERT_TRUE(r.bsonValueFromObj(json("{\"Markets\": [\"SH\", 5, \"SZ\"], \"Codes\": \"x\"}"), true, nullptr));
    EXPECT_EQ((std::vector<std::string>{"SH", "", "SZ"}), r.m_vecMarkets);
    EXPECT_TRUE(r.m_vecCodes.empty());

    CCategoryItemInfo base;
    base.m_vecCodes = {"1", "2"};
    CCategoryItemInfo next;
    // Codes is absent, so the base's two codes are taken. Markets is present, though empty, and an
    // empty array counts as a value.
    ASSERT_TRUE(next.bsonValueFromObj(json("{\"Markets\": []}"), false, &base));
    EXPECT_TRUE(next.m_vecMarkets.empty());
    EXPECT_EQ(base.m_vecCodes, next.m_vecCodes);
}

TEST(Records, BaseOfAnotherClassIsRefusedAndNothingChanges) {
    CInstrumentDetail base = sampleInstrument();
    COTCFundPlanInfo plan;
    plan.InstrumentID = "keep";
    // The class has to match exactly: the plan derives from the instrument, yet an instrument is
    // refused as its base. The refusal comes before the first write, which is why InstrumentID
    // still reads "keep".
    EXPECT_FALSE(plan.bsonValueFromObj(json("{\"InstrumentID\": \"x\"}"), false, &base));
    EXPECT_EQ("keep", plan.InstrumentID);
    CCategoryInfo category;
    // The base is checked even with full set, when its values would not be used.
    EXPECT_FALSE(category.bsonValueFromObj(json("{}"), true, &base));
}

TEST(Records, ReadingOverItselfAsBase) {
    CCategoryInfo r;
    r.m_nCategoryId = 5;
    r.m_strName = "A";
    // Record and base are the same object, so the old id has to be read before it is overwritten.
    // Resetting the fields to defaults first would lose the 5.
    ASSERT_TRUE(r.bsonValueFromObj(json("{\"Name\": \"B\"}"), false, &r));
    EXPECT_EQ(5, r.m_nCategoryId);
    EXPECT_EQ("B", r.m_strName);
}

TEST(Records, StreamKeysAndCopies) {
    CMarketInfo m;
    m.m_strMarket = "SH";
    m.m_strName = "\xE4\xB8\x8A";
    m.m_strTradingDay = "20240102";
    std::ostringstream os;
    m.toStream(os);
    EXPECT_EQ("CMarketInfo{Market=SH, Name=\xE4\xB8\x8A, TradingDay=20240102}", os.str());

    CategoryItemInfo item;
    item.m_nCategoryId = 7;
    item.m_strMarket = "SZ";
    item.m_vecCodes = {"a", "b"};
    std::ostringstream is;
    item.toLogStream(is);
    // An empty text leaves nothing after its equals sign, while a list keeps its brackets even
    // when empty.
    EXPECT_EQ("CategoryItemInfo{CategoryID=7, Market=SZ, MarketName=, Codes=[a, b], Names=[]}", is.str());
    EXPECT_EQ("7|SZ", item.getKey());

    CInstrumentDetail d = sampleInstrument();
    EXPECT_EQ("SHFE|cu2406", d.getKey());
    // The hash is taken over the key text, so records with equal keys have equal hash keys.
    EXPECT_EQ(utils::hash("SHFE|cu2406"), d.getHashKey());
    // copy() hands back a new object that the caller must delete, hence the unique_ptr. Changing
    // the source afterwards must not show in the copy.
    std::unique_ptr<IData> copy(d.copy());
    EXPECT_EQ("CInstrumentDetail", copy->getStructDes());
    EXPECT_TRUE(copy->isEqual(d));
    d.InstrumentName = "changed";
    EXPECT_FALSE(copy->isEqual(d));

    CCategoryInfo c;
    c.m_nCategoryId = 1001;
    EXPECT_EQ("1001", c.getKey());
    COTCSecuritiesIssuanceInfo issue;
    issue.m_nMarketType = 1;
    issue.m_strSecuCode = "001234";
    EXPECT_EQ("1|001234", issue.getKey());
    EXPECT_EQ("|", KEY_SPLITTER);
    // This key is joined with a colon, not with KEY_SPLITTER, so it does not match a record's
    // getKey() text for the same market and code.
    EXPECT_EQ("SH:600000", CStockInfo::genKey("SH", "600000"));
}

}  // namespace
