#include "ScriptCall.h"

#include <boost/format.hpp>

namespace pqservice {
namespace script {

const char* const kNonStringError = "(error object is not a string)";
const char* const kLuaErrorWhat = "lua runtime error";

std::string topErrorText(lua_State* L, int baseTop) {
    if (L == nullptr) return std::string();
    int top = lua_gettop(L);
    if (top <= 0 || top <= baseTop) return std::string();
    // Strings and numbers (which Lua turns into text) are the message; every
    // other value gets the fixed text. The value is copied first so that the
    // stack itself is not changed.
    if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) return kNonStringError;
    lua_pushvalue(L, -1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    std::string text = s ? std::string(s, len) : std::string(kNonStringError);
    lua_pop(L, 1);
    return text;
}

bool runFile(lua_State* L, const std::string& path, std::string& error) {
    if (L == nullptr) {
        error = "no lua state";
        return false;
    }
    StackGuard guard(L);
    int status = luaL_loadfile(L, path.c_str());
    if (status == LUA_OK) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status != LUA_OK) {
        error = topErrorText(L, guard.top());
        return false;
    }
    return true;
}

namespace detail {

// No C++ object with a destructor lives in these frames: a Lua error raised
// inside them unwinds straight to the protected call that runs them.

int callGlobalByName(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    if (name == nullptr) return luaL_error(L, "no function name");
    lua_getglobal(L, name);
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int setGlobalByName(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    if (name == nullptr) return luaL_error(L, "no global name");
    lua_settop(L, 2);
    lua_setglobal(L, name);
    return 0;
}

int setGlobalsFromTable(lua_State* L) {
    const int count = static_cast<int>(lua_rawlen(L, 2));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, i);
        const char* name = lua_tostring(L, -1);
        if (name == nullptr) return luaL_error(L, "no global name");
        lua_pushvalue(L, -1);
        lua_rawget(L, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_setglobal(L, name);
        lua_pop(L, 1);
    }
    return 0;
}

}  // namespace detail

bool bindGlobals(lua_State* L, const luabind::scope& bindings, const std::vector<std::string>& names,
                 const IntGlobals& ints, std::string& error) {
    if (L == nullptr) {
        error = "no lua state";
        return false;
    }
    StackGuard guard(L);
    const int base = guard.top();
    const int table = base + 2;
    const int list = base + 3;
    try {
        lua_pushcfunction(L, &detail::setGlobalsFromTable);
        lua_newtable(L);
        bindings.register_(L);
        lua_settop(L, table);
        lua_createtable(L, static_cast<int>(names.size() + ints.size()), 0);
        int n = 0;
        for (const std::string& name : names) {
            lua_pushlstring(L, name.data(), name.size());
            lua_rawseti(L, list, ++n);
        }
        for (const auto& constant : ints) {
            lua_pushlstring(L, constant.first.data(), constant.first.size());
            lua_rawseti(L, list, ++n);
            lua_pushlstring(L, constant.first.data(), constant.first.size());
            lua_pushinteger(L, constant.second);
            lua_rawset(L, table);
        }
        if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
            error = topErrorText(L, base);
            return false;
        }
        return true;
    } catch (const luabind::error& e) {
        error = topErrorText(L, base);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    return false;
}

namespace {

// boost.format of a failure text; a text whose placeholders do not match the
// arguments still yields what it can (never throws).
template <typename... A>
std::string formatFailure(const char* fmt, const A&... args) {
    try {
        boost::format f(fmt ? fmt : "");
        f.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
        utils::feedFormat(f, args...);
        return f.str();
    } catch (...) {
        return fmt ? std::string(fmt) : std::string();
    }
}

}  // namespace

void logFailure(const LogSite& site, const Failure& failure, const char* what, const std::string& message) {
    std::string text;
    if (failure.args == Failure::WhatAndMessage)
        text = formatFailure(failure.onLuaError, std::string(what ? what : ""), message);
    else
        text = formatFailure(failure.onLuaError, message);
    utils::logLine(failure.level, site.self, site.op ? site.op : "", site.file, site.function, site.line, "%1%", text);
}

void logOther(const LogSite& site, const Failure& failure) {
    utils::logLine(failure.level, site.self, site.op ? site.op : "", site.file, site.function, site.line, "%1%",
                   std::string(failure.onOther ? failure.onOther : ""));
}

}  // namespace script
}  // namespace pqservice
