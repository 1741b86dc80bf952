#pragma once
// A fresh catalogue in a temporary service folder with access to its
// loaders and futures maps; shared by the futures, Wind/rating and bond
// information tests. Also: a call recorder for test scripts, instrument
// makers, and copying the shipped scripts into the test's service folder.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/utils/LogCapture.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

struct CppCategoryTestAccess {
    static void initLuaState(CppCategory& c) { c.initLuaState(); }
    static void initOldFutureCategorys(CppCategory& c) { c.initOldFutureCategorys(); }
    static void initNewEnum(CppCategory& c) { c.initNewEnum(); }
    static void initNewFutureCategorys(CppCategory& c) { c.initNewFutureCategorys(); }
    static void initOldFutureOptionCategorys(CppCategory& c) { c.initOldFutureOptionCategorys(); }
    static void adjustFtProductCategorys(CppCategory& c) { c.adjustFtProductCategorys(); }
    static void addNewCategoryProducts(CppCategory& c, const std::set<std::string>& exchanges) {
        c.addNewCategoryProducts(exchanges);
    }
    static void initWindCategories(CppCategory& c) { c.initWindCategories(); }
    static void initBondLevelCategories(CppCategory& c) { c.initBondLevelCategories(); }
    static void addCategory(CppCategory& c, int id, const std::string& name) {
        c.addCategory(id, name, std::string(), ZV_CST_SYSTEM, ZV_CTT_ALL, -1);
    }

    static std::map<std::string, int>& ftBase(CppCategory& c) { return c.m_mapFtExchangeBaseId; }
    static std::map<std::string, int>& ftOptionBase(CppCategory& c) { return c.m_mapFtOptionExchangeBaseId; }
    static std::map<std::string, int>& ftMax(CppCategory& c) { return c.m_mapFtExchangeMaxId; }
    static std::map<std::string, int>& ftOptionMax(CppCategory& c) { return c.m_mapFtOptionExchangeMaxId; }
    static std::map<std::string, int>& productIds(CppCategory& c) { return c.m_mapFtProductCategoryId; }
    static std::map<std::string, int>& oldIds(CppCategory& c) { return c.m_mapFtProductOldId; }
    static std::map<int, std::string>& descriptions(CppCategory& c) { return c.m_mapNewFtCategoryDesc; }
    static std::size_t bondInfoCount(CppCategory& c) { return c.m_mapBondInfos.size(); }
    static void setConf(CppCategory& c, const utils::CMySQLConf& conf) { c.m_mysqlConf = conf; }
    static std::string param(const CppCategory& c) { return c.m_mysqlConf.toParam(); }

    // Closes the state so that tests do not leave it behind.
    static void closeLua(CppCategory& c) {
        if (c.m_pLuaState) lua_close(c.m_pLuaState);
        c.m_pLuaState = nullptr;
    }
};

}  // namespace pqservice

namespace pqtest {

using Access = pqservice::CppCategoryTestAccess;

// Records every call of a test script: record("name", ...) appends
// name(arg,arg,...) with strings and numbers as tostring gives them.
const char* const kCallRecorder = R"lua(
calls = {}
function record(name, ...)
    local args = {...}
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = type(args[i]) .. ":" .. tostring(args[i]) end
    calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
end
)lua";

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<pqservice::CppCategory>::release();
        utils::CMySQLConf conf;
        conf.m_strDatabase = "catalogue.db";
        Access::setConf(cat(), conf);
    }
    void TearDown() override {
        if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<pqservice::CppCategory>::release();
        pqtest::resetHost();
    }

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    std::string param() { return Access::param(cat()); }
    boost::shared_ptr<pqservice::CDataCenter> dataCenter() {
        return pqservice::TraderCenter::instance()->getDataCenter();
    }

    // Writes the catalogue script (after the call recorder) and builds the
    // catalogue's Lua state on it.
    void loadScript(const std::string& lua) {
        folder.writeCatalogueScript(std::string(kCallRecorder) + lua);
        Access::initLuaState(cat());
    }
    // The calls the script recorded so far.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        lua_State* L = cat().luaState();
        if (!L) return out;
        int top = lua_gettop(L);
        lua_getglobal(L, "calls");
        if (lua_istable(L, -1)) {
            for (int i = 1;; ++i) {
                lua_rawgeti(L, -1, i);
                if (!lua_isstring(L, -1)) break;
                out.push_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        lua_settop(L, top);
        return out;
    }
    void clearCalls() {
        lua_State* L = cat().luaState();
        if (L) luaL_dostring(L, "calls = {}");
    }

    ServiceFolder folder;
};

// The messages of the captured lines at one level.
inline std::vector<std::string> messagesAt(const utils::CLogCapture& capture, int level) {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = capture.lines();
    std::vector<std::string> messages = capture.messages();
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i)
        if (lines[i].level == level) out.push_back(messages[i]);
    return out;
}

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

// The shipped service folder of the source tree (service/).
inline std::string shippedService() {
    std::string here = __FILE__;  // <source>/tests/futures/CatalogueAccess.h
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
    return here + "/service";
}

inline std::string readShipped(const std::string& relative) {
    std::ifstream in(shippedService() + "/" + relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped " + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the catalogue's shipped script with the library, the futures, Wind
// and bond information modules and their SQL into the folder; returns the
// settings of a database of the folder's own.
inline utils::CMySQLConf copyShippedCatalogue(ServiceFolder& folder) {
    const char* const files[] = {"config/configForRiskControl.lua",  "luaScripts/lib/pqdb.lua",
                                 "luaScripts/catalogue/futures.lua", "luaScripts/catalogue/wind.lua",
                                 "luaScripts/catalogue/bondinfo.lua", "sql/schema.sql",
                                 "sql/sample_data.sql",              "sql/futures.sql",
                                 "sql/futures_data.sql",             "sql/wind.sql",
                                 "sql/wind_data.sql",                "sql/bondinfo.sql",
                                 "sql/bondinfo_data.sql"};
    for (const char* file : files) folder.writeFile(file, readShipped(file));
    utils::CMySQLConf conf;
    conf.m_strDriver = "SQLite3";
    conf.m_strDatabase = folder.root() + "/service.db";
    return conf;
}

}  // namespace pqtest
