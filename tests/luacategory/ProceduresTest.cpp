// The three procedures around script calls (cached getter, plain getter,
// named call): their caches, failure texts and stack discipline.
#include "Fixture.h"
#include "host/utils/Hash.h"

namespace pqtest {
namespace {

using pqservice::LuaCategoryTestAccess;

const std::string kDuration = "[pqservice::LuaCategory::getDuration] ";
const std::string kRating = "[pqservice::LuaCategory::getCorporateRating] ";

class ProceduresTest : public LuaCategoryTest {
protected:
    void SetUp() override {
        LuaCategoryTest::SetUp();
        service().setWriteBondIssue(false);
        initWith(categoryScript(R"LUA(
figure = '12.5abc'
function getDuration(market, code) count('getDuration'); lastArgs = market .. '|' .. code; return figure end
function getBondPeriod(market, code) count('getBondPeriod'); return '7' end
)LUA"));
        resetCalls();
        clearLog();
    }
};

TEST_F(ProceduresTest, KeysAreSeededAndCoverEveryByte) {
    EXPECT_EQ(LuaCategoryTestAccess::valueCacheKey("getDuration", "SH", "600000"),
              utils::crc64Text(utils::crc64Text(utils::hash("getDuration"), "SH"), "600000"));
    EXPECT_EQ(LuaCategoryTestAccess::stockKey("SH", "600000"), utils::crc64Text(utils::crc64Text(0, "SH"), "600000"));
    EXPECT_EQ(LuaCategoryTestAccess::stockDetailKey("SH", "600000"),
              utils::crc64Text(utils::hash("SH"), "600000"));
    EXPECT_NE(LuaCategoryTestAccess::valueCacheKey("getDuration", "SH", "600000"),
              LuaCategoryTestAccess::valueCacheKey("getBondPeriod", "SH", "600000"));
    EXPECT_NE(LuaCategoryTestAccess::valueCacheKey("getDuration", std::string("S\0H", 3), "1"),
              LuaCategoryTestAccess::valueCacheKey("getDuration", "S", "1"));
}

TEST_F(ProceduresTest, NoValueIsEmptyOrExactlyNull) {
    EXPECT_TRUE(LuaCategoryTestAccess::isNoValue(""));
    EXPECT_TRUE(LuaCategoryTestAccess::isNoValue("null"));
    for (const char* text : {"NULL", " null", "null ", "Null", "0"}) EXPECT_FALSE(LuaCategoryTestAccess::isNoValue(text));
}

TEST_F(ProceduresTest, CachedGetterAsksOncePerKeyUntilCleared) {
    double value = -1;
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
    EXPECT_EQ(value, 12.5);
    runLua("figure = '99'");
    value = -1;
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(calls("getDuration"), 1);
    // Another script function is another entry.
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getBondPeriod", "SH", "600000", value));
    EXPECT_EQ(value, 7);

    service().clearDoubleCache();
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
    EXPECT_EQ(value, 99);
    EXPECT_EQ(calls("getDuration"), 2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ProceduresTest, CachedGetterStoresNoMissingValue) {
    for (const char* figure : {"null", ""}) {
        SCOPED_TRACE(figure);
        resetCalls();
        runLua(std::string("figure = '") + figure + "'");
        double value = -1;
        EXPECT_FALSE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
        EXPECT_FALSE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
        EXPECT_EQ(value, -1);
        EXPECT_EQ(calls("getDuration"), 2);
    }
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ProceduresTest, CachedFamilyFailureTexts) {
    struct Case {
        const char* lua;
        std::string expected;
    };
    const Case cases[] = {
        {"function getDuration() error('no bond', 0) end", kDuration + "[lua] run lua error [getDuration] lua runtime error"},
        {"function getDuration() return 1.5 end", kDuration + "[lua] run lua unknown error"},
        {"getDuration = nil", kDuration + "[lua] run lua error [getDuration] lua runtime error"},
    };
    lua_State* L = service().luaState();
    const int top = lua_gettop(L);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        clearLog();
        runLua(c.lua);
        double value = -1;
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "1", value));
        EXPECT_EQ(value, -1);
        ASSERT_EQ(messages().size(), 20u);
        EXPECT_EQ(messages().front(), c.expected);
        EXPECT_EQ(lines().front().level, utils::LOG_ERROR);
        EXPECT_EQ(lua_gettop(L), top);
    }
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
}

TEST_F(ProceduresTest, CachedTextGetterUsesTheStringCache) {
    runLua("function getStartTradeDate(m, c) count('date'); return '20200101' end");
    std::string date;
    EXPECT_TRUE(LuaCategoryTestAccess::cachedText(service(), "getStartTradeDate", "SH", "600000", date));
    EXPECT_TRUE(LuaCategoryTestAccess::cachedText(service(), "getStartTradeDate", "SH", "600000", date));
    EXPECT_EQ(date, "20200101");
    EXPECT_EQ(calls("date"), 1);
    LuaCategoryTestAccess::putIssueName(service(), "I1", "one");
    service().clearStringCache();
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 0u);
    EXPECT_EQ(LuaCategoryTestAccess::issueNameCount(service()), 1u);
    // The double cache is another map.
    double value = 0;
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
    service().clearStringCache();
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 1u);
}

TEST_F(ProceduresTest, CachedGetterWithNamedFamily) {
    runLua("function getVOL_AVG() error('no quote', 0) end");
    double value = -1;
    EXPECT_FALSE(LuaCategoryTestAccess::cachedNamedNumber(service(), "getVOL_AVG", "SH", "1", value));
    runLua("function getVOL_AVG() return true end");
    EXPECT_FALSE(LuaCategoryTestAccess::cachedNamedNumber(service(), "getVOL_AVG", "SH", "1", value));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[pqservice::LuaCategory::getVOL_AVG] [lua] run lua func [getVOL_AVG] error, no quote",
                              "[pqservice::LuaCategory::getVOL_AVG] [lua] run lua func [getVOL_AVG] unknown error"}));
}

TEST_F(ProceduresTest, PlainGetterFailureTexts) {
    struct Case {
        const char* lua;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {"function getCompanyCredit(m, c) return 'AAA' end", true, ""},
        {"function getCompanyCredit(m, c) return 'null' end", false, ""},
        {"function getCompanyCredit(m, c) error('rating down', 0) end", false,
         kRating + "execute function run lua runtime error, run script error rating down when luabind"},
        {"function getCompanyCredit(m, c) return {} end", false, kRating + "execute function run unknown error when luabind"},
    };
    lua_State* L = service().luaState();
    const int top = lua_gettop(L);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        clearLog();
        runLua(c.lua);
        std::string rating = "before";
        EXPECT_EQ(LuaCategoryTestAccess::plainText(service(), "getCompanyCredit", "SH", "1", rating), c.ok);
        EXPECT_EQ(rating, c.ok ? "AAA" : "before");
        EXPECT_EQ(messages(), c.expected.empty() ? std::vector<std::string>() : std::vector<std::string>{c.expected});
        EXPECT_EQ(lua_gettop(L), top);
    }
}

TEST_F(ProceduresTest, NamedCallFailureTexts) {
    const std::string kDetails = "[pqservice::LuaCategory::setStockDetails] ";
    std::string text;
    runLua("function queryStockDetails() return 'rows' end");
    EXPECT_EQ(LuaCategoryTestAccess::namedText(service(), "queryStockDetails", text),
              LuaCategoryTestAccess::Outcome::Done);
    EXPECT_EQ(text, "rows");
    runLua("function queryStockDetails() error('db down', 0) end");
    EXPECT_EQ(LuaCategoryTestAccess::namedText(service(), "queryStockDetails", text),
              LuaCategoryTestAccess::Outcome::Failed);
    runLua("function queryStockDetails() return nil end");
    EXPECT_EQ(LuaCategoryTestAccess::namedText(service(), "queryStockDetails", text),
              LuaCategoryTestAccess::Outcome::Failed);
    EXPECT_EQ(messages(), (std::vector<std::string>{kDetails + "[lua] run lua func [queryStockDetails] error, db down",
                                                    kDetails + "[lua] run lua func [queryStockDetails] unknown error"}));
}

class ProceduresWithoutStateTest : public LuaCategoryTest {};

TEST_F(ProceduresWithoutStateTest, MissingStateGivesTheFailureValue) {
    double value = -1;
    EXPECT_FALSE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "1", value));
    EXPECT_EQ(messages(), (std::vector<std::string>{kDuration + "[lua] run lua error, null state"}));
    clearLog();
    EXPECT_FALSE(LuaCategoryTestAccess::cachedNamedNumber(service(), "getVOL_AVG", "SH", "1", value));
    std::string text = "before";
    EXPECT_FALSE(LuaCategoryTestAccess::plainText(service(), "getCompanyCredit", "SH", "1", text));
    EXPECT_EQ(LuaCategoryTestAccess::namedText(service(), "queryStockDetails", text),
              LuaCategoryTestAccess::Outcome::NoState);
    EXPECT_EQ(text, "before");
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace pqtest
