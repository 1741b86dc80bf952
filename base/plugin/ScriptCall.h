#pragma once
// The one script-call discipline of the plug-in's two Lua states, and of its
// bindings into the rule checker's state.
//
// Callers hold their own Lua lock around every use. Nothing here lets a Lua
// error escape unprotected: every look-up of a global, every assignment to
// one and every call runs inside a protected call (a metatable on the
// globals, such as a "strict globals" guard whose __index or __newindex
// raises, gives a failed call, never a panic). Texts are pushed as Lua
// strings of their exact length, ints as Lua integers, bools as Lua booleans.
//
//  * callResult<R>(L, name, args...): one result converted to R through
//    luabind. The function is looked up by name at call time inside the
//    protected call. A script error (a missing function, or an error raised
//    by the look-up, included) throws luabind::error with the message on top
//    of the stack; a result of the wrong Lua type throws luabind::cast_failed.
//    Use it inside ScriptGuard::run, which restores the stack and logs the
//    failure.
//  * callNoResult(L, name, error, args...): no result wanted; the status is
//    still read: returns false and sets `error` to the message on failure.
//    The stack is back at its height in every case.
//  * setGlobal(L, name, value, error): assigns a global (an ordinary
//    assignment, so a metatable on the globals sees it); false with `error`
//    set when that raised.
//  * bindGlobals(L, bindings, names, ints, error): luabind's classes and
//    functions, and integer constants, made globals of L; see below.
//
// ScriptGuard::run(L, failure, body): runs body (which makes the calls),
// catches luabind::error first and every other exception next, logs them in
// the failure's words and puts the stack back (a StackGuard) to the height it
// had when run started. Returns true when body completed.
// lockedRun(mutex, state, site, failure, body): the script-call block of both
// services: the service's Lua lock, its state read under it, and body(L) run
// inside ScriptGuard::run; the outcome says which of the three it came to.
// ScriptGuard::runNoResult(L, site, failure, name, args...): callNoResult
// with the failure logged in the same words (luabind's what() text standing
// for %1% where the family prints it); ScriptGuard::setGlobal likewise for
// setGlobal.
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/utils/Log.h"
#include "base/plugin/ThreadAnnotations.h"

namespace pqservice {
namespace script {

// Text of an error value that is not a string.
extern const char* const kNonStringError;  // "(error object is not a string)"
// The exception text that luabind::error carries ("lua runtime error"); a
// failed no-result call is logged with it so that both kinds of call read alike.
extern const char* const kLuaErrorWhat;

// Restores the Lua stack to its height at construction.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : m_L(L), m_nTop(L ? lua_gettop(L) : 0) {}
    ~StackGuard() {
        if (m_L) lua_settop(m_L, m_nTop);
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const { return m_nTop; }

private:
    lua_State* m_L;
    int m_nTop;
};

// The text on top of the stack: the string, or kNonStringError for another
// value, or "" for an empty stack. Does not pop.
std::string topErrorText(lua_State* L, int baseTop = 0);

inline void pushArg(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
inline void pushArg(lua_State* L, const char* s) { lua_pushstring(L, s); }
inline void pushArg(lua_State* L, bool b) { lua_pushboolean(L, b ? 1 : 0); }
inline void pushArg(lua_State* L, int n) { lua_pushinteger(L, n); }
inline void pushArg(lua_State* L, int64_t n) { lua_pushinteger(L, static_cast<lua_Integer>(n)); }
inline void pushArg(lua_State* L, uint64_t n) { lua_pushinteger(L, static_cast<lua_Integer>(n)); }
inline void pushArgs(lua_State*) {}
template <typename A, typename... R>
void pushArgs(lua_State* L, const A& a, const R&... rest) {
    pushArg(L, a);
    pushArgs(L, rest...);
}

namespace detail {
// lua_CFunctions run inside a protected call.
// Argument 1 is the name of a global function, the others its arguments:
// looks the function up and calls it, giving back all of its results.
int callGlobalByName(lua_State* L);
// Argument 1 is a name, argument 2 a value: assigns the global.
int setGlobalByName(lua_State* L);
// Argument 1 is a table, argument 2 a list of names: assigns each named
// entry of the table to the global of that name, in the list's order.
int setGlobalsFromTable(lua_State* L);
}  // namespace detail

// One result through luabind (see the header comment). luabind calls the
// look-up-and-call function in protected mode with the name as its first
// argument, so the look-up itself is protected too.
template <typename R, typename... A>
R callResult(lua_State* L, const char* name, const A&... args) {
    lua_pushcfunction(L, &detail::callGlobalByName);
    luabind::object byName(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    R result = luabind::call_function<R>(byName, name, args...);
    return result;
}

// Runs fn(name, args...) in protected mode, without results: false with
// `error` set to the message when it raised. The stack is back at its height
// in every case; a null state makes no call.
template <typename... A>
bool protectedNamedCall(lua_State* L, lua_CFunction fn, const char* name, std::string& error, const A&... args) {
    if (L == nullptr) {
        error.clear();
        return false;
    }
    StackGuard guard(L);
    lua_pushcfunction(L, fn);
    lua_pushstring(L, name);
    pushArgs(L, args...);
    if (lua_pcall(L, static_cast<int>(sizeof...(A)) + 1, 0, 0) != LUA_OK) {
        error = topErrorText(L, guard.top());
        return false;
    }
    return true;
}

// No result wanted; reads the status.
template <typename... A>
bool callNoResult(lua_State* L, const char* name, std::string& error, const A&... args) {
    return protectedNamedCall(L, &detail::callGlobalByName, name, error, args...);
}

// Assigns the global `name`; reads the status as callNoResult does.
template <typename V>
bool setGlobal(lua_State* L, const char* name, const V& value, std::string& error) {
    return protectedNamedCall(L, &detail::setGlobalByName, name, error, value);
}

// Integer constants for bindGlobals, assigned in their order.
typedef std::vector<std::pair<std::string, int>> IntGlobals;

// Makes luabind's classes and functions of `bindings`, then `ints`, globals
// of L. luabind registers the bindings into a plain table of their own
// (where no metamethod runs); the entries named in `names`, in that order,
// and the constants are then assigned to the globals inside one protected
// call. An error raised there (or an exception while luabind registers) sets
// `error` (Lua's message, or the exception's text) and gives false; the
// assignments made before it stay. A name in `names` that the bindings do
// not define is not assigned. The stack is back at its height in every case.
// Never throws.
bool bindGlobals(lua_State* L, const luabind::scope& bindings, const std::vector<std::string>& names,
                 const IntGlobals& ints, std::string& error);

// Loads and runs a script file; on failure sets `error` to Lua's message.
// The stack is back at its height in every case.
bool runFile(lua_State* L, const std::string& path, std::string& error);

// How a failure is logged. `onLuaError` is a boost.format text; its
// arguments are chosen by `args`. `onOther` is logged as it stands.
struct Failure {
    enum Args {
        MessageOnly,      // %1% = the Lua message
        WhatAndMessage,   // %1% = luabind::error::what(), %2% = the Lua message
        ScriptAndWhat,    // %1% = `script`, %2% = luabind::error::what()
    };
    const char* onLuaError;
    const char* onOther;
    Args args;
    int level;
    const char* script = nullptr;  // the script function named by ScriptAndWhat
};

// The families.
inline Failure genericFailure(int level = utils::LOG_ERROR) {
    return Failure{"execute function run %1%, run script error %2% when luabind",
                   "execute function run unknown error when luabind", Failure::WhatAndMessage, level};
}
inline Failure shortFailure(int level = utils::LOG_ERROR) {
    return Failure{"error = %1%, script error = %2%", "unknown error", Failure::WhatAndMessage, level};
}
// Named: the texts are given whole by the caller (they hold the function name).
inline Failure namedFailure(const char* onLuaError, const char* onOther, int level = utils::LOG_ERROR) {
    return Failure{onLuaError, onOther, Failure::MessageOnly, level};
}

// Where a failure is logged from.
struct LogSite {
    const void* self;
    const char* op;
    const char* file;
    const char* function;
    int line;
};
#define PQ_LOG_SITE(op) ::pqservice::script::LogSite{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__}

void logFailure(const LogSite& site, const Failure& failure, const char* what, const std::string& message);
void logOther(const LogSite& site, const Failure& failure);

class ScriptGuard {
public:
    // Runs body(); see the header comment. A null state runs nothing and
    // returns false without a log line.
    template <typename F>
    static bool run(lua_State* L, const LogSite& site, const Failure& failure, F&& body) {
        if (L == nullptr) return false;
        StackGuard guard(L);
        try {
            body();
            return true;
        } catch (const luabind::error& e) {
            logFailure(site, failure, e.what(), topErrorText(L, guard.top()));
        } catch (...) {
            logOther(site, failure);
        }
        return false;
    }

    // A call that wants no result (callNoResult): a null state makes no call
    // and returns false without a log line; a failed call is logged in the
    // failure's words (what() = kLuaErrorWhat) and returns false. The stack is
    // back at its height in every case. Never throws.
    template <typename... A>
    static bool runNoResult(lua_State* L, const LogSite& site, const Failure& failure, const char* name,
                            const A&... args) {
        return logged(L, site, failure,
                      [&](std::string& error) { return callNoResult(L, name, error, args...); });
    }

    // setGlobal with its failure logged as runNoResult logs a failed call.
    template <typename V>
    static bool setGlobal(lua_State* L, const LogSite& site, const Failure& failure, const char* name,
                          const V& value) {
        return logged(L, site, failure, [&](std::string& error) { return script::setGlobal(L, name, value, error); });
    }

private:
    // Runs step(error), which reports its own failure in `error`, and logs a
    // failure (or any exception) in the failure's words.
    template <typename Step>
    static bool logged(lua_State* L, const LogSite& site, const Failure& failure, Step&& step) {
        if (L == nullptr) return false;
        StackGuard guard(L);
        try {
            std::string error;
            if (step(error)) return true;
            logFailure(site, failure, kLuaErrorWhat, error);
        } catch (...) {
            logOther(site, failure);
        }
        return false;
    }
};

// How a locked script call ended: no state (nothing run, no line), a failure
// (logged by ScriptGuard::run), or body completed.
enum class CallOutcome { NoState, Failed, Done };

// The script-call block (see the header comment). `*state` is read under
// `mutex`, so a state replaced under the same lock is never half seen; body
// receives the state and makes the calls, its parameters built inside it.
// The state comes by address (`&m_pLuaState`): the member is guarded by the
// mutex, and only its address may be taken before the lock is held.
template <typename Mutex, typename Body>
CallOutcome lockedRun(Mutex& mutex, lua_State* const* state, const LogSite& site, const Failure& failure,
                      Body&& body) {
    ExclusiveLock<Mutex> lock(mutex);
    lua_State* L = *state;
    if (L == nullptr) return CallOutcome::NoState;
    return ScriptGuard::run(L, site, failure, [&] { body(L); }) ? CallOutcome::Done : CallOutcome::Failed;
}

// lockedRun for callers to whom a missing state is a failed call as well:
// true when body completed.
template <typename Mutex, typename Body>
bool lockedCall(Mutex& mutex, lua_State* const* state, const LogSite& site, const Failure& failure, Body&& body) {
    return lockedRun(mutex, state, site, failure, std::forward<Body>(body)) == CallOutcome::Done;
}

}  // namespace script
}  // namespace pqservice
