#include "SampleDatabase.h"

#include <lua.hpp>

#include <stdexcept>

namespace pqtest {

void createSampleDatabase(const utils::CMySQLConf& conf, bool withSampleRows) {
    lua_State* L = luaL_newstate();
    if (!L) throw std::runtime_error("cannot make a Lua state");
    luaL_openlibs(L);
    const std::string param = conf.toParam();
    bool ok = luaL_loadstring(L, "local param, sample = ... local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                 "pqdb.createSqlite(param, sample)") == 0;
    if (ok) {
        lua_pushlstring(L, param.data(), param.size());
        lua_pushboolean(L, withSampleRows ? 1 : 0);
        ok = lua_pcall(L, 2, 0, 0) == 0;
    }
    std::string error;
    if (!ok) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "the database could not be made";
    }
    lua_close(L);
    if (!ok) throw std::runtime_error(error);
}

}  // namespace pqtest
