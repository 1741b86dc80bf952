#pragma once
// Making a new SQLite database of the service scripts: through the scripts'
// own library (luaScripts/lib/pqdb.lua, createSqlite), run from a service
// folder's bin folder, so that the schema and the sample rows come from that
// folder's sql/ files exactly as the scripts apply them.
#include <lua.hpp>

#include <string>

#include "host/utils/MySQLConf.h"

namespace pqexample {

// Makes the SQLite database of `conf` when its file does not exist (the
// schema, and the sample rows when `withSampleRows`), or brings an existing
// one up to the schema. False with the script's reason in `error`.
inline bool makeSqliteDatabase(const utils::CMySQLConf& conf, bool withSampleRows, std::string& error) {
    lua_State* L = luaL_newstate();
    if (!L) {
        error = "cannot make a Lua state";
        return false;
    }
    luaL_openlibs(L);
    const std::string param = conf.toParam();
    bool ok = luaL_loadstring(L, "local param, sample = ... local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                 "pqdb.createSqlite(param, sample)") == 0;
    if (ok) {
        lua_pushlstring(L, param.data(), param.size());
        lua_pushboolean(L, withSampleRows ? 1 : 0);
        ok = lua_pcall(L, 2, 0, 0) == 0;
    }
    if (!ok) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "the database could not be made";
    }
    lua_close(L);
    return ok;
}

}  // namespace pqexample
