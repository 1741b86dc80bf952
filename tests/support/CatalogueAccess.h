#pragma once
// The catalogue's tests: access to its private operations and stores, a
// fixture with a fresh catalogue in a temporary service folder, a call
// recorder for test scripts, log line helpers, and copying the shipped
// scripts into the test's service folder.
//
// Header only: each test program that includes it gets its own copy, so a
// test folder may add access of its own (below).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

// The catalogue's friend for tests: the private operations and stores that
// the test folders share. Access that one folder alone needs stays in that
// folder: it defines the member class Local (which, as a member, has the
// same access), e.g.
//   struct pqservice::CppCategoryTestAccess::Local {
//       static void initSysGroups(CppCategory& c) { c.initSysGroups(); }
//   };
// A program defines Local at most once; folders without one leave it
// declared only.
struct CppCategoryTestAccess {
    struct Local;

    // ---- the Lua state and the settings ----
    static void initLuaState(CppCategory& c) { c.initLuaState(); }
    // Closes the state so that tests do not leave it behind.
    static void closeLua(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_luaMutex);
        if (c.m_pLuaState) lua_close(c.m_pLuaState);
        c.m_pLuaState = nullptr;
    }
    static void setConf(CppCategory& c, const utils::CMySQLConf& conf) { c.m_mysqlConf = conf; }
    static const utils::CMySQLConf& conf(const CppCategory& c) { return c.m_mysqlConf; }
    static std::string param(const CppCategory& c) { return c.m_mysqlConf.toParam(); }
    static void setBjMarketMode(CppCategory& c, int mode) { c.m_nBjMarketMode = mode; }
    static int bjMarketMode(const CppCategory& c) { return c.m_nBjMarketMode; }
    static void setSysCodeGroupMode(CppCategory& c, int mode) { c.m_nSysCodeGroupMode = mode; }
    static int sysCodeGroupMode(const CppCategory& c) { return c.m_nSysCodeGroupMode; }

    // ---- the registry and the membership memo ----
    static void addCategory(CppCategory& c, int id, const std::string& name, const std::string& description = "",
                            EZvCategorySysType sys = ZV_CST_SYSTEM, EZvCategoryTradeType trade = ZV_CTT_ALL,
                            int institution = -1) {
        c.addCategory(id, name, description, sys, trade, institution);
    }
    static void genCategoryIdList(CppCategory& c) { c.genCategoryIdList(); }
    static MembershipMemo& memo(CppCategory& c) { return c.m_mapCategoryCache; }
    static pqservice::RecursiveMutex& categoryMutex(CppCategory& c) { return c.m_categoryMutex; }
    static bool isStockInCategory_base(const CppCategory& c, const std::string& market, const std::string& code,
                                       const std::string& name, int id) {
        return c.isStockInCategory_base(market, code, name, id);
    }

    // ---- the futures product maps ----
    static std::map<std::string, int>& ftBase(CppCategory& c) { return c.m_mapFtExchangeBaseId; }
    static std::map<std::string, int>& ftOptionBase(CppCategory& c) { return c.m_mapFtOptionExchangeBaseId; }
    static std::map<std::string, int>& ftMax(CppCategory& c) { return c.m_mapFtExchangeMaxId; }
    static std::map<std::string, int>& ftOptionMax(CppCategory& c) { return c.m_mapFtOptionExchangeMaxId; }
    static std::map<std::string, int>& productIds(CppCategory& c) { return c.m_mapFtProductCategoryId; }
    static std::map<std::string, int>& oldIds(CppCategory& c) { return c.m_mapFtProductOldId; }
    static std::map<int, std::string>& descriptions(CppCategory& c) { return c.m_mapNewFtCategoryDesc; }
};

}  // namespace pqservice

namespace pqtest {

using Access = pqservice::CppCategoryTestAccess;
// The custom and industry item stores: id -> market -> codes.
typedef std::map<int, std::map<std::string, std::set<std::string>>> ItemMap;
// Industry members as the industry writer takes them: id -> code -> details.
typedef std::map<int, std::map<std::string, boost::shared_ptr<pqservice::CStockDetail>>> DetailMap;

// The database settings of a service folder: its own SQLite database
// <root>/service.db.
inline utils::CMySQLConf folderDatabase(const ServiceFolder& folder) {
    utils::CMySQLConf conf;
    conf.m_strDriver = "SQLite3";
    conf.m_strDatabase = folder.root() + "/service.db";
    return conf;
}

// A fresh catalogue (and script category service) for each test, with the
// folder's database settings (and a password, which no line may show); the
// catalogue's Lua state is closed and both singletons and the host are
// released afterwards.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        utils::CSingletonT<pqservice::CppCategory>::release();
        conf = folderDatabase(folder);
        conf.m_strPassword = "secret";
        Access::setConf(cat(), conf);
    }
    void TearDown() override {
        if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<pqservice::CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        pqtest::resetHost();
    }

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    // The parameter text the catalogue hands its script.
    std::string param() { return Access::param(cat()); }
    boost::shared_ptr<pqservice::CDataCenter> dataCenter() {
        return pqservice::TraderCenter::instance()->getDataCenter();
    }

    // Writes the catalogue script and builds the catalogue's Lua state on it.
    void loadScript(const std::string& lua) {
        folder.writeCatalogueScript(lua);
        Access::initLuaState(cat());
    }
    // Runs a chunk in the catalogue's state; its one result as text, or
    // "<error> " + the error text, "<error>" for a result that is no text,
    // "<no state>" without a state.
    std::string eval(const std::string& chunk) {
        lua_State* L = cat().luaState();
        if (L == nullptr) return "<no state>";
        int top = lua_gettop(L);
        std::string out = "<error>";
        if (luaL_dostring(L, chunk.c_str()) == 0 && lua_gettop(L) > top && lua_isstring(L, -1))
            out = lua_tostring(L, -1);
        else if (lua_gettop(L) > top && lua_isstring(L, -1))
            out = std::string("<error> ") + lua_tostring(L, -1);
        lua_settop(L, top);
        return out;
    }
    int luaTop() { return cat().luaState() ? lua_gettop(cat().luaState()) : -1; }
    // With the shipped scripts: the rows of a query on the test database,
    // one line per row, the columns joined by "|".
    std::string rows(const std::string& sql, const std::vector<std::string>& columns) {
        std::string cols;
        for (const std::string& c : columns) cols += (cols.empty() ? "'" : ", '") + c + "'";
        return eval("local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" + conf.toParam() +
                    "]==]) local rows = pqdb.query(db, [==[" + sql + "]==]) local cols = {" + cols +
                    "} local out = {} for i = 1, #rows do local cells = {} for j = 1, #cols do"
                    " cells[j] = tostring(rows[i][cols[j]]) end out[i] = table.concat(cells, '|') end"
                    " return table.concat(out, '\\n')");
    }

    ServiceFolder folder;
    utils::CMySQLConf conf;
};

// Records every call of a test script: record("name", ...) appends
// name(type:arg,type:arg,...) with the values as tostring gives them.
const char* const kCallRecorder = R"lua(
calls = {}
function record(name, ...)
    local args = {...}
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = type(args[i]) .. ":" .. tostring(args[i]) end
    calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
end
)lua";

// The texts of the state's global list `calls` (as the call recorder keeps
// it), up to its first element that is no text; empty without a state or a
// list. The stack is left as it was.
inline std::vector<std::string> recordedCalls(lua_State* L) {
    std::vector<std::string> out;
    if (L == nullptr) return out;
    int top = lua_gettop(L);
    lua_getglobal(L, "calls");
    if (lua_istable(L, -1)) {
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_isstring(L, -1)) break;
            size_t len = 0;
            const char* text = lua_tolstring(L, -1, &len);
            out.emplace_back(text, len);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return out;
}

// The catalogue fixture whose test scripts start with the call recorder.
class RecordingCatalogueTest : public CatalogueTest {
protected:
    // Writes the catalogue script (after the call recorder) and builds the
    // catalogue's Lua state on it.
    void loadScript(const std::string& lua) { CatalogueTest::loadScript(std::string(kCallRecorder) + lua); }
    // The calls the script recorded so far.
    std::vector<std::string> calls() { return recordedCalls(cat().luaState()); }
    void clearCalls() {
        lua_State* L = cat().luaState();
        if (L) luaL_dostring(L, "calls = {}");
    }
};

// ---- log lines ----

// The messages of the captured lines at one level.
inline std::vector<std::string> messagesAt(const utils::CLogCapture& capture, int level) {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = capture.lines();
    std::vector<std::string> messages = capture.messages();
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i)
        if (lines[i].level == level) out.push_back(messages[i]);
    return out;
}

// The captured lines as "LEVEL message" (INFO, ERROR, ...), in order.
inline std::vector<std::string> levelled(const utils::CLogCapture& capture) {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = capture.lines();
    std::vector<std::string> messages = capture.messages();
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i) {
        const int level = lines[i].level;
        const char* name = level >= utils::LOG_ERROR  ? "ERROR"
                           : level >= utils::LOG_WARN ? "WARN"
                           : level >= utils::LOG_INFO ? "INFO"
                                                      : "DEBUG";
        out.push_back(std::string(name) + " " + messages[i]);
    }
    return out;
}

// ---- instruments ----

// An instrument (its name is its code).
inline pqservice::CInstrumentDetailPtr instrument(const std::string& market, const std::string& code,
                                                  const std::string& product = "",
                                                  const std::string& productName = "",
                                                  const std::string& abroadExchange = "") {
    pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = code;
    p->ProductCode = product;
    p->ProductName = productName;
    p->AbroadExchangeID = abroadExchange;
    return p;
}

// ---- the shipped service scripts ----

// The source tree's service folder (this file is tests/support/CatalogueAccess.h).
inline std::string shippedServiceFolder() {
    namespace fs = std::filesystem;
    return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "service").lexically_normal().string();
}

inline std::string readShipped(const std::string& relativePath) {
    std::ifstream in(shippedServiceFolder() + "/" + relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the catalogue's shipped script, its library, all its modules and
// the SQL files into the service folder and makes the folder's database
// with the sample rows; returns its settings (folderDatabase).
inline utils::CMySQLConf copyShippedCatalogue(ServiceFolder& folder) {
    namespace fs = std::filesystem;
    folder.writeFile("config/configForRiskControl.lua", readShipped("config/configForRiskControl.lua"));
    folder.writeFile("luaScripts/lib/pqdb.lua", readShipped("luaScripts/lib/pqdb.lua"));
    const std::string root = shippedServiceFolder();
    for (const char* dir : {"luaScripts/catalogue", "sql"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(root + "/" + dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            folder.writeFile(std::string(dir) + "/" + name, readShipped(std::string(dir) + "/" + name));
        }
    }
    utils::CMySQLConf conf = folderDatabase(folder);
    createSampleDatabase(conf);
    return conf;
}

}  // namespace pqtest
