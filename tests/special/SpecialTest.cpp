// The special-purpose tests: the AB-share and component-stock sets, the
// issuer categories, and the pure connect-market predicates.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "host/records/ConditionalRecords.h"
#include "host/utils/Hash.h"
#include "tests/support/CatalogueAccess.h"

namespace pqservice {
// The nested topology and the conditional store, filled by hand.
struct CppCategoryTestAccess::Local {
    // Writes straight into the topology, replacing the list for this id. Neither the id nor the
    // children are checked, which lets tests build cycles and nodes without children.
    static void setNestChildren(CppCategory& c, int id, const std::vector<int>& children) {
        pqservice::ExclusiveLock lock(c.m_nestMutex);
        c.m_mapNestTopology[id] = children;
    }
    static void setConditionalScope(CppCategory& c, int id, int scope) {
        boost::shared_ptr<CConditionalCategory> record = boost::make_shared<CConditionalCategory>();
        record->m_nCategoryId = id;
        record->m_nScopeCategoryId = scope;
        // Taken after the record is complete, so the lock covers just the map change.
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        c.m_mapConditionalCategories[id] = record;
    }
    static std::size_t conditionalCount(const CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        return c.m_mapConditionalCategories.size();
    }
    static std::size_t nestCount(const CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_nestMutex);
        return c.m_mapNestTopology.size();
    }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
using pqtest::Access;
typedef pqservice::CppCategoryTestAccess::Local LocalAccess;

// Market comes first; swapping the arguments gives a different key.
uint64_t key(const std::string& market, const std::string& code) { return utils::stockKey(market, code); }

class Special : public pqtest::CatalogueTest {};

// Each update stands for the full set: a stock missing from the new list is no longer a member,
// and an empty list removes them all.
TEST_F(Special, AbSetIsReplacedWhole) {
    EXPECT_FALSE(cat().isStockInAbCategory(key("SH", "600000")));
    cat().updateAbInstruments({key("SH", "600000"), key("SZ", "000002")});
    EXPECT_TRUE(cat().isStockInAbCategory(key("SH", "600000")));
    EXPECT_TRUE(cat().isStockInAbCategory(key("SZ", "000002")));
    // The key is made from market then code: the other order is another key.
    EXPECT_FALSE(cat().isStockInAbCategory(key("600000", "SH")));

    cat().updateAbInstruments({key("SZ", "000002")});
    EXPECT_FALSE(cat().isStockInAbCategory(key("SH", "600000")));
    EXPECT_TRUE(cat().isStockInAbCategory(key("SZ", "000002")));
    cat().updateAbInstruments({});
    EXPECT_FALSE(cat().isStockInAbCategory(key("SZ", "000002")));
}

// Shows that updating the AB set does not touch the memo, so whoever updates the set must also
// clear the memo of its id, or dispatch keeps giving the old answer.
TEST_F(Special, DispatchAsksTheAbSetForItsIdAndMemoisesTheAnswer) {
    // This first question stores "no" in the memo, before the stock joins the set.
    EXPECT_FALSE(cat().isStockInCppCategory("SH", "900901", "", 1253));
    cat().updateAbInstruments({key("SH", "900901")});
    // A memoised answer stays until the memo is cleared.
    EXPECT_FALSE(cat().isStockInCppCategory("SH", "900901", "", 1253));
    cat().clearCategoryCache(1253);
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "900901", "", 1253));
}

TEST_F(Special, ComponentSetsAreReplacedWhole) {
    // Ids 1255 and 1256 get no entry, and the rows below expect "no" for them rather than an
    // error.
    cat().updateComponentStockInstruments({{1254, {key("SH", "600000")}}, {1257, {key("SZ", "000001")}}});
    struct Row {
        int id;
        const char* market;
        const char* code;
        bool member;
    };
    // The second row asks 1254 for a stock that only 1257 holds, so a lookup that mixed the sets
    // would fail here.
    const Row rows[] = {{1254, "SH", "600000", true},  {1254, "SZ", "000001", false}, {1257, "SZ", "000001", true},
                        {1255, "SH", "600000", false}, {1256, "SZ", "000001", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(cat().isStockInComponentStockCategory(row.id, key(row.market, row.code)), row.member);
        // Dispatch must agree with the direct question. The checks after the next update ask the
        // set directly, since a memoised answer could outlive the change.
        EXPECT_EQ(cat().isStockInCppCategory(row.market, row.code, "", row.id), row.member);
    }

    // The update replaces the whole map, not just the ids it names: 1254 is absent from it and so
    // loses its stock.
    cat().updateComponentStockInstruments({{1255, {key("SH", "600000")}}});
    EXPECT_FALSE(cat().isStockInComponentStockCategory(1254, key("SH", "600000")));
    EXPECT_TRUE(cat().isStockInComponentStockCategory(1255, key("SH", "600000")));
    cat().updateComponentStockInstruments({});
    for (int id = 1254; id <= 1257; ++id) EXPECT_FALSE(cat().isStockInComponentStockCategory(id, key("SH", "600000")));
}

// A conditional id takes the answer of its scope: 50001 has scope 1750 and is pure HGT, 59998 has
// scope 1901 and is pure SGT, and 55555 has scope 1902 and is neither.
TEST_F(Special, PurityOfSystemAndConditionalIds) {
    LocalAccess::setConditionalScope(cat(), 50001, 1750);
    LocalAccess::setConditionalScope(cat(), 59998, 1901);
    LocalAccess::setConditionalScope(cat(), 60000, 1901);  // beyond the conditional ids, looked up all the same
    LocalAccess::setConditionalScope(cat(), 70000, 1800);
    LocalAccess::setConditionalScope(cat(), 70001, 1800);  // a logic-grouping id: never pure
    LocalAccess::setConditionalScope(cat(), 55555, 1902);
    struct Row {
        int id;
        bool hgt;
        bool sgt;
    };
    // The rows sit on the edges: 1701 and 1900 are HGT while 1700 is not, and 1901 is SGT while
    // 1902 is not. 65000 has no record and is neither. 50000 has no node and is pure for both,
    // like a grouping without children.
    const Row rows[] = {
        {1700, false, false}, {1701, true, false},  {1800, true, false},  {1900, true, false},
        {1901, false, true},  {1902, false, false}, {0, false, false},    {-1701, false, false},
        {50001, true, false}, {59998, false, true}, {60000, false, true}, {70000, true, false},
        {70001, false, false}, {55555, false, false}, {65000, false, false}, {50000, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(cat().isPureHGTCategoryId(row.id), row.hgt);
        EXPECT_EQ(cat().isPureSGTCategoryId(row.id), row.sgt);
    }
    // The lookups inserted nothing.
    EXPECT_EQ(LocalAccess::conditionalCount(cat()), 6u);
    // A lookup with operator[] would have added an empty node for 50000. The six records counted
    // above are the six scopes set at the start.
    EXPECT_EQ(LocalAccess::nestCount(cat()), 0u);
}

TEST_F(Special, AGroupingIdIsPureWhenEveryChildIs) {
    LocalAccess::setNestChildren(cat(), 40001, {1750, 1760});
    EXPECT_TRUE(cat().isPureHGTCategoryId(40001));
    EXPECT_FALSE(cat().isPureSGTCategoryId(40001));

    // One child outside the HGT ids, 2001, is enough to turn the answer.
    LocalAccess::setNestChildren(cat(), 40001, {1750, 1760, 2001});
    EXPECT_FALSE(cat().isPureHGTCategoryId(40001));

    // No children (or no node at all): pure for both markets.
    LocalAccess::setNestChildren(cat(), 40002, {});
    // "Every child is pure" holds when there is no child to fail it, so both markets answer yes.
    EXPECT_TRUE(cat().isPureHGTCategoryId(40002));
    EXPECT_TRUE(cat().isPureSGTCategoryId(40002));
    EXPECT_TRUE(cat().isPureHGTCategoryId(40003));
    EXPECT_TRUE(cat().isPureSGTCategoryId(40003));

    // Nested groupings and conditional children.
    LocalAccess::setConditionalScope(cat(), 50001, 1901);
    // Mixes the three kinds of child: a plain id, a grouping that leads to 1901 and a conditional
    // id whose scope is 1901.
    LocalAccess::setNestChildren(cat(), 40010, {1901, 40011, 50001});
    LocalAccess::setNestChildren(cat(), 40011, {1901});
    EXPECT_TRUE(cat().isPureSGTCategoryId(40010));
    EXPECT_FALSE(cat().isPureHGTCategoryId(40010));
    // Only the inner grouping changes, yet the outer answer follows, so purity has to be worked
    // out anew and not kept from the earlier question.
    LocalAccess::setNestChildren(cat(), 40011, {1901, 1800});
    EXPECT_FALSE(cat().isPureSGTCategoryId(40010));
}

// A walk over the topology must end even when the groupings form a loop, and its answer is then
// "no" for both markets.
TEST_F(Special, CyclesAndOverlongWalksAreNotPure) {
    LocalAccess::setNestChildren(cat(), 40001, {40001});
    // The plain children 1750 and 1760 are HGT, so the loop alone makes the HGT answer "no".
    LocalAccess::setNestChildren(cat(), 40002, {1750, 40003});
    LocalAccess::setNestChildren(cat(), 40003, {1760, 40002});
    for (int id : {40001, 40002, 40003}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(cat().isPureHGTCategoryId(id));
        EXPECT_FALSE(cat().isPureSGTCategoryId(id));
    }

    // A diamond is no cycle: a child reached twice is tested twice.
    LocalAccess::setNestChildren(cat(), 40010, {40011, 40012});
    LocalAccess::setNestChildren(cat(), 40011, {40013});
    LocalAccess::setNestChildren(cat(), 40012, {40013});
    LocalAccess::setNestChildren(cat(), 40013, {1800});
    EXPECT_TRUE(cat().isPureHGTCategoryId(40010));

    // A chain of groupings ending in an HGT id: pure up to the depth limit.
    const int depth = CppCategory::kMaxPurityDepth;
    // Makes depth + 2 groupings, 41000 to 41000 + depth + 1, the last leading to 1800. With a
    // depth of 3 they are 41000 to 41004: starting at 41002 passes 3 groupings, at 41001 passes 4
    // and at 41000 passes 5.
    for (int i = 0; i < depth + 1; ++i) LocalAccess::setNestChildren(cat(), 41000 + i, {41000 + i + 1});
    LocalAccess::setNestChildren(cat(), 41000 + depth + 1, {1800});
    EXPECT_TRUE(cat().isPureHGTCategoryId(41000 + 2));   // the longest chain within the limit
    EXPECT_FALSE(cat().isPureHGTCategoryId(41000 + 1));  // one grouping more: beyond it
    EXPECT_FALSE(cat().isPureHGTCategoryId(41000));
}

// ---- issuer categories ----

const char* const kCategoryScript = R"lua(
calls = {}
issues = { ["SH|122000"] = { "ISS0101", "Northern Power" } }
members = { ["ISSUER|ISS0101|120001"] = true, ["ISSUER|ISS0101|130999"] = true }
function initLuaCategory(param) end
function queryThirdCategory(first, last, param) return StringVector() end
function initCategoryTable(param, sysType) end
function getIssueId(market, code)
    calls[#calls + 1] = "getIssueId|" .. market .. "|" .. code
    local issue = issues[market .. "|" .. code]
    return issue and issue[1] or "null"
end
function getIssueName(market, code)
    local issue = issues[market .. "|" .. code]
    return issue and issue[2] or "null"
end
function isStockInLuaCategory(market, code, name, id)
    calls[#calls + 1] = "isStockInLuaCategory|" .. market .. "|" .. code .. "|" .. name .. "|" .. tostring(id)
    return members[market .. "|" .. code .. "|" .. tostring(id)] == true
end
)lua";

// Runs the script category service on the script above, where SH 122000 is the one stock with an
// issue and ISS0101 belongs to 120001 and 130999.
class Issuer : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        // The base step releases the old service and fills conf, so it has to come before
        // service() and init(conf). The script is written before init so that the service can find
        // it.
        pqtest::CatalogueTest::SetUp();
        folder.writeCategoryScript(kCategoryScript);
        service().setWriteBondIssue(false);
        service().init(conf);
    }
    LuaCategory& service() { return *utils::CSingletonT<LuaCategory>::instance(); }
    // Returns the recorded calls and empties the list, so each check sees just what happened since
    // the last one. An empty list gives an empty text.
    std::string calls() {
        lua_State* L = service().luaState();
        int top = lua_gettop(L);
        luaL_dostring(L, "return table.concat(calls, '\\n')");
        // The text is copied before the stack is reset, because Lua may free it once it is popped.
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_settop(L, top);
        luaL_dostring(L, "calls = {}");
        lua_settop(L, top);
        return out;
    }
};

TEST_F(Issuer, MembersAreKeyedByTheIssueId) {
    // Drops whatever was recorded during set-up, so that the comparison below starts from an empty
    // list.
    calls();
    EXPECT_TRUE(cat().isIssuerCategory("SH", "122000", "bond name", 120001));
    // The script is asked with "ISSUER" in place of the market and the issue id in place of the
    // code, while the stock's name and the category id pass through unchanged.
    EXPECT_EQ(calls(), "getIssueId|SH|122000\nisStockInLuaCategory|ISSUER|ISS0101|bond name|120001");
    // The issue is found, but the members table has no entry for 120002.
    EXPECT_FALSE(cat().isIssuerCategory("SH", "122000", "bond name", 120002));
}

TEST_F(Issuer, NoIssueDataNoScriptedTest) {
    calls();
    EXPECT_FALSE(cat().isIssuerCategory("SH", "600000", "stock", 120001));
    // The script answers "null" for a stock without an issue, and the test ends there:
    // isStockInLuaCategory is not called.
    EXPECT_EQ(calls(), "getIssueId|SH|600000");
    EXPECT_FALSE(cat().isIssuerCategory("", "122000", "bond", 120001));
    EXPECT_FALSE(cat().isIssuerCategory("SH", "", "bond", 120001));
    // An empty market or code is turned down before the script is reached, so not even getIssueId
    // is recorded.
    EXPECT_EQ(calls(), "");
}

// Both the memoising dispatch and the private base test must lead to the issuer rule, each checked
// with a member id.
TEST_F(Issuer, DispatchAndBasePathUseTheIssuerRule) {
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "122000", "bond", 120001));
    EXPECT_TRUE(Access::isStockInCategory_base(cat(), "SH", "122000", "bond", 130999));
    EXPECT_FALSE(Access::isStockInCategory_base(cat(), "SH", "600000", "stock", 120001));
    // Clears the calls made by the checks above, so the empty list at the end proves that the
    // empty market never reached the script.
    calls();
    EXPECT_FALSE(Access::isStockInCategory_base(cat(), "", "122000", "bond", 120001));
    EXPECT_EQ(calls(), "");
}

}  // namespace
