// Lock order between the catalogue and the script category service.
//
// The catalogue's script runs under the catalogue's Lua lock and calls back
// into the catalogue ("isStockInCppCategory"); the catalogue's base path asks
// the script category service for script-defined ids under that lock. The
// service never calls the catalogue while it holds its own Lua lock. This
// test drives both services from several threads at once:
//   * catalogue threads: a catalogue operation whose script calls the
//     published "isStockInCppCategory" and asks the script category service
//     for script-defined ids (through a function registered here, which makes
//     the same call the catalogue's base path makes), with the catalogue's Lua
//     lock held;
//   * service threads: the service's membership test, its clears and its
//     third-category reload (its own Lua lock, then its memo lock).
// It must finish with the right answers and pass under ThreadSanitizer.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"
#include "tests/support/ServiceFolder.h"

namespace {

const int kCodes = 16;  // the catalogue script walks codes 0 to 15
const int kRounds = 40;

std::string codeOf(int i) {
    char text[16];
    std::snprintf(text, sizeof(text), "%06d", 600000 + i);
    return text;
}

// The script category service's answer: even codes are members of 10001.
bool expectedMember(int i) { return i % 2 == 0; }

// scriptMember(market, code, id): the script category service's membership,
// called from inside the catalogue's script (catalogue Lua lock held).
int scriptMember(lua_State* L) {
    std::string market = luaL_checkstring(L, 1);
    std::string code = luaL_checkstring(L, 2);
    int id = static_cast<int>(luaL_checkinteger(L, 3));
    bool member = pqservice::LuaCategory::instance()->isStockInLuaCategory(market, code, "name", id);
    lua_pushboolean(L, member ? 1 : 0);
    return 1;
}

const char* const kCatalogueScript = R"LUA(
function getAllCateGoryType(param)
  local v = StringVector()
  for i = 0, 15 do
    local code = string.format("%06d", 600000 + i)
    -- the published membership test, through the dispatch
    isStockInCppCategory("SH", code, "name", 1001)
    isStockInCppCategory("SH", code, "name", 40001)
    isStockInCppCategory("SH", code, "name", 50001)
    if scriptMember("SH", code, 10001) then v:push_back(tostring(i) .. ":1") end
  end
  return v
end
)LUA";

const char* const kServiceScript = R"LUA(
function initLuaCategory(param) end
function writeBondInfo(list, param) end
function queryThirdCategory(first, last, param)
  local v = StringVector()
  v:push_back('{"Category": {"CategoryID": 20001, "Name": "third"}}')
  return v
end
function isStockInLuaCategory(market, code, name, id)
  local n = tonumber(string.sub(code, -2))
  return id == 10001 and n % 2 == 0
end
function updateSingleCategoryStockGroup(param, first, id, json) end
)LUA";

TEST(LuaCategoryLockOrder, CatalogueScriptAndServiceCallsRunTogether) {
    pqtest::resetHost();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    utils::CSingletonT<pqservice::CppCategory>::release();
    {
        pqtest::ServiceFolder folder;
        folder.writeCatalogueScript(kCatalogueScript);
        folder.writeCategoryScript(kServiceScript);
        utils::CMySQLConf conf("SQLite3", "", 0, "tester", "secret", "risk.db");

        // Both singletons exist before any thread starts; the catalogue's
        // start-up asks for script functions this script does not define,
        // so its lines are kept out of the output.
        utils::CLogCenter::instance()->setLogEnabled(false);
        pqservice::LuaCategory* service = pqservice::LuaCategory::instance();
        pqservice::CppCategory* catalogue = pqservice::CppCategory::instance();
        service->setWriteBondIssue(false);
        service->init(conf);
        catalogue->init(conf, 1, 0);
        utils::CLogCenter::instance()->setLogEnabled(true);
        ASSERT_NE(service->luaState(), nullptr);
        ASSERT_NE(catalogue->luaState(), nullptr);
        lua_register(catalogue->luaState(), "scriptMember", scriptMember);

        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&] {
                for (int r = 0; r < kRounds; ++r) {
                    boost::unordered_map<int, pqservice::EZvCategoryTradeType> types;
                    if (!catalogue->getAllCateGoryType(types)) ++wrong;
                    if (types.size() != static_cast<std::size_t>(kCodes / 2)) ++wrong;
                    for (const auto& entry : types) {
                        if (!expectedMember(entry.first)) ++wrong;
                    }
                }
            });
        }
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < kRounds; ++r) {
                    for (int i = 0; i < kCodes; ++i) {
                        if (service->isStockInLuaCategory("SH", codeOf(i), "name", 10001) != expectedMember(i)) ++wrong;
                        if (service->isStockInLuaCategory("SH", codeOf(i), "name", 10002)) ++wrong;
                    }
                    if (t == 0) {
                        service->clearCategoryCache(10001);
                        service->setThirdCategory(20001, 40001);
                    } else {
                        service->clearCustomCategoryCache();
                        if (!service->updateSingleCategoryStockGroup(1, 10002, {{"SH", {codeOf(r)}}})) ++wrong;
                    }
                }
            });
        }
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds * 4; ++r) {
                if (!service->getThirdCategory(20001)) ++wrong;
                if (catalogue->isStockInCppCategory("SH", codeOf(r % kCodes), "name", 1001) != true) ++wrong;
            }
        });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
    utils::CSingletonT<pqservice::CppCategory>::release();
    utils::CSingletonT<pqservice::LuaCategory>::release();
}

}  // namespace
