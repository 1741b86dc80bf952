#pragma once
// Making a new SQLite database of the service scripts: through the scripts'
// own library (luaScripts/lib/pqdb.lua, createSqlite), run from a service
// folder's bin folder, so that the schema and the sample rows come from that
// folder's sql/ files exactly as the scripts apply them. A creation that
// fails (a full disk, an SQL file that does not run) removes the files it
// made, so that no file without the schema is left for the next start to
// take for a database (the scripts refuse such a file as they refuse a
// missing one).
#include <lua.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "host/utils/MySQLConf.h"

namespace pqexample {

// Whether a new database gets the sample rows beside the schema.
enum class SampleRows { Without, With };

// Runs `chunk` (Lua source over the scripts' library, from the bin folder)
// in a Lua state of its own with the settings text, then `flags` as
// booleans, for arguments. False with Lua's message in `error` (`fallback`
// when the error value is not a text).
inline bool runPqdbChunk(const char* chunk, const std::string& param, std::initializer_list<bool> flags,
                         const std::string& fallback, std::string& error) {
    lua_State* L = luaL_newstate();
    if (!L) {
        error = "cannot make a Lua state";
        return false;
    }
    luaL_openlibs(L);
    bool ok = luaL_loadstring(L, chunk) == 0;
    if (ok) {
        lua_pushlstring(L, param.data(), param.size());
        for (bool flag : flags) lua_pushboolean(L, flag ? 1 : 0);
        ok = lua_pcall(L, 1 + static_cast<int>(flags.size()), 0, 0) == 0;
    }
    if (!ok) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : fallback;
    }
    lua_close(L);
    return ok;
}

// Makes the SQLite database of `conf` when its file does not exist (the
// schema, and the sample rows when `rows` is With), or brings an existing
// one up to the schema. False with the script's reason in `error`; a
// database that did not exist before the call is removed then (the file and
// the journal files beside it that the call made).
inline bool makeSqliteDatabase(const utils::CMySQLConf& conf, SampleRows rows, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<std::string> made;
    std::error_code ec;
    // Only a new database is removed: the journal of an existing one stays.
    if (conf.m_strDatabase != ":memory:" && !conf.m_strDatabase.empty() && !fs::exists(conf.m_strDatabase, ec)) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const std::string path = conf.m_strDatabase + suffix;
            if (!fs::exists(path, ec)) made.push_back(path);
        }
    }
    const auto removeMade = [&made]() {
        std::error_code ec;
        for (const std::string& path : made) fs::remove(path, ec);
    };
    const bool ok = runPqdbChunk("local param, sample = ... local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                 "pqdb.createSqlite(param, sample)",
                                 conf.toParam(), {rows == SampleRows::With}, "the database could not be made", error);
    if (!ok) removeMade();
    return ok;
}

}  // namespace pqexample
