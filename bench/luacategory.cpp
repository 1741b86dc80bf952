// The script category service's membership test: a memo hit, a miss that
// runs the script, and for scale a bare call of an empty Lua function through
// the raw C API.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"

namespace {

const char* const kScript = R"LUA(
function initLuaCategory(param) end
function queryThirdCategory(first, last, param) return StringVector() end
function isStockInLuaCategory(market, code, name, id)
  return market == "SH" and string.sub(code, 1, 1) == "6" and id == 10001
end
)LUA";

// A service folder in the temporary directory, laid out as the host's, with
// the working folder set to its bin folder.
class BenchFolder {
public:
    BenchFolder() {
        char pattern[] = "/tmp/pqbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
        m_root = pattern;
        for (const char* sub : {"/luaScripts", "/luaScripts/risk", "/bin"}) mkdir((m_root + sub).c_str(), 0700);
        std::ofstream(m_root + "/luaScripts/risk/luaCategoryID.lua") << kScript;
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) != nullptr) m_oldCwd = cwd;
        if (chdir((m_root + "/bin").c_str()) != 0) throw std::runtime_error("chdir");
    }
    ~BenchFolder() {
        if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0) std::perror("chdir");
        std::remove((m_root + "/luaScripts/risk/luaCategoryID.lua").c_str());
        for (const char* sub : {"/luaScripts/risk", "/luaScripts", "/bin", ""}) rmdir((m_root + sub).c_str());
    }

private:
    std::string m_root;
    std::string m_oldCwd;
};

pqservice::LuaCategory* service() {
    static BenchFolder folder;
    static pqservice::LuaCategory* s = [] {
        pqservice::LuaCategory* created = pqservice::LuaCategory::instance();
        created->setWriteBondIssue(false);
        utils::CLogCenter::instance()->setLogEnabled(false);
        created->init(utils::CMySQLConf("SQLite3", "", 0, "bench", "", "bench.db"));
        return created;
    }();
    return s;
}

void BM_MemoHit(benchmark::State& state) {
    pqservice::LuaCategory* s = service();
    const std::string market = "SH", code = "600000", name = "name";
    s->isStockInLuaCategory(market, code, name, 10001);
    for (auto _ : state) benchmark::DoNotOptimize(s->isStockInLuaCategory(market, code, name, 10001));
}
BENCHMARK(BM_MemoHit);

// Each iteration clears the category's answers and asks again, so the test
// runs the script (the clear itself is measured by BM_MemoClear).
void BM_MissRunsScript(benchmark::State& state) {
    pqservice::LuaCategory* s = service();
    const std::string market = "SH", code = "600000", name = "name";
    for (auto _ : state) {
        s->clearCategoryCache(10001);
        benchmark::DoNotOptimize(s->isStockInLuaCategory(market, code, name, 10001));
    }
}
BENCHMARK(BM_MissRunsScript);

void BM_MemoClear(benchmark::State& state) {
    pqservice::LuaCategory* s = service();
    for (auto _ : state) s->clearCategoryCache(10001);
}
BENCHMARK(BM_MemoClear);

// The floor of any script call: an empty Lua function through the raw C API.
void BM_RawEmptyLuaCall(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, "function empty() end") != 0) state.SkipWithError("lua");
    for (auto _ : state) {
        lua_getglobal(L, "empty");
        if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_RawEmptyLuaCall);

// The service's script function itself through the raw C API (four
// arguments, one boolean result), without locks, memo or binding library.
void BM_RawScriptCall(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kScript) != 0) state.SkipWithError("lua");
    for (auto _ : state) {
        lua_getglobal(L, "isStockInLuaCategory");
        lua_pushlstring(L, "SH", 2);
        lua_pushlstring(L, "600000", 6);
        lua_pushlstring(L, "name", 4);
        lua_pushinteger(L, 10001);
        if (lua_pcall(L, 4, 1, 0) == 0) benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_RawScriptCall);

}  // namespace

BENCHMARK_MAIN();
