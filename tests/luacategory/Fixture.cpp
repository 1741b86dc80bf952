/*
 * Builds the Lua script the tests give the category service and reads back what that script
 * recorded. The script notes its arguments and call counts in Lua globals, which the helpers fetch
 * through the service's own state. SetUp releases the singleton so that each test begins with a
 * new service; TearDown releases it again before the folder and the log capture go.
 */
#include "Fixture.h"

#include "host/utils/Singleton.h"
#include "tests/support/RunLua.h"

namespace pqtest {

std::string categoryScript(const std::string& extra) {
    // The "or" defaults let a second run in the same Lua state keep the counters, so loads reaches
    // 2 when init runs the file twice.
    return R"LUA(
calls = calls or {}
function count(name) calls[name] = (calls[name] or 0) + 1 end
loads = (loads or 0) + 1

function writeBondInfo(list, param)
  count("writeBondInfo"); bondList = list; bondParam = param
end
function initLuaCategory(param)
  count("initLuaCategory"); initParam = param
end
function initCategoryTable(param, sysType)
  count("initCategoryTable"); sysTypeArgs = param .. "|" .. type(sysType) .. "|" .. tostring(sysType)
end

thirdTexts = thirdTexts or {}
function queryThirdCategory(first, last, param)
  count("queryThirdCategory")
  thirdArgs = type(first) .. ":" .. first .. "," .. type(last) .. ":" .. last; thirdParam = param
  local v = StringVector()
  for _, t in ipairs(thirdTexts) do v:push_back(t) end
  return v
end

members = members or {}
function isStockInLuaCategory(market, code, name, id)
  count("isStockInLuaCategory")
  lastArgs = market .. "|" .. code .. "|" .. name .. "|" .. type(id) .. ":" .. tostring(id)
  if memberError then error(memberError, 0) end
  if memberResult ~= nil then return memberResult end
  return members[market .. "|" .. code .. "|" .. tostring(id)] == true
end
)LUA" + extra;
}

void LuaCategoryTest::SetUp() {
    resetHost();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_capture.reset(new utils::CLogCapture());
    m_folder.reset(new ServiceFolder());
    m_conf = utils::CMySQLConf("SQLite3", "", 0, "tester", "secret", "risk.db");
}

void LuaCategoryTest::TearDown() {
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_folder.reset();
    m_capture.reset();
}

void LuaCategoryTest::initWith(const std::string& script) {
    m_folder->writeCategoryScript(script);
    service().init(m_conf);
}

void LuaCategoryTest::runLua(const std::string& code) { runLuaChunk(service().luaState(), code); }

double LuaCategoryTest::globalNumber(const std::string& name) {
    lua_State* L = service().luaState();
    if (L == nullptr) return 0;
    lua_getglobal(L, name.c_str());
    // The type is tested first because lua_tonumber would also turn a text such as "7" into a
    // number.
    double n = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    return n;
}

std::string LuaCategoryTest::globalText(const std::string& name) {
    lua_State* L = service().luaState();
    if (L == nullptr) return std::string();
    lua_getglobal(L, name.c_str());
    std::string text;
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Copied by length, so embedded NULs survive, and before the pop, after which Lua may free
        // the text.
        text.assign(s, len);
    }
    lua_pop(L, 1);
    return text;
}

int LuaCategoryTest::calls(const std::string& name) {
    // The name is pasted into Lua source, so it must not hold a quote or a backslash.
    runLua("callCount = calls[\"" + name + "\"] or 0");
    return static_cast<int>(globalNumber("callCount"));
}

}  // namespace pqtest
