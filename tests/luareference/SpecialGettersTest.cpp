// The numeric getters with calls or checks of their own.
#include <cmath>

#include "Fixture.h"

namespace pqtest {
namespace {

using pqservice::LuaCategoryTestAccess;

class SpecialGettersTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
    }
};

TEST_F(SpecialGettersTest, AfloatAndRateIsTheCachedProductOfBothAnswers) {
    answer("getAfloats", "'2'");
    answer("getTurnoverRatePDayRY", "'0.5'");
    double value = 0;
    EXPECT_TRUE(service().getAfloatAndRatePDayRY("SH", "600000", value));
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(argsOf("getTurnoverRatePDayRY"), "string:SH,string:600000");
    EXPECT_TRUE(service().getAfloatAndRatePDayRY("SH", "600000", value));
    EXPECT_EQ(calls("getAfloats"), 1);
    EXPECT_EQ(calls("getTurnoverRatePDayRY"), 1);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 1u);
}

TEST_F(SpecialGettersTest, AfloatAndRateAsksBothBeforeLookingAndCachesNoFailure) {
    const char* const cases[][2] = {{"'null'", "'0.5'"}, {"'2'", "''"}, {"'x'", "'0.5'"}, {"'2'", "'NULL'"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " * " + c[1]);
        answer("getAfloats", c[0]);
        answer("getTurnoverRatePDayRY", c[1]);
        ++n;
        double value = -7;
        EXPECT_FALSE(service().getAfloatAndRatePDayRY("SH", "1", value));
        EXPECT_EQ(value, -7);
        EXPECT_EQ(calls("getTurnoverRatePDayRY"), n) << "asked although the first answer was no value";
    }
    answer("getAfloats", "function() error('float gone', 0) end");
    double value = -7;
    EXPECT_FALSE(service().getAfloatAndRatePDayRY("SH", "1", value));
    EXPECT_EQ(calls("getTurnoverRatePDayRY"), n) << "not asked after the first call failed";
    answer("getAfloats", "2");
    EXPECT_FALSE(service().getAfloatAndRatePDayRY("SH", "1", value));
    {
        NoLuaState none(service());
        EXPECT_FALSE(service().getAfloatAndRatePDayRY("SH", "1", value));
        EXPECT_FALSE(service().getVOL_AVG("SH", "1", value, "5D"));
    }
    EXPECT_EQ(value, -7);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getAfloatAndRatePDayRY", "[lua] run lua func [getAfloatAndRatePDayRY] error, float gone"),
                  line("getAfloatAndRatePDayRY", "[lua] run lua func [getAfloatAndRatePDayRY] unknown error")}));
}

TEST_F(SpecialGettersTest, VolumeAverageKeysEachParamApart) {
    answer("getVOL_AVG", "function(m, c, p) return p == '5D' and '100' or '200abc' end");
    double value = 0;
    EXPECT_TRUE(service().getVOL_AVG("SH", "600000", value, "5D"));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(argsOf("getVOL_AVG"), "string:SH,string:600000,string:5D");
    EXPECT_TRUE(service().getVOL_AVG("SH", "600000", value, "20D"));
    EXPECT_EQ(value, 200);
    EXPECT_TRUE(service().getVOL_AVG("SH", "600000", value, "5D"));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(calls("getVOL_AVG"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 2u);

    answer("getVOL_AVG", "function() error('no volume', 0) end");
    EXPECT_FALSE(service().getVOL_AVG("SH", "600000", value, "60D"));
    answer("getVOL_AVG", "'null'");
    EXPECT_FALSE(service().getVOL_AVG("SH", "600000", value, "60D"));
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("getVOL_AVG", "[lua] run lua func [getVOL_AVG] error, no volume")}));
}

struct StrictCase {
    const char* answer;  // Lua expression
    bool found;
    double value;
    const char* valuationLog;  // "" for none
    const char* durationLog;
};

// Both take the whole text as one number; only the duration has its own line
// for a text that is not one.
TEST_F(SpecialGettersTest, ValuationPriceAndSpecialDurationConvertStrictly) {
    const std::string badCast = "bad lexical cast: source type value could not be interpreted as target";
    const StrictCase cases[] = {
        {"'101.25'", true, 101.25, "", ""},
        {"'-2E2'", true, -200, "", ""},
        {"'null'", false, 0, "", ""},
        {"''", false, 0, "", ""},
        {"'101.25 '", false, 0, "execute function run unknown error when luabind", "lexical cast error:"},
        {"'1e'", false, 0, "execute function run unknown error when luabind", "lexical cast error:"},
        {"'abc'", false, 0, "execute function run unknown error when luabind", "lexical cast error:"},
        {"7", false, 0, "execute function run unknown error when luabind",
         "execute function run unknown error when luabind"},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(c.answer);
        answer("getValuationPrice", c.answer);
        answer("getSpecialModifiedDuration", c.answer);
        clearLog();
        double value = -7;
        EXPECT_EQ(service().getValuationPrice("SH", "019601", value, "clean"), c.found);
        EXPECT_EQ(value, c.found ? c.value : -7);
        value = -7;
        EXPECT_EQ(service().getSpecialModifiedDuration("SH", "019601", 2, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : -7);
        std::vector<std::string> expected;
        if (*c.valuationLog) expected.push_back(line("getValuationPrice", c.valuationLog));
        if (*c.durationLog) {
            std::string text = c.durationLog;
            if (text == "lexical cast error:") text += badCast;
            expected.push_back(line("getSpecialModifiedDuration", text));
        }
        EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR), expected);
    }
    EXPECT_EQ(argsOf("getValuationPrice"), "string:SH,string:019601,string:clean");
    EXPECT_EQ(argsOf("getSpecialModifiedDuration"), "string:SH,string:019601,number:2");
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    EXPECT_EQ(calls("getValuationPrice"), 8);
}

struct PriceCase {
    const char* answer;
    bool result;
    double value;  // NAN: untouched (-7)
    bool logged;
};

TEST_F(SpecialGettersTest, IbankPrePriceTreatsNearZeroAsNoPriceButHandsItBack) {
    const PriceCase cases[] = {
        {"'100.21'", true, 100.21, false}, {"'0.00002'", true, 0.00002, false}, {"'0.00001'", false, 0.00001, false},
        {"'0'", false, 0, false},          {"'-0.000005'", false, -0.000005, false}, {"'nan'", true, NAN, false},
        {"''", false, -7, false},          {"'null'", false, -7, true},         {"' 1'", false, -7, true},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.answer);
        answer("queryIbankPrePrice", c.answer);
        clearLog();
        double value = -7;
        EXPECT_EQ(service().getIbankPrePrice("240001", value), c.result);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
                  c.logged ? std::vector<std::string>{line("getIbankPrePrice",
                                                           "execute function run unknown error when luabind")}
                           : std::vector<std::string>{});
    }
    EXPECT_EQ(argsOf("queryIbankPrePrice"), "string:240001,string:" + m_conf.toParam());
}

TEST_F(SpecialGettersTest, DowngradesComeInTheScriptObjectsOrder) {
    answer("getDeGradeInfo", "strings('IBI0002|AA|AA-', 'IBI0003|AA-|A+')");
    EXPECT_EQ(service().getBondReduceScalesData(), (std::vector<std::string>{"IBI0002|AA|AA-", "IBI0003|AA-|A+"}));
    EXPECT_EQ(argsOf("getDeGradeInfo"), "");
    answer("getDeGradeInfo", "strings()");
    EXPECT_TRUE(service().getBondReduceScalesData().empty());
    EXPECT_TRUE(messages().empty());
    answer("getDeGradeInfo", "{'a', 'b'}");
    EXPECT_TRUE(service().getBondReduceScalesData().empty());
    answer("getDeGradeInfo", "function() error('no downgrades', 0) end");
    EXPECT_TRUE(service().getBondReduceScalesData().empty());
    {
        NoLuaState none(service());
        EXPECT_TRUE(service().getBondReduceScalesData().empty());
    }
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getBondReduceScalesData", "execute function run unknown error when luabind"),
                  line("getBondReduceScalesData",
                       "execute function run lua runtime error, run script error no downgrades when luabind")}));
}

}  // namespace
}  // namespace pqtest
