#pragma once
// A fresh catalogue in a temporary service folder, with access to its
// private operations and members.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/utils/LogCapture.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

struct CppCategoryTestAccess {
    static void initLuaState(CppCategory& c) { c.initLuaState(); }
    static void genCategoryIdList(CppCategory& c) { c.genCategoryIdList(); }
    static void addCategory(CppCategory& c, int id, const std::string& name, const std::string& description = "",
                            EZvCategorySysType sys = ZV_CST_SYSTEM, EZvCategoryTradeType trade = ZV_CTT_ALL,
                            int institution = -1) {
        c.addCategory(id, name, description, sys, trade, institution);
    }
    static void addNewFtCategory(CppCategory& c, int id) { c.addNewFtCategory(id); }
    static void removeCategory(CppCategory& c, int id) { c.removeCategory(id); }

    static bool isGroupCategoryId(const CppCategory& c, int id) { return c.isGroupCategoryId(id); }
    static bool isLogicGroupCategoryId(const CppCategory& c, int id) { return c.isLogicGroupCategoryId(id); }
    static bool isConditionCategoryId(const CppCategory& c, int id) { return c.isConditionCategoryId(id); }
    static bool isNestCategoryId(const CppCategory& c, int id) { return c.isNestCategoryId(id); }
    static bool isThirdPartyCategoryCandidate(const CppCategory& c, int id) {
        return c.isThirdPartyCategoryCandidate(id);
    }

    static std::map<std::string, int>& ftBase(CppCategory& c) { return c.m_mapFtExchangeBaseId; }
    static std::map<std::string, int>& ftOptionBase(CppCategory& c) { return c.m_mapFtOptionExchangeBaseId; }
    static std::map<std::string, int>& ftMax(CppCategory& c) { return c.m_mapFtExchangeMaxId; }
    static std::map<std::string, int>& ftOptionMax(CppCategory& c) { return c.m_mapFtOptionExchangeMaxId; }
    static std::map<std::string, int>& productIds(CppCategory& c) { return c.m_mapFtProductCategoryId; }
    static std::map<std::string, int>& oldIds(CppCategory& c) { return c.m_mapFtProductOldId; }
    static std::map<int, std::string>& descriptions(CppCategory& c) { return c.m_mapNewFtCategoryDesc; }
    static MembershipMemo& memo(CppCategory& c) { return c.m_mapCategoryCache; }
    static int bjMarketMode(const CppCategory& c) { return c.m_nBjMarketMode; }
    static int sysCodeGroupMode(const CppCategory& c) { return c.m_nSysCodeGroupMode; }
    static const utils::CMySQLConf& conf(const CppCategory& c) { return c.m_mysqlConf; }

    // Closes the state so that tests do not leave it behind.
    static void closeLua(CppCategory& c) {
        if (c.m_pLuaState) lua_close(c.m_pLuaState);
        c.m_pLuaState = nullptr;
    }
};

}  // namespace pqservice

namespace pqtest {

using Access = pqservice::CppCategoryTestAccess;

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<pqservice::CppCategory>::release();
    }
    void TearDown() override {
        if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<pqservice::CppCategory>::release();
        pqtest::resetHost();
    }

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    // Writes the catalogue script and builds the catalogue's Lua state on it.
    void loadScript(const std::string& lua) {
        folder.writeCatalogueScript(lua);
        Access::initLuaState(cat());
    }
    // Runs a chunk in the catalogue's state; returns its one string result.
    std::string evalString(const std::string& chunk) {
        lua_State* L = cat().luaState();
        int top = lua_gettop(L);
        std::string out = "<error>";
        if (luaL_dostring(L, chunk.c_str()) == 0 && lua_gettop(L) > top && lua_isstring(L, -1))
            out = lua_tostring(L, -1);
        else if (lua_gettop(L) > top && lua_isstring(L, -1))
            out = std::string("<error> ") + lua_tostring(L, -1);
        lua_settop(L, top);
        return out;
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

}  // namespace pqtest
