// The three procedures around script calls (cached getter, plain getter,
// named call), driven through getters that use them: their caches and the
// keys of their entries, failure texts and stack discipline.
#include "Fixture.h"

namespace pqtest {
namespace {

using pqservice::LuaCategoryTestAccess;

const std::string kDuration = "[pqservice::LuaCategory::getDuration] ";
// The getter logs under its C++ name, but the script function it calls is getCompanyCredit, so a
// test that stubs the rating must define that one.
const std::string kRating = "[pqservice::LuaCategory::getCorporateRating] ";

class ProceduresTest : public LuaCategoryTest {
protected:
    void SetUp() override {
        LuaCategoryTest::SetUp();
        // Has to come before init, which calls the script's writeBondInfo while this switch is on.
        service().setWriteBondIssue(false);
        // The answer sits in the global figure, so a test changes it with one assignment and
        // leaves the function and its counter as they are.
        initWith(categoryScript(R"LUA(
figure = '12.5'
function getDuration(market, code) count('getDuration'); lastArgs = market .. '|' .. code; return figure end
function getBondPeriod(market, code) count('getBondPeriod'); return '7' end
)LUA"));
        // Init itself calls script functions and writes a log line; without these two resets the
        // exact counts and the empty-log checks below would fail.
        resetCalls();
        clearLog();
    }
    // The -1 start value exposes a getter that returns true without writing its result. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    double duration(const std::string& market, const std::string& code) {
        double value = -1;
        EXPECT_TRUE(service().getDuration(market, code, value)) << market << "|" << code;
        return value;
    }
};

// A cache entry is seeded by the script function's name and covers every
// byte of market and code as they join: two getters never share an entry,
// texts that join to the same bytes do, an embedded NUL counts.
TEST_F(ProceduresTest, CacheEntriesAreThoseOfTheJoinedTexts) {
    // Answering with the length of market makes a cached answer visible: "SH" gives 2, so a later
    // 2 for "SH6" or "S" can only come from the entry made by the first call, as a fresh call
    // would give 3 or 1.
    runLua("function getDuration(market, code) count('getDuration'); return tostring(#market) end\n"
           "function getBondPeriod(market, code) count('getBondPeriod'); return '7' end");
    EXPECT_EQ(duration("SH", "600000"), 2);
    double period = -1;
    // Same market and code as above, yet the answer is 7 and not the cached 2, because the
    // function name is part of the key.
    EXPECT_TRUE(service().getBondPeriod("SH", "600000", period));
    EXPECT_EQ(period, 7);
    EXPECT_EQ(duration("SH", "600000"), 2);
    EXPECT_EQ(calls("getDuration"), 1);
    EXPECT_EQ(calls("getBondPeriod"), 1);

    EXPECT_EQ(duration("SH6", "00000"), 2);  // "SH" + "600000": the same entry
    EXPECT_EQ(calls("getDuration"), 1);
    EXPECT_EQ(duration("S", "H600000"), 2);
    EXPECT_EQ(calls("getDuration"), 1);
    // The explicit length keeps the NUL in the text. If the key stopped at it, "S\0H" and the "S"
    // of the next line could meet in one entry; instead they answer 3 and 1, which brings the
    // count from 1 to 3.
    EXPECT_EQ(duration(std::string("S\0H", 3), "600000"), 3);
    EXPECT_EQ(duration("S", "600000"), 1);
    EXPECT_EQ(calls("getDuration"), 3);

    // The membership memo keys its answers the same way, without a seed.
    runLua("members['SH|600000|10001'] = true");
    EXPECT_TRUE(service().isStockInLuaCategory("SH", "600000", "", 10001));
    // The script knows no member SH6|00000, so this yes comes from the remembered answer for "SH"
    // + "600000". The NUL variant then needs a second script call and gets a no.
    EXPECT_TRUE(service().isStockInLuaCategory("SH6", "00000", "", 10001));
    EXPECT_FALSE(service().isStockInLuaCategory(std::string("S\0H", 3), "600000", "", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);
}

TEST_F(ProceduresTest, NoValueIsEmptyOrExactlyNull) {
    EXPECT_TRUE(LuaCategoryTestAccess::isNoValue(""));
    EXPECT_TRUE(LuaCategoryTestAccess::isNoValue("null"));
    // Case and surrounding spaces count, and "0" is a real figure, so a getter must hand all of
    // these on as values.
    for (const char* text : {"NULL", " null", "null ", "Null", "0"}) EXPECT_FALSE(LuaCategoryTestAccess::isNoValue(text));
}

TEST_F(ProceduresTest, CachedGetterAsksOncePerKeyUntilCleared) {
    EXPECT_EQ(duration("SH", "600000"), 12.5);
    EXPECT_EQ(globalText("lastArgs"), "SH|600000");
    // The script now answers 99, but the stored 12.5 is still returned for SH; a key not asked
    // before, SZ, sees the new figure at once.
    runLua("figure = '99'");
    EXPECT_EQ(duration("SH", "600000"), 12.5);
    EXPECT_EQ(calls("getDuration"), 1);
    EXPECT_EQ(duration("SZ", "600000"), 99);

    service().clearDoubleCache();
    EXPECT_EQ(duration("SH", "600000"), 99);
    // One call for SH, one for SZ and one for SH again after the clear.
    EXPECT_EQ(calls("getDuration"), 3);
    EXPECT_TRUE(messages().empty());
}

// A missing value makes the getter return false, leaves the output argument alone and is asked for
// again next time, so a figure that appears later in the script is picked up without clearing the
// cache. It is not an error, hence the empty log.
TEST_F(ProceduresTest, CachedGetterStoresNoMissingValue) {
    for (const char* figure : {"null", ""}) {
        SCOPED_TRACE(figure);
        resetCalls();
        runLua(std::string("figure = '") + figure + "'");
        double value = -1;
        EXPECT_FALSE(service().getDuration("SH", "600000", value));
        EXPECT_FALSE(service().getDuration("SH", "600000", value));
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
    // In this family the script's own message ("no bond") is not logged, and a function that is
    // nil reads the same as one that raises. A returned number counts as a wrong type, since the
    // getter expects text and converts it itself.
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
        // Repeating the call shows that a failure is neither cached nor logged just once: 20 calls
        // give 20 lines. It also makes a value left on the Lua stack by a failing call add up
        // before the comparison with top.
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(service().getDuration("SH", "1", value));
        EXPECT_EQ(value, -1);
        // ASSERT, because front() on an empty list is undefined behaviour.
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
    EXPECT_TRUE(service().getStartTradeDate("SH", "600000", date));
    EXPECT_TRUE(service().getStartTradeDate("SH", "600000", date));
    EXPECT_EQ(date, "20200101");
    EXPECT_EQ(calls("date"), 1);
    // Issue names are kept apart from the cached texts: clearStringCache empties the cache but
    // must leave this entry in place.
    LuaCategoryTestAccess::putIssueName(service(), "I1", "one");
    service().clearStringCache();
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 0u);
    EXPECT_EQ(LuaCategoryTestAccess::issueNameCount(service()), 1u);
    EXPECT_TRUE(service().getStartTradeDate("SH", "600000", date));
    EXPECT_EQ(calls("date"), 2);
    // The double cache is another map.
    EXPECT_EQ(duration("SH", "600000"), 12.5);
    // Clearing the texts must not cost the figures their entries, so the duration is still
    // answered from its first script call.
    service().clearStringCache();
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 1u);
    EXPECT_EQ(duration("SH", "600000"), 12.5);
    EXPECT_EQ(calls("getDuration"), 1);
}

TEST_F(ProceduresTest, CachedGetterWithNamedFamily) {
    // Level 0 stops Lua from putting chunk name and line in front of the message, so the expected
    // text can be exact. Unlike getDuration, this getter logs both the function name and the
    // script's message.
    runLua("function getVOL_AVG() error('no quote', 0) end");
    double value = -1;
    EXPECT_FALSE(service().getVOL_AVG("SH", "1", value, "5"));
    runLua("function getVOL_AVG() return true end");
    EXPECT_FALSE(service().getVOL_AVG("SH", "1", value, "5"));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[pqservice::LuaCategory::getVOL_AVG] [lua] run lua func [getVOL_AVG] error, no quote",
                              "[pqservice::LuaCategory::getVOL_AVG] [lua] run lua func [getVOL_AVG] unknown error"}));
}

// The uncached getter tells three outcomes apart: a text succeeds, "null" fails silently, and a
// script error or a wrong type fails with a log line. In the failing cases the caller's string
// keeps its old content.
TEST_F(ProceduresTest, PlainGetterFailureTexts) {
    struct Case {
        const char* lua;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {"function getCompanyCredit(m, c) count('credit'); return 'AAA' end", true, ""},
        {"function getCompanyCredit(m, c) count('credit'); return 'null' end", false, ""},
        {"function getCompanyCredit(m, c) count('credit'); error('rating down', 0) end", false,
         kRating + "execute function run lua runtime error, run script error rating down when luabind"},
        {"function getCompanyCredit(m, c) count('credit'); return {} end", false,
         kRating + "execute function run unknown error when luabind"},
    };
    lua_State* L = service().luaState();
    const int top = lua_gettop(L);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        clearLog();
        resetCalls();
        runLua(c.lua);
        std::string rating = "before";
        EXPECT_EQ(service().getCorporateRating("SH", "1", rating), c.ok);
        EXPECT_EQ(rating, c.ok ? "AAA" : "before");
        // Only lines at error level or above are compared, so lower-level lines do not disturb the
        // test. The lists from lines() and messages() are read by the same index.
        std::vector<std::string> errors;
        for (std::size_t i = 0; i < lines().size(); ++i)
            if (lines()[i].level >= utils::LOG_ERROR) errors.push_back(messages()[i]);
        EXPECT_EQ(errors, c.expected.empty() ? std::vector<std::string>() : std::vector<std::string>{c.expected});
        // No cache: every call asks.
        service().getCorporateRating("SH", "1", rating);
        // The second request comes after the errors were collected, so its own error line does not
        // reach the comparison above.
        EXPECT_EQ(calls("credit"), 2);
        EXPECT_EQ(lua_gettop(L), top);
    }
}

// A good load comes first, so that the two failures after it have something to lose: the industry
// name must still be found when the query raises an error or returns nil.
TEST_F(ProceduresTest, NamedCallFailureTexts) {
    const std::string kDetails = "[pqservice::LuaCategory::setStockDetails] ";
    runLua("function queryStockDetails() local v = StringVector()"
           " v:push_back('{\"Market\":\"SH\",\"Code\":\"600000\",\"IndustryID\":\"C1\",\"IndustryName\":\"banks\"}')"
           " return v end");
    service().setStockDetails();
    EXPECT_EQ(service().getStockDetail("SH", "600000")->m_strIndustryId, "C1");
    runLua("function queryStockDetails() error('db down', 0) end");
    service().setStockDetails();
    runLua("function queryStockDetails() return nil end");
    service().setStockDetails();
    EXPECT_EQ(service().getIndustryNameById("C1"), "banks");
    EXPECT_EQ(messages(), (std::vector<std::string>{kDetails + "[lua] run lua func [queryStockDetails] error, db down",
                                                    kDetails + "[lua] run lua func [queryStockDetails] unknown error"}));
}

// Never calls initWith, so the service has no Lua state in these tests.
class ProceduresWithoutStateTest : public LuaCategoryTest {};

TEST_F(ProceduresWithoutStateTest, MissingStateGivesTheFailureValue) {
    double value = -1;
    EXPECT_FALSE(service().getDuration("SH", "1", value));
    // Of the four calls in this test, getDuration alone reports the null state. The other three
    // fail without a log line, which the empty log at the end confirms.
    EXPECT_EQ(messages(), (std::vector<std::string>{kDuration + "[lua] run lua error, null state"}));
    clearLog();
    EXPECT_FALSE(service().getVOL_AVG("SH", "1", value, "5"));
    std::string text = "before";
    EXPECT_FALSE(service().getCorporateRating("SH", "1", text));
    service().setStockDetails();
    EXPECT_EQ(text, "before");
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace pqtest
