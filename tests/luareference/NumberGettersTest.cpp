// The numeric reference getters on the double cache, getIssueVolume without
// it, and the readers of number texts.
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <limits>

#include "Fixture.h"
#include "base/plugin/LuaCategory/NumberText.h"
#include "host/utils/Hash.h"

namespace pqtest {
namespace {

using pqservice::LuaCategory;
using pqservice::LuaCategoryTestAccess;

typedef bool (LuaCategory::*NumberGetter)(const std::string&, const std::string&, double&);

struct GetterCase {
    NumberGetter getter;
    const char* member;
    const char* script;
};

const GetterCase kCachedGetters[] = {
    {&LuaCategory::getRemainYear, "getRemainYear", "getBondRemainYear"},
    {&LuaCategory::getModifiedduration, "getModifiedduration", "getBondModifiedduration"},
    {&LuaCategory::getPurchaseStartDate, "getPurchaseStartDate", "getPurchaseStartDate"},
    {&LuaCategory::getDuration, "getDuration", "getDuration"},
    {&LuaCategory::getBasisPointValue, "getBasisPointValue", "getBasisPointValue"},
    {&LuaCategory::getBondPeriod, "getBondPeriod", "getBondPeriod"},
    {&LuaCategory::getSecuPrice, "getSecuPrice", "getSecuPrice"},
    {&LuaCategory::getClearPrice, "getClearPrice", "getClearPrice"},
    {&LuaCategory::getDirtyPrice, "getDirtyPrice", "getDirtyPrice"},
    {&LuaCategory::getExercisePeriod, "getExercisePeriod", "getExercisePeriod"},
    {&LuaCategory::getFundShareScale, "getFundShareScale", "getFundShareScale"},
    {&LuaCategory::getFundCapitalScale, "getFundCapitalScale", "getFundCapitalScale"},
    {&LuaCategory::getIssueScale, "getIssueScale", "getIssueScale"},
    {&LuaCategory::getFullDebtNetValuation, "getFullDebtNetValuation", "getFullDebtNetValuation"},
    {&LuaCategory::getFullSecuNetValuation, "getFullSecuNetValuation", "getFullSecuNetValuation"},
    {&LuaCategory::getPreDebtNetValuation, "getPreDebtNetValuation", "getPreDebtNetValuation"},
    {&LuaCategory::getPreSecuNetValuation, "getPreSecuNetValuation", "getPreSecuNetValuation"},
    {&LuaCategory::getRecentDisclosureNetValue, "getRecentDisclosureNetValue", "getRecentDisclosureNetValue"},
    {&LuaCategory::getBondIssueBalance, "getBondIssueBalance", "getBondIssueBalance"},
    {&LuaCategory::getPreQuarterAsset, "getPreQuarterAsset", "getPreQuarterAsset"},
};

class NumberGettersTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
    }
};

// Each member asks its own script function once, with (market, code), and
// then answers from its own entry of the shared cache.
TEST_F(NumberGettersTest, EachMemberAsksItsScriptFunctionOnceAndKeepsItsOwnEntry) {
    int i = 0;
    for (const GetterCase& c : kCachedGetters) answer(c.script, "'" + std::to_string(++i) + ".25'");
    i = 0;
    for (const GetterCase& c : kCachedGetters) {
        SCOPED_TRACE(c.member);
        ++i;
        double value = -1;
        EXPECT_TRUE((service().*c.getter)("SH", "019601", value));
        EXPECT_EQ(value, i + 0.25);
        EXPECT_EQ(argsOf(c.script), "string:SH,string:019601");
        answer(c.script, "'77'");
        value = -1;
        EXPECT_TRUE((service().*c.getter)("SH", "019601", value));
        EXPECT_EQ(value, i + 0.25);
        EXPECT_EQ(calls(c.script), 1);
    }
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), sizeof(kCachedGetters) / sizeof(kCachedGetters[0]));
    EXPECT_TRUE(messages().empty());

    service().clearDoubleCache();
    double value = -1;
    EXPECT_TRUE(service().getRemainYear("SH", "019601", value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(calls("getBondRemainYear"), 2);
}

struct TextCase {
    const char* text;
    bool found;
    double value;  // when found
};

// A text is read as atof reads it; a text that holds no number is no value
// (not 0): false, value untouched, nothing cached, asked again next time.
TEST_F(NumberGettersTest, ScriptTextsAreReadAsLeadingNumbersAndOnlyNumbersAreCached) {
    const TextCase cases[] = {
        {"12.5", true, 12.5},    {"12.5abc", true, 12.5}, {"  -3e2x", true, -300}, {"+7", true, 7},
        {"0", true, 0},          {".5", true, 0.5},       {"0x10", true, 16},      {"1e", true, 1},
        {"null", false, 0},      {"", false, 0},          {"NULL", false, 0},      {" null", false, 0},
        {"null ", false, 0},     {"abc", false, 0},       {"-", false, 0},         {"+-1", false, 0},
    };
    int n = 0;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        const std::string code = "C" + std::to_string(++n);
        answer("getDuration", "'" + std::string(c.text) + "'");
        double value = -7;
        EXPECT_EQ(service().getDuration("SH", code, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : -7);
        value = -7;
        EXPECT_EQ(service().getDuration("SH", code, value), c.found);
        EXPECT_EQ(calls("getDuration"), c.found ? 2 * n - 1 : 2 * n) << "a number is cached, no value is not";
        runLua("calls.getDuration = " + std::to_string(2 * n));
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(NumberGettersTest, FailuresAreLoggedInTheCachedFamilyAndCacheNothing) {
    answer("getBondRemainYear", "function() error('no such bond', 0) end");
    double value = -7;
    EXPECT_FALSE(service().getRemainYear("SH", "1", value));
    answer("getDuration", "12.5");  // a Lua number, not a text
    EXPECT_FALSE(service().getDuration("SH", "1", value));
    runLua("getBondPeriod = nil");
    EXPECT_FALSE(service().getBondPeriod("SH", "1", value));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getRemainYear", "[lua] run lua error [getBondRemainYear] lua runtime error"),
                  line("getDuration", "[lua] run lua unknown error"),
                  line("getBondPeriod", "[lua] run lua error [getBondPeriod] lua runtime error"),
              }));
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    // Each line carries the member's own signature, and the stack is clean.
    EXPECT_NE(lines()[0].function.find("getRemainYear"), std::string::npos);
    EXPECT_EQ(lua_gettop(service().luaState()), 0);
}

TEST_F(NumberGettersTest, WithoutStateAHitStillAnswersAndEachMissIsLogged) {
    answer("getDuration", "'4.5'");
    double value = 0;
    ASSERT_TRUE(service().getDuration("SH", "1", value));
    NoLuaState none(service());
    value = 0;
    EXPECT_TRUE(service().getDuration("SH", "1", value));
    EXPECT_EQ(value, 4.5);
    value = -7;
    EXPECT_FALSE(service().getDuration("SH", "2", value));
    EXPECT_FALSE(service().getBondPeriod("SH", "2", value));
    EXPECT_FALSE(service().getIssueVolume("SH", "1", value));  // silent
    EXPECT_EQ(value, -7);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("getDuration", "[lua] run lua error, null state"),
                                        line("getBondPeriod", "[lua] run lua error, null state")}));
}

TEST_F(NumberGettersTest, IssueVolumeAsksEveryTimeAndLogsInTheGenericFamily) {
    answer("getIssueVolume", "'2800'");
    double value = 0;
    EXPECT_TRUE(service().getIssueVolume("SH", "019601", value));
    EXPECT_TRUE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(value, 2800);
    EXPECT_EQ(calls("getIssueVolume"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);

    answer("getIssueVolume", "'null'");
    value = -7;
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    answer("getIssueVolume", "'none'");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(messages().empty());

    answer("getIssueVolume", "function() error('db down', 0) end");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    answer("getIssueVolume", "{}");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getIssueVolume", "execute function run lua runtime error, run script error db down when luabind"),
                  line("getIssueVolume", "execute function run unknown error when luabind")}));
}

TEST_F(NumberGettersTest, EveryByteOfMarketAndCodeReachesTheScriptAndTheKey) {
    answer("getDuration", "function(m, c) return tostring(#m * 100 + #c) end");
    const std::string market("S\0H", 3);
    const std::string code("\xb9\xfa\xd5\xae\0" "1", 6);
    double value = 0;
    EXPECT_TRUE(service().getDuration(market, code, value));
    EXPECT_EQ(value, 306);
    EXPECT_TRUE(service().getDuration("S", code, value));
    EXPECT_EQ(value, 106);
    EXPECT_EQ(calls("getDuration"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 2u);
}

struct StrictCase {
    const char* text;
    bool ok;
    double value;
};

TEST(NumberText, StrictReaderTakesOnlyAWholeNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const StrictCase cases[] = {
        {"101.25", true, 101.25}, {"-1.5e3", true, -1500}, {"+2", true, 2},  {"1.", true, 1},
        {".5", true, 0.5},        {"INF", true, inf},      {"-Infinity", true, -inf},
        {"101.25 ", false, 0},    {" 1", false, 0},        {"1e", false, 0}, {"1e+", false, 0},
        {"1-", false, 0},         {"+", false, 0},         {"", false, 0},   {"null", false, 0},
        {"0x10", false, 0},       {"1,5", false, 0},       {"1e999", false, 0},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        if (c.ok) {
            EXPECT_EQ(pqservice::luacategory::readStrictNumber(c.text), c.value);
        } else {
            EXPECT_THROW(pqservice::luacategory::readStrictNumber(c.text), boost::bad_lexical_cast);
        }
    }
    EXPECT_TRUE(std::isnan(pqservice::luacategory::readStrictNumber("nAn")));
}

TEST(NumberText, NearZeroIsWithinOneHundredThousandth) {
    using pqservice::luacategory::nearlyEqual;
    EXPECT_TRUE(nearlyEqual(0.0, 0.0));
    EXPECT_TRUE(nearlyEqual(0.00001, 0.0));
    EXPECT_FALSE(nearlyEqual(0.00002, 0.0));
    EXPECT_FALSE(nearlyEqual(std::nan(""), 0.0));
}

}  // namespace
}  // namespace pqtest
