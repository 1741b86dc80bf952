// The rule checker's host records: keys and their BSON form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/records/RuleRecords.h"
#include "host/utils/Bson.h"
#include "rulechecker/RuleHelpers.h"

namespace {

using namespace pqservice;

CAccountInfo sampleAccount() {
    CAccountInfo a;
    a.m_nKeyInt1 = 1;
    a.m_nKeyInt2 = -2;
    a.m_strKeyText1 = "880001";
    a.m_nKeyInt3 = 3;
    a.m_strKeyText2 = "S1";
    a.m_nKeyMode = 5000000000LL;
    return a;
}

bson::BSONObj elementsOf(const IData& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

TEST(RuleRecordsTest, Keys) {
    CAccountInfo a = sampleAccount();
    EXPECT_EQ(a.getKey(), "1|-2|880001|3|S1|");
    // The plug-in's account key text and the record library's key agree.
    EXPECT_EQ(accountKeyText(a), a.getKey());

    CCodeOrderParam p;
    p.m_strParamText1 = "600000";
    p.m_strParamText2 = "SH";
    p.m_nParamType = 2;
    EXPECT_EQ(p.getKey(), "600000|SH|2");
    p.m_pAccountInfo.reset(new CAccountInfo(a));
    EXPECT_EQ(p.getKey(), "1|-2|880001|3|S1|600000|SH|2");

    CFtCombProductPair pair;
    pair.m_strCode1 = "IF2406";
    pair.m_strCode2 = "IF2409";
    EXPECT_EQ(pair.getKey(), "IF2406|IF2409");
    CFtMarginRateLimit limit;
    limit.m_strExchangeId = "CFFEX";
    limit.m_strProductCode = "IF";
    EXPECT_EQ(limit.getKey(), "CFFEX|IF");
    CFtProductCompliance compliance;
    compliance.m_strExchangeId = "SHFE";
    compliance.m_strProductCode = "cu";
    EXPECT_EQ(compliance.getKey(), "SHFE|cu");
}

TEST(RuleRecordsTest, OrderParamRoundTripsWithItsAccount) {
    CCodeOrderParam p;
    p.m_pAccountInfo.reset(new CAccountInfo(sampleAccount()));
    p.m_nParamType = 4;
    p.m_strParamText1 = "600000";
    p.m_strParamText2 = "SH";
    p.m_nParamAmount = 9000000000LL;
    p.m_strMemo = "memo";
    bson::BSONObj obj = elementsOf(p);
    EXPECT_EQ(obj.getField("ParamAmount").numberLong(), 9000000000LL);
    EXPECT_EQ(obj.getField("AccountInfo").embeddedObject().getField("KeyText1").str(), "880001");

    CCodeOrderParam back;
    ASSERT_TRUE(back.bsonValueFromObj(obj, true, nullptr));
    ASSERT_TRUE(back.m_pAccountInfo);
    EXPECT_NE(back.m_pAccountInfo.get(), p.m_pAccountInfo.get());
    EXPECT_EQ(back.getKey(), p.getKey());
    EXPECT_EQ(back.m_pAccountInfo->m_nKeyMode, 5000000000LL);
    EXPECT_EQ(back.m_nParamAmount, 9000000000LL);
    EXPECT_EQ(back.m_strMemo, "memo");

    CCodeOrderParam noAccount;
    bson::BSONObj nullAccount = elementsOf(noAccount);
    EXPECT_TRUE(nullAccount.getField("AccountInfo").isNull());
    ASSERT_TRUE(back.bsonValueFromObj(nullAccount, false, &p));
    EXPECT_FALSE(back.m_pAccountInfo);
}

TEST(RuleRecordsTest, MissingFieldsTakeTheBaseOrTheDefault) {
    CAccountInfo base = sampleAccount();
    bson::BSONObj obj = utils::utf8StringToBson(R"({"KeyText1": "880002", "KeyInt3": "not a number"})");

    CAccountInfo fromBase;
    ASSERT_TRUE(fromBase.bsonValueFromObj(obj, false, &base));
    EXPECT_EQ(fromBase.getKey(), "1|-2|880002|0|S1|");  // a field of the wrong type takes the default
    EXPECT_EQ(fromBase.m_nKeyMode, 5000000000LL);

    CAccountInfo full;
    ASSERT_TRUE(full.bsonValueFromObj(obj, true, &base));
    EXPECT_EQ(full.getKey(), "0|0|880002|0||");
    EXPECT_EQ(full.m_nKeyMode, 0);

    CFtCombProductPair other;
    CAccountInfo untouched = sampleAccount();
    EXPECT_FALSE(untouched.bsonValueFromObj(obj, false, &other));
    EXPECT_EQ(untouched.getKey(), "1|-2|880001|3|S1|");
}

TEST(RuleRecordsTest, NumbersOfTheWrongKindTakeTheDefault) {
    struct Case {
        const char* json;
        int keyInt1;
    };
    const Case cases[] = {
        {R"({"KeyInt1": 7})", 7},           {R"({"KeyInt1": 7.0})", 7},        {R"({"KeyInt1": 7.5})", 0},
        {R"({"KeyInt1": 3000000000})", 0},  {R"({"KeyInt1": true})", 0},       {R"({"KeyInt1": -7})", -7},
    };
    for (const Case& c : cases) {
        CAccountInfo base = sampleAccount();
        CAccountInfo a;
        ASSERT_TRUE(a.bsonValueFromObj(utils::utf8StringToBson(c.json), false, &base)) << c.json;
        EXPECT_EQ(a.m_nKeyInt1, c.keyInt1) << c.json;
    }

    CFtCombProductPair pair;
    ASSERT_TRUE(pair.bsonValueFromObj(utils::utf8StringToBson(R"({"Restriction": 1})"), true, nullptr));
    EXPECT_EQ(pair.m_eRestriction, CBD_NEGATIVE);
    ASSERT_TRUE(pair.bsonValueFromObj(utils::utf8StringToBson(R"({"Restriction": 2})"), true, nullptr));
    EXPECT_EQ(pair.m_eRestriction, CBD_POSITIVE);
}

TEST(RuleRecordsTest, FuturesRecordsRoundTrip) {
    CFtCombProductPair pair;
    pair.m_strCode1 = "IF2406";
    pair.m_strCode2 = "IF2409";
    pair.m_eRestriction = CBD_NEGATIVE;
    CFtCombProductPair pairBack;
    ASSERT_TRUE(pairBack.bsonValueFromObj(elementsOf(pair), true, nullptr));
    EXPECT_EQ(pairBack.getKey(), "IF2406|IF2409");
    EXPECT_EQ(pairBack.m_eRestriction, CBD_NEGATIVE);

    CFtMarginRateLimit limit;
    limit.m_strExchangeId = "CFFEX";
    limit.m_strProductCode = "IF";
    limit.m_dMinMarginRate = 0.12;
    limit.m_dMaxMarginRate = 0.3;
    CFtMarginRateLimit limitBack;
    ASSERT_TRUE(limitBack.bsonValueFromObj(elementsOf(limit), true, nullptr));
    EXPECT_EQ(limitBack.getKey(), "CFFEX|IF");
    EXPECT_DOUBLE_EQ(limitBack.m_dMinMarginRate, 0.12);
    EXPECT_DOUBLE_EQ(limitBack.m_dMaxMarginRate, 0.3);

    CFtProductCompliance compliance;
    compliance.m_strExchangeId = "SHFE";
    compliance.m_strProductCode = "cu";
    compliance.m_nMaxOpenVolume = 500;
    compliance.m_nMaxPositionVolume = 6000000000LL;
    compliance.m_bAllowOpen = false;
    CFtProductCompliance complianceBack;
    ASSERT_TRUE(complianceBack.bsonValueFromObj(elementsOf(compliance), true, nullptr));
    EXPECT_EQ(complianceBack.getKey(), "SHFE|cu");
    EXPECT_EQ(complianceBack.m_nMaxOpenVolume, 500);
    EXPECT_EQ(complianceBack.m_nMaxPositionVolume, 6000000000LL);
    EXPECT_FALSE(complianceBack.m_bAllowOpen);
}

}  // namespace
