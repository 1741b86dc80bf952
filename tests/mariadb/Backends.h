#pragma once
// The shipped service scripts in Lua states of their own (the host's base
// state: initBaseLua), on one backend: a copy of the shipped service folder
// (the working folder is its bin folder) and either its own SQLite sample
// database or a fresh database on the private MariaDB server, loaded from
// the same SQL files.
#include <lua.hpp>

#include <memory>
#include <string>

#include "host/utils/MySQLConf.h"
#include "tests/support/ServiceFolder.h"

namespace pqmaria {

enum class Backend { SQLite, MariaDB };
const char* backendName(Backend backend);

// A copy of the shipped service folder with a database of `backend`; for
// MariaDB a new database of the private server (its name unique in the run).
class ServiceOnBackend {
public:
    explicit ServiceOnBackend(Backend backend);
    ~ServiceOnBackend();
    ServiceOnBackend(const ServiceOnBackend&) = delete;
    ServiceOnBackend& operator=(const ServiceOnBackend&) = delete;

    const utils::CMySQLConf& conf() const { return m_conf; }
    const std::string& root() const { return m_folder.root(); }
    // The example host's settings file for this database (written on first use).
    std::string settingsFile();

    // Evaluates a Lua expression in the catalogue's script state
    // (configForRiskControl.lua) or the script category service's state
    // (luaCategoryID.lua, initialised with initLuaCategory); `param` is the
    // parameter text. The answer as text: "error: <message>" when it raised;
    // a string as it stands; a boolean or nil by name; a StringVector or
    // BsonVector as its elements (BSON as JSON) between brackets, one a line.
    std::string catalogue(const std::string& expression);
    std::string category(const std::string& expression);
    // Runs Lua statements with the library as `pqdb`, the connection of the
    // parameter open as `db` (in the catalogue's state); "error: ..." or "".
    std::string sql(const std::string& statements);

private:
    std::string eval(lua_State* L, const std::string& expression);

    pqtest::ServiceFolder m_folder;
    utils::CMySQLConf m_conf;
    lua_State* m_pCatalogue = nullptr;
    lua_State* m_pCategory = nullptr;
};

}  // namespace pqmaria
