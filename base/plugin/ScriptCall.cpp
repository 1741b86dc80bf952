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
