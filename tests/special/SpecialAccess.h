/*
 * Opens the private operations of CppCategory to tests through static forwarders, and wraps each
 * test in a fixture that starts and ends with the CppCategory and LuaCategory singletons released.
 * The fixture gives the catalogue a SQLite database inside its own service folder. A test then
 * writes a script with loadScript, which also builds the Lua state, and reads results back through
 * eval and rows. The free functions turn captured log lines into comparable text and copy the
 * shipped scripts from the source tree; copy them before the Lua state that needs them is built.
 */
#pragma once
// A fresh catalogue in a temporary service folder, with access to the
// private operations and stores of its custom, industry and special-purpose
// categories and of its table writers. Shared by the test programs of
// tests/custom, tests/industry, tests/writers and tests/special (each a
// program of its own).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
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
#include "host/records/ConditionalRecords.h"
#include "host/utils/LogCapture.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

struct CppCategoryTestAccess {
    static void initLuaState(CppCategory& c) { c.initLuaState(); }
    static void genCategoryIdList(CppCategory& c) { c.genCategoryIdList(); }
    // Fixes everything but id and name: empty description, custom system type, stock trade type
    // and institution 1.
    static void addCategory(CppCategory& c, int id, const std::string& name) {
        c.addCategory(id, name, "", ZV_CST_CUSTOM, ZV_CTT_STOCK, 1);
    }
    static void setConf(CppCategory& c, const utils::CMySQLConf& conf) { c.m_mysqlConf = conf; }
    static void setSysCodeGroupMode(CppCategory& c, int mode) { c.m_nSysCodeGroupMode = mode; }
    // Hands out the live memo, not a copy, and takes no lock, so a test's changes act on the
    // catalogue itself.
    static MembershipMemo& memo(CppCategory& c) { return c.m_mapCategoryCache; }
    static bool isStockInCategory_base(const CppCategory& c, const std::string& market, const std::string& code,
                                       const std::string& name, int id) {
        return c.isStockInCategory_base(market, code, name, id);
    }

    static void queryCategoryItems(CppCategory& c, int id) { c.queryCategoryItems(id); }
    // The copy is finished before the lock goes out of scope, so a test can walk the result while
    // the catalogue changes its own map.
    static std::map<int, std::map<std::string, std::set<std::string>>> customItems(const CppCategory& c) {
        boost::shared_lock<boost::shared_mutex> lock(c.m_customItemsMutex);
        return c.m_mapCustomCategoryItems;
    }
    static std::map<int, std::map<std::string, std::set<std::string>>> industryItems(const CppCategory& c) {
        boost::shared_lock<boost::shared_mutex> lock(c.m_industryCategoryMutex);
        return c.m_mapIndustryCategoryItems;
    }

    static std::string industryListText(const std::map<std::string, std::string>& industries) {
        return CppCategory::industryListText(industries);
    }
    static std::string industryMembersText(
        const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
        return CppCategory::industryMembersText(members);
    }

    // Replaces the whole child list. An empty list still creates a node, which nestCount then
    // counts.
    static void setNestChildren(CppCategory& c, int id, const std::vector<int>& children) {
        boost::lock_guard<boost::recursive_mutex> lock(c.m_nestMutex);
        c.m_mapNestTopology[id] = children;
    }
    // The record is filled before the lock is taken, so the map never holds a half-set one.
    // Storing a new pointer leaves the old record intact for whoever still shares it.
    static void setConditionalScope(CppCategory& c, int id, int scope) {
        boost::shared_ptr<CConditionalCategory> record = boost::make_shared<CConditionalCategory>();
        record->m_nCategoryId = id;
        record->m_nScopeCategoryId = scope;
        boost::lock_guard<boost::recursive_mutex> lock(c.m_conditionalMutex);
        c.m_mapConditionalCategories[id] = record;
    }
    static std::size_t conditionalCount(const CppCategory& c) {
        boost::lock_guard<boost::recursive_mutex> lock(c.m_conditionalMutex);
        return c.m_mapConditionalCategories.size();
    }
    static std::size_t nestCount(const CppCategory& c) {
        boost::lock_guard<boost::recursive_mutex> lock(c.m_nestMutex);
        return c.m_mapNestTopology.size();
    }

    // Closes the state so that tests do not leave it behind.
    static void closeLua(CppCategory& c) {
        // Clearing the pointer after the close makes a second call do nothing and keeps a closed
        // state from being used.
        if (c.m_pLuaState) lua_close(c.m_pLuaState);
        c.m_pLuaState = nullptr;
    }
};

}  // namespace pqservice

namespace pqtest {

using Access = pqservice::CppCategoryTestAccess;
typedef std::map<int, std::map<std::string, std::set<std::string>>> ItemMap;
typedef std::map<int, std::map<std::string, boost::shared_ptr<pqservice::CStockDetail>>> DetailMap;

class SpecialCase : public ::testing::Test {
protected:
    // The old singletons go first, so that cat() reaches a new catalogue and the settings land on
    // that one. A test that loads a script does so after this.
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        utils::CSingletonT<pqservice::CppCategory>::release();
        conf.m_strDriver = "SQLite3";
        conf.m_strDatabase = folder.root() + "/service.db";
        conf.m_strPassword = "secret";
        Access::setConf(cat(), conf);
    }
    void TearDown() override {
        // cat() goes through instance(), so exists() is asked first to avoid making a catalogue
        // just to tear it down. The state is closed while the catalogue that holds its pointer can
        // still be reached.
        if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<pqservice::CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        pqtest::resetHost();
    }

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    // Writes the catalogue script and builds the catalogue's Lua state on it.
    void loadScript(const std::string& lua) {
        folder.writeCatalogueScript(lua);
        Access::initLuaState(cat());
    }
    // Runs a chunk in the catalogue's state; its one result as text.
    std::string eval(const std::string& chunk) {
        lua_State* L = cat().luaState();
        if (L == nullptr) return "<no state>";
        // The stack height is kept so that results and error texts alike are dropped at the end.
        int top = lua_gettop(L);
        std::string out = "<error>";
        // lua_isstring also accepts numbers, so "return 42" gives "42", while nil, a boolean or no
        // result gives "<error>". Of several results the last is taken. The second branch is
        // reached with a text on top only when the chunk failed.
        if (luaL_dostring(L, chunk.c_str()) == 0 && lua_gettop(L) > top && lua_isstring(L, -1))
            out = lua_tostring(L, -1);
        else if (lua_gettop(L) > top && lua_isstring(L, -1))
            out = std::string("<error> ") + lua_tostring(L, -1);
        lua_settop(L, top);
        return out;
    }
    // Comparing this before and after a call shows whether the call left values on the stack; -1
    // means there is no state.
    int luaTop() { return cat().luaState() ? lua_gettop(cat().luaState()) : -1; }
    // With the shipped scripts: the rows of a query on the test database,
    // one line per row, the columns joined by "|".
    std::string rows(const std::string& sql, const std::vector<std::string>& columns) {
        std::string cols;
        // Builds a Lua list body: {"id", "name"} becomes 'id', 'name'. The names are not escaped,
        // so they must hold no quote or backslash.
        for (const std::string& c : columns) cols += (cols.empty() ? "'" : ", '") + c + "'";
        // The [==[ ]==] brackets let the SQL hold quotes and line breaks as they are. The dofile
        // path is relative to the process's working directory. A nil cell prints as "nil", and a
        // query without rows gives an empty text.
        return eval("local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" + conf.toParam() +
                    "]==]) local rows = pqdb.query(db, [==[" + sql + "]==]) local cols = {" + cols +
                    "} local out = {} for i = 1, #rows do local cells = {} for j = 1, #cols do"
                    " cells[j] = tostring(rows[i][cols[j]]) end out[i] = table.concat(cells, '|') end"
                    " return table.concat(out, '\\n')");
    }

    ServiceFolder folder;
    utils::CMySQLConf conf;
};

// The captured lines as "LEVEL message" (INFO, ERROR, ...), in order.
inline std::vector<std::string> levelled(const utils::CLogCapture& capture) {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = capture.lines();
    std::vector<std::string> messages = capture.messages();
    // The two lists come from separate calls, so the loop stops at the shorter one.
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i) {
        const int level = lines[i].level;
        // Tested from the highest level down: a value between two levels takes the lower name, and
        // one below LOG_INFO becomes DEBUG.
        const char* name = level >= utils::LOG_ERROR  ? "ERROR"
                           : level >= utils::LOG_WARN ? "WARN"
                           : level >= utils::LOG_INFO ? "INFO"
                                                      : "DEBUG";
        out.push_back(std::string(name) + " " + messages[i]);
    }
    return out;
}

// A timing line's number replaced by "<ms>": "took [12.5] ms" -> "took [<ms>] ms".
inline std::string maskMs(const std::string& line) {
    // Searches for the last " in [", whose five characters explain the 5 below: "read in [12.5]
    // ms" becomes "read in [<ms>] ms".
    std::size_t open = line.rfind(" in [");
    if (open == std::string::npos) return line;
    std::size_t close = line.find(']', open);
    if (close == std::string::npos) return line;
    const std::string number = line.substr(open + 5, close - open - 5);
    // Brackets that are empty or hold other characters stay as they are, so "found in [SH]" is
    // unchanged. The set also admits exponents such as 1e-05.
    if (number.empty() || number.find_first_not_of("0123456789.e+-") != std::string::npos) return line;
    return line.substr(0, open + 5) + "<ms>" + line.substr(close);
}

inline std::vector<std::string> maskedLines(const utils::CLogCapture& capture) {
    std::vector<std::string> out = levelled(capture);
    for (std::string& line : out) line = maskMs(line);
    return out;
}

// ---- the shipped service scripts ----

// The source tree's service folder (this file is tests/special/SpecialAccess.h).
inline std::string shippedServiceFolder() {
    namespace fs = std::filesystem;
    return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "service").lexically_normal().string();
}

// Binary mode keeps the bytes, line endings included. A file that cannot be opened throws, so it
// is not mistaken for an empty script.
inline std::string readShipped(const std::string& relativePath) {
    std::ifstream in(shippedServiceFolder() + "/" + relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the catalogue's shipped script, its library, its modules and the
// SQL files into the service folder.
inline void copyShippedCatalogue(ServiceFolder& folder) {
    namespace fs = std::filesystem;
    folder.writeFile("config/configForRiskControl.lua", readShipped("config/configForRiskControl.lua"));
    folder.writeFile("luaScripts/lib/pqdb.lua", readShipped("luaScripts/lib/pqdb.lua"));
    const std::string root = shippedServiceFolder();
    for (const char* dir : {"luaScripts/catalogue", "sql"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(root + "/" + dir)) {
            // The listing is not recursive, so subfolders are left out, while a file added to
            // either folder is copied without a change here.
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            folder.writeFile(std::string(dir) + "/" + name, readShipped(std::string(dir) + "/" + name));
        }
    }
}

}  // namespace pqtest
