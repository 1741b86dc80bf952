/*
 * Runs the shipped scripts against a real database on either backend and turns their answers into
 * text that tests can compare. The constructor copies the service folder, makes the database and
 * then loads two scripts, each into its own Lua state. Every later query goes through eval, which
 * hands the connection parameter to a small chunk and lets __show format the outcome. Script paths
 * are relative, so the working folder must be the copy's bin folder.
 */
#include "Backends.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "MariaDbServer.h"
#include "host/vkbase/VkBase.h"
#include "tests/integration/Shipped.h"
#include "tests/support/SampleDatabase.h"

namespace pqmaria {

namespace fs = std::filesystem;

namespace {

// Defines __show(ok, value) in a state: the text form of a call's outcome.
const char* const kShow = R"lua(
function __show(ok, value)
    if not ok then return "error: " .. tostring(value) end
    local kind = type(value)
    if kind == "string" then return value end
    if kind == "nil" or kind == "boolean" or kind == "number" then return kind .. " " .. tostring(value) end
    if kind == "userdata" and value.size then
        local parts = {}
        for i = 0, value:size() - 1 do
            local e = value:at(i)
            if type(e) ~= "string" then e = e:jsonString() end
            parts[#parts + 1] = e
        end
        return "[" .. table.concat(parts, "\n") .. "]"
    end
    return kind
end
)lua";

// The caller owns the returned state and must close it. On failure the message is copied into a
// std::string before lua_close, because the text lua_tostring points to dies with the state.
lua_State* scriptState(const std::string& file) {
    lua_State* L = pqservice::initBaseLua();
    if (!L) throw std::runtime_error("no Lua state");
    if (luaL_dostring(L, kShow) != 0 || luaL_dofile(L, file.c_str()) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_close(L);
        throw std::runtime_error("cannot run " + file + ": " + error);
    }
    return L;
}

std::atomic<int> g_databases{0};

}  // namespace

const char* backendName(Backend backend) { return backend == Backend::SQLite ? "SQLite" : "MariaDB"; }

ServiceOnBackend::ServiceOnBackend(Backend backend) {
    const std::string shipped = pqit::shippedServiceFolder();
    for (const char* dir : {"config", "luaScripts", "sql"})
        fs::copy(shipped + "/" + dir, m_folder.root() + "/" + dir, fs::copy_options::recursive);
    if (backend == Backend::SQLite) {
        // The same password as the server account: no line may show it either.
        m_conf = utils::CMySQLConf("SQLite3", "", 0, MariaDbServer::user(), MariaDbServer::password(),
                                   m_folder.root() + "/service.db");
        pqtest::createSampleDatabase(m_conf);
    } else {
        MariaDbServer* s = server();
        if (!s) throw std::runtime_error("no MariaDB server");
        m_conf = s->conf();
        m_conf.m_strDatabase = "pqtest" + std::to_string(++g_databases);
        // The script library refuses a server database whose text columns do not compare bytes, so
        // another collation here would make opening it fail.
        s->createDatabase(m_conf.m_strDatabase, "utf8mb4_nopad_bin");
    }
    m_pCatalogue = scriptState("../config/configForRiskControl.lua");
    m_pCategory = scriptState("../luaScripts/risk/luaCategoryID.lua");
    // __show writes a nil as its type and its text, so a call that returns nothing reads "nil
    // nil"; an error or another value stops the construction.
    std::string init = eval(m_pCategory, "initLuaCategory(param)");
    if (init != "nil nil") throw std::runtime_error("initLuaCategory: " + init);
}

// Both states are closed before the database is dropped, so nothing they hold is still using it.
// Exceptions from the drop are swallowed because one leaving a destructor would end the program.
ServiceOnBackend::~ServiceOnBackend() {
    if (m_pCatalogue) lua_close(m_pCatalogue);
    if (m_pCategory) lua_close(m_pCategory);
    if (m_conf.m_strDriver == "MySQL" && server() && server()->running()) {
        try {
            server()->sql("DROP DATABASE IF EXISTS " + m_conf.m_strDatabase);
        } catch (...) {
        }
    }
}

std::string ServiceOnBackend::settingsFile() {
    const std::string path = m_folder.root() + "/config/test.conf";
    if (!fs::exists(path)) {
        std::string text = "driver = " + m_conf.m_strDriver + "\ndatabase = " + m_conf.m_strDatabase + "\n";
        if (m_conf.m_strDriver == "MySQL")
            text += "host = " + m_conf.m_strHost + "\nport = " + std::to_string(m_conf.m_nPort) + "\nuser = " +
                    m_conf.m_strUser + "\npassword = " + m_conf.m_strPassword + "\n";
        pqit::writeFile(path, text);
    }
    return path;
}

std::string ServiceOnBackend::eval(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    // The text is placed after a return, so it must be an expression; statements have to be
    // wrapped in a function that is called, as sql does. Of several results only the first is
    // shown.
    const std::string chunk = "local param = ... return __show(pcall(function() return " + expression + " end))";
    std::string result;
    if (luaL_loadstring(L, chunk.c_str()) != 0) {
        result = std::string("load error: ") + lua_tostring(L, -1);
    } else {
        const std::string param = m_conf.toParam();
        lua_pushlstring(L, param.data(), param.size());
        // Errors in the expression are already caught inside the chunk; this outer call catches
        // those raised while __show formats the value.
        if (lua_pcall(L, 1, 1, 0) != 0) {
            result = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        } else {
            size_t n = 0;
            const char* text = lua_tolstring(L, -1, &n);
            result.assign(text ? text : "", n);
        }
    }
    // Restores the stack on every path, so repeated calls do not fill up the long-lived state.
    lua_settop(L, top);
    return result;
}

std::string ServiceOnBackend::catalogue(const std::string& expression) { return eval(m_pCatalogue, expression); }
std::string ServiceOnBackend::category(const std::string& expression) { return eval(m_pCategory, expression); }

// Each call loads the library and opens a connection anew. Statements may end in a return, whose
// value comes back as text; without one, "nil nil" becomes the empty string.
std::string ServiceOnBackend::sql(const std::string& statements) {
    std::string r = eval(m_pCatalogue, "(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                       "local db = pqdb.open(param) " +
                                           statements + " end)()");
    return r == "nil nil" ? "" : r;
}

}  // namespace pqmaria
