#include "ScriptCall.h"

#include <boost/format.hpp>

#include <cstdio>

namespace pqservice {
namespace script {

const char* const kNonStringError = "(error object is not a string)";
const char* const kLuaErrorWhat = "lua runtime error";

std::string errorText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        // A string value: lua_tolstring only reads it.
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return s ? std::string(s, len) : std::string(kNonStringError);
    }
    case LUA_TNUMBER: {
        // Lua would make a new string of it; written here as Lua writes it.
        char text[64];
        std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
        return text;
    }
    default:
        return kNonStringError;
    }
}

std::string topErrorText(lua_State* L, int baseTop) {
    if (L == nullptr) return std::string();
    int top = lua_gettop(L);
    if (top <= 0 || top <= baseTop) return std::string();
    return errorText(L, -1);
}

namespace detail {

namespace {

// What the message handler of one protected call found. The handler is a
// light C function (no upvalue to allocate), so it finds its record through
// the thread: protectedCall sets it around lua_pcall (the caller's Lua lock
// keeps the state on this thread meanwhile) and puts the outer one back, so
// that a protected call made from inside a step has its own.
struct HandlerRecord {
    bool entered = false;    // the handler ran for a raised error
    bool completed = false;  // and took its traceback
    std::string message;     // the error's text, kept before anything allocates in Lua
    std::string traceback;
};

thread_local HandlerRecord* t_pHandlerRecord = nullptr;

// The message handler: keeps the error's text, then takes the traceback from
// the frame that raised (level 1: the handler itself is level 0) and returns
// the error value as it came. luaL_traceback allocates in Lua and may raise
// (a refused allocation, a raising finalizer): that leaves the handler, with
// the record entered but not completed, and no C++ object with a destructor
// live in this frame (the copies are made inside their own try blocks).
int messageHandler(lua_State* L) {
    HandlerRecord* record = t_pHandlerRecord;
    if (record == nullptr || record->entered) return 1;
    record->entered = true;
    try {
        record->message = errorText(L, 1);
    } catch (...) {
    }
    luaL_traceback(L, L, nullptr, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    try {
        if (text) record->traceback.assign(text, length);
    } catch (...) {
    }
    record->completed = true;
    lua_settop(L, 1);
    return 1;
}

// Sets the record of the running protected call, puts the outer one back.
class ScopedHandlerRecord {
public:
    explicit ScopedHandlerRecord(HandlerRecord* record) : m_pOuter(t_pHandlerRecord) { t_pHandlerRecord = record; }
    ~ScopedHandlerRecord() { t_pHandlerRecord = m_pOuter; }
    ScopedHandlerRecord(const ScopedHandlerRecord&) = delete;
    ScopedHandlerRecord& operator=(const ScopedHandlerRecord&) = delete;

private:
    HandlerRecord* m_pOuter;
};

}  // namespace

int protectedCall(lua_State* L, lua_CFunction step, void* context, int results, CallError& error) {
    const int base = lua_gettop(L);
    HandlerRecord record;
    int status = LUA_OK;
    {
        ScopedHandlerRecord scoped(&record);
        // None of the pushes allocates: two light C functions and a light
        // userdata.
        lua_pushcfunction(L, &messageHandler);
        lua_pushcfunction(L, step);
        lua_pushlightuserdata(L, context);
        status = lua_pcall(L, 1, results, base + 1);
    }
    if (status != LUA_OK) {
        if (record.entered && !record.completed) {
            // Lua failed while the handler took the traceback: the error
            // that was raised stands.
            error.message = record.message;
            error.traceback.clear();
            status = LUA_ERRRUN;
        } else {
            error.message = errorText(L, -1);
            error.traceback = record.traceback;
        }
        lua_settop(L, base);
    } else {
        lua_remove(L, base + 1);  // the handler, below the results
    }
    return status;
}

// The steps below run inside protectedCall. No C++ object with a destructor
// lives in their frames: a Lua error raised inside them unwinds straight to
// the protected call.

int namedCallStep(lua_State* L) {
    const NamedCall* call = static_cast<const NamedCall*>(lua_touserdata(L, 1));
    if (call->name == nullptr) return luaL_error(L, call->assign ? "no global name" : "no function name");
    luaL_checkstack(L, call->argCount + 2, "too many arguments");
    if (call->optional) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushstring(L, call->name);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pushboolean(L, 0);
            lua_insert(L, -2);
            return 2;
        }
    } else if (!call->assign) {
        lua_getglobal(L, call->name);
    }
    for (int i = 0; i < call->argCount; ++i) {
        const Arg& arg = call->args[i];
        switch (arg.kind) {
        case Arg::Text:
            lua_pushlstring(L, arg.text, arg.length);
            break;
        case Arg::Integer:
            lua_pushinteger(L, arg.integer);
            break;
        case Arg::Boolean:
            lua_pushboolean(L, arg.integer != 0);
            break;
        default:
            lua_pushnil(L);
            break;
        }
    }
    if (call->assign) {
        lua_settop(L, 2);
        lua_setglobal(L, call->name);
        return 0;
    }
    lua_call(L, call->argCount, call->results);
    if (call->optional) {
        lua_pushboolean(L, 1);
        lua_insert(L, -2);
        return 2;
    }
    return call->results;
}

namespace {

int runFileStep(lua_State* L) {
    const char* path = static_cast<const char*>(lua_touserdata(L, 1));
    if (luaL_loadfile(L, path) != LUA_OK) return lua_error(L);  // Lua's message, as it is
    lua_call(L, 0, 0);
    return 0;
}

struct Binding {
    const luabind::scope* bindings;
    const std::vector<std::string>* names;
    const IntGlobals* ints;
    bool luabindError;                // luabind threw luabind::error, its message on top
    std::exception_ptr exception;     // any other exception while luabind registered
    bool collectorStopped;            // still set when a Lua error left the registration
};

// luabind's registration into the table on top of the stack, with the
// collector stopped. The C++ part of the binding step: every exception stays
// here, carried out in the context.
bool registerBindings(lua_State* L, Binding* binding) noexcept {
    const bool collecting = lua_gc(L, LUA_GCISRUNNING, 0) != 0;
    if (collecting) {
        lua_gc(L, LUA_GCSTOP, 0);
        binding->collectorStopped = true;
    }
    bool registered = false;
    try {
        binding->bindings->register_(L);
        registered = true;
    } catch (const luabind::error&) {
        binding->luabindError = true;
    } catch (...) {
        binding->exception = std::current_exception();
    }
    if (collecting) {
        lua_gc(L, LUA_GCRESTART, 0);
        binding->collectorStopped = false;
    }
    return registered;
}

int bindStep(lua_State* L) {
    Binding* binding = static_cast<Binding*>(lua_touserdata(L, 1));
    const int table = 2;
    const int list = 3;
    lua_newtable(L);
    if (!registerBindings(L, binding)) return binding->luabindError ? lua_error(L) : 0;
    lua_settop(L, table);
    const std::vector<std::string>& names = *binding->names;
    const IntGlobals& ints = *binding->ints;
    lua_createtable(L, static_cast<int>(names.size() + ints.size()), 0);
    int n = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        lua_rawseti(L, list, ++n);
    }
    for (std::size_t i = 0; i < ints.size(); ++i) {
        const std::string& name = ints[i].first;
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, list, ++n);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, ints[i].second);
        lua_rawset(L, table);
    }
    // The assignments, in the list's order; each may run a metamethod.
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, list, i);
        const char* name = lua_tostring(L, -1);
        lua_pushvalue(L, -1);
        lua_rawget(L, table);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_setglobal(L, name);  // the name stays on the stack meanwhile
        lua_pop(L, 1);
    }
    return 0;
}

}  // namespace

}  // namespace detail

bool runFile(lua_State* L, const std::string& path, CallError& error) {
    if (L == nullptr) {
        error = CallError{"no lua state", std::string()};
        return false;
    }
    StackGuard guard(L);
    return detail::protectedCall(L, &detail::runFileStep, const_cast<char*>(path.c_str()), 0, error) == LUA_OK;
}

bool runFile(lua_State* L, const std::string& path, std::string& error) {
    CallError failed;
    const bool done = runFile(L, path, failed);
    error = std::move(failed.message);
    return done;
}

bool bindGlobals(lua_State* L, const luabind::scope& bindings, const std::vector<std::string>& names,
                 const IntGlobals& ints, std::string& error) {
    if (L == nullptr) {
        error = "no lua state";
        return false;
    }
    StackGuard guard(L);
    try {
        detail::Binding binding{&bindings, &names, &ints, false, nullptr, false};
        CallError failed;
        const int status = detail::protectedCall(L, &detail::bindStep, &binding, 0, failed);
        if (binding.collectorStopped) lua_gc(L, LUA_GCRESTART, 0);
        if (status != LUA_OK) {
            error = std::move(failed.message);
            return false;
        }
        if (!binding.exception) return true;
        std::rethrow_exception(binding.exception);
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE_SELF(nullptr, "pqservice::script::bindGlobals");
        error = e.what();
    } catch (...) {
        PQ_LOG_CAUSE_SELF(nullptr, "pqservice::script::bindGlobals");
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
    else if (failure.args == Failure::ScriptAndWhat)
        text = formatFailure(failure.onLuaError, std::string(failure.script ? failure.script : ""),
                             std::string(what ? what : ""));
    else
        text = formatFailure(failure.onLuaError, message);
    utils::logLine(failure.level, site.self, site.op ? site.op : "", site.file, site.function, site.line, "%1%", text);
}

void logOther(const LogSite& site, const Failure& failure) {
    utils::logLine(failure.level, site.self, site.op ? site.op : "", site.file, site.function, site.line, "%1%",
                   std::string(failure.onOther ? failure.onOther : ""));
}

namespace {

// The message, then the traceback on the lines below.
std::string scriptErrorText(const std::string& message, const std::string& traceback) {
    return traceback.empty() ? message : message + "\n" + traceback;
}

}  // namespace

std::string LuaError::causeDetail() const { return scriptErrorText(message(), traceback()); }

std::string CastFailed::causeDetail() const {
    return std::string("a Lua ") + (m_pszLuaType ? m_pszLuaType : "value") + " where " + info().name() +
           " was wanted";  // luabind's name() is demangled
}

void logCause(const LogSite& site, const std::string& detail) {
    utils::logCause(site.self, site.op, site.file, site.function, site.line, detail);
}

void logCause(const LogSite& site, const CallError& error) {
    try {
        if (!utils::causeAccepted()) return;
        utils::writeCause(site.self, site.op, "script error: " + scriptErrorText(error.message, error.traceback),
                          site.file, site.function, site.line);
    } catch (...) {
    }
}

}  // namespace script
}  // namespace pqservice
