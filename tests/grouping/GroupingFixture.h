#pragma once
// The catalogue singleton in a temporary service folder with a catalogue
// script of the tests' own, and access to the grouping stores, the nested
// topology and the private tests.
//
// The script answers from global tables that a test may change through
// lua(): groupingIds, logicIds (id list texts), definitions, names, types,
// insts (by id text), items (by id list text); a value that is a function is
// called (so that it can raise). Every call is noted in `calls` as
// "what|arg|..." (the parameter text as "P"); the table writes keep their
// rows in `tables` (by id text).
#include <boost/thread/locks.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/ConditionalRecords.h"
#include "host/records/GroupRecords.h"
#include "host/utils/ExpressionHandler.h"
#include "host/utils/LogCapture.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

struct CppCategoryTestAccess {
    static void initLuaState(CppCategory& c) { c.initLuaState(); }
    static void closeLua(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_luaMutex);
        if (c.m_pLuaState) lua_close(c.m_pLuaState);
        c.m_pLuaState = nullptr;
    }
    static void setConf(CppCategory& c, const utils::CMySQLConf& conf) { c.m_mysqlConf = conf; }
    static void addCategory(CppCategory& c, int id, const std::string& description, int tradeType = -1,
                            EZvCategorySysType sysType = ZV_CST_GROUPING) {
        c.addCategory(id, "name", description, sysType, static_cast<EZvCategoryTradeType>(tradeType), -1);
    }

    static int maxLogicGroupDepth() { return CppCategory::kMaxLogicGroupDepth; }

    // Tests.
    static bool group(const CppCategory& c, const std::string& market, const std::string& code, int id) {
        return c.isStockInCategory_group(market, code, code, id);
    }
    static bool logic(const CppCategory& c, const std::string& market, const std::string& code, int id) {
        return c.isStockInCategory_logicGroup(market, code, code, id);
    }
    static bool operand(const CppCategory& c, const std::string& text, const std::string& market,
                        const std::string& code) {
        return c.handleCallBack_logicGroupCategory(text, market, code, code);
    }

    // Stores.
    static void setTokens(CppCategory& c, int id, const std::string& expression) {
        pqservice::ExclusiveLock lock(c.m_logicGroupingMutex);
        c.m_mapLogicGroupingTokens[id] =
            utils::ExpressionHandler::parse(utils::ExpressionHandler::preHandle(expression));
    }
    static bool hasTokens(CppCategory& c, int id) {
        pqservice::ExclusiveLock lock(c.m_logicGroupingMutex);
        return c.m_mapLogicGroupingTokens.count(id) > 0;
    }
    static std::string tokens(CppCategory& c, int id) {
        pqservice::ExclusiveLock lock(c.m_logicGroupingMutex);
        auto it = c.m_mapLogicGroupingTokens.find(id);
        if (it == c.m_mapLogicGroupingTokens.end()) return "<none>";
        std::string out;
        for (const std::string& t : it->second->tokens()) out += (out.empty() ? "" : " ") + t;
        return out;
    }
    static std::vector<int> groupMembers(CppCategory& c, int id) {
        pqservice::ExclusiveLock lock(c.m_groupingMutex);
        auto it = c.m_mapGroupingCategories.find(id);
        if (it == c.m_mapGroupingCategories.end()) return {-1};
        return it->second->m_vecSubCategoryIds;
    }
    static std::map<int, std::vector<int>> nest(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_nestMutex);
        return c.m_mapNestTopology;
    }
    static std::map<int, int> marks(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_nestMutex);
        return c.m_mapNestVisitState;
    }
    static void setNest(CppCategory& c, int id, const std::vector<int>& children) {
        c.setNestCategoryChildren(id, children);
    }
    static void removeNest(CppCategory& c, int id) { c.removeNestCategoryTopology(id); }
    static void removeNestIf(CppCategory& c, const boost::function<bool(int)>& predicate) {
        c.removeNestCategoryTopology(predicate);
    }
    static bool isLogicGroupCategoryId(const CppCategory& c, int id) { return c.isLogicGroupCategoryId(id); }
    static std::map<int, std::vector<int>> itemIds(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_logicItemsMutex);
        return c.m_mapLogicItemCategoryIds;
    }
    static std::vector<int> subIds(CppCategory& c, const std::string& json) {
        bson::BSONObj obj = bson::fromjson(json);
        std::vector<bson::BSONElement> terms = obj.getField("m_logicCategory").Array();
        return c.getSubGroupingCategoryId(0, terms);
    }
    static bool items(CppCategory& c, int id, std::vector<CLogicCategoryItemInfoPtr>& out) {
        return c.getCategoryItemsByLogicCategoryId(id, out);
    }
    static void putConditional(CppCategory& c, int id, int scope) {
        boost::shared_ptr<CConditionalCategory> record(new CConditionalCategory());
        record->m_nCategoryId = id;
        record->m_nScopeCategoryId = scope;
        record->m_nConditionType = 2001;  // float volume; the range has no bounds
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        c.m_mapConditionalCategories[id] = record;
    }
    static MembershipMemo& memo(CppCategory& c) { return c.m_mapCategoryCache; }
    // The writers' reference path (every test per instrument).
    static void setPerInstrumentWriters(CppCategory& c, bool on) { c.m_bPerInstrumentWriters = on; }
};

}  // namespace pqservice

namespace pqtest {

using Access = pqservice::CppCategoryTestAccess;

// The catalogue script of these tests (see the header comment).
extern const char* const kGroupingScript;
// A script category service whose category 10001 holds SH 600000 and whose
// reads all fail while the global `broken` is true (it starts so).
extern const char* const kBrokenScriptCategory;

class GroupingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    // Writes the tests' script (plus `extra` Lua run after it) and builds
    // the catalogue's Lua state on it.
    void loadScript(const std::string& extra = "");
    // Starts the script category service on a script of the tests: `lua`
    // defines isStockInLuaCategory (and anything else it needs).
    void startScriptCategories(const std::string& lua);
    // Runs a chunk in the catalogue's state; a failure fails the test.
    void lua(const std::string& chunk);
    // Runs a chunk in the script category service's state.
    void serviceLua(const std::string& chunk);
    // The string value of a Lua expression ("<nil>" for nil).
    std::string luaValue(const std::string& expression);
    // The noted calls, in order.
    std::vector<std::string> calls();
    // The rows written for an id ("<none>" when none).
    std::string table(int id) { return luaValue("tables['" + std::to_string(id) + "']"); }

    // Instruments of the data centre.
    pqservice::CInstrumentDetailPtr addInstrument(const std::string& market, const std::string& code,
                                                  const std::string& name = "", const std::string& product = "");
    void addMarket(const std::string& market, const std::string& name);

    // "LEVEL message" of every captured line (messages without the address).
    static std::vector<std::string> logLines(const utils::CLogCapture& capture);

    ServiceFolder folder;
    utils::CMySQLConf conf;
};

}  // namespace pqtest
