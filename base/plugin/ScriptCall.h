#pragma once
// The one script-call discipline of the plug-in's two Lua states, and of its
// bindings into the rule checker's state.
//
// Callers hold their own Lua lock around every use. Nothing here lets a Lua
// error escape unprotected. Every entry into a state runs all of its Lua work
// inside one protected call (protectedCall, the one place where the plug-in
// calls lua_pcall): before it only a light C function and a light userdata
// (the step's context) are pushed, and neither allocates. The look-up of a
// global, the pushes of the name and the arguments, the assignment of a
// global and the call itself happen inside it, so that neither a metatable on
// the globals (a "strict globals" guard whose __index or __newindex raises),
// nor a finalizer (__gc) that raises when an allocation runs the collector,
// nor an allocation the state refuses can make Lua panic: each gives a failed
// call with Lua's own message ("not enough memory" for a refused
// allocation).
//
// The protected call has a message handler (a light C function, pushed
// before the step): for an error raised while the step runs it takes the Lua
// traceback from where the error was raised and keeps it beside the error
// (CallError::traceback), and returns the error value unchanged, so that the
// message the written texts use is Lua's own. It allocates only inside the
// protected call; when an allocation it makes is refused (or a finalizer
// raises meanwhile), the call fails with the original error's message and no
// traceback. A refused allocation and a raising finalizer are not raised
// through the handler: they fail with Lua's message and no traceback.
//
// Lua is C here: a Lua error is a longjmp. The steps that raise run in
// frames that own nothing with a destructor (the arguments reach them as
// plain pointers and lengths), no C++ exception is let out of a step into
// Lua (a C++ part of a step catches everything and carries it out in the
// context, to be rethrown or reported after lua_pcall returns), and a result
// is converted to its C++ type after the protected call, by reads that
// neither allocate nor raise. The text of an error value is read without
// allocating: a string as it is, a number formatted as Lua formats it
// ("%.14g"), any other value as kNonStringError.
//
// Texts are pushed as Lua strings of their exact length, ints as Lua
// integers, bools as Lua booleans.
//
//  * callResult<R>(L, name, args...): one result converted to R (a text, a
//    bool, a number, or a class registered with luabind, by value: the
//    conversions that only read the value). The function is looked up by
//    name at call time inside the protected call. A script error (a missing
//    function, an error raised by the look-up, a refused allocation or a
//    raising finalizer included) throws script::LuaError, a luabind::error
//    that carries the message and the traceback; a result of the wrong Lua
//    type throws script::CastFailed, a luabind::cast_failed. The stack is
//    back at its height in every case.
//    Use it inside ScriptGuard::run, which logs the failure.
//  * callResultIfDefined<R>(L, name, result, args...): callResult for a
//    function the script may lack: false, nothing called, when the global is
//    nil. The global is read raw (lua_rawget on the globals table, inside
//    the protected call), so a guard on the globals never raises for a
//    missing optional function; a function the globals hold only through
//    their metatable counts as missing.
//  * callNoResult(L, name, error, args...): no result wanted; the status is
//    still read: returns false and sets `error` to the message (a CallError:
//    the message and the traceback) on failure. The stack is back at its
//    height in every case.
//  * setGlobal(L, name, value, error): assigns a global (an ordinary
//    assignment, so a metatable on the globals sees it); false with `error`
//    set when that raised.
//  * bindGlobals(L, bindings, names, ints, error): luabind's classes and
//    functions, and integer constants, made globals of L; see below.
//  * runFile(L, path, error): loads and runs a script file, both inside the
//    protected call.
//
// ScriptGuard::run(L, failure, body): runs body (which makes the calls),
// catches luabind::error first (its message from the exception, or from the
// top of the stack for one that luabind threw itself) and every other
// exception next, logs them in the failure's words and puts the stack back
// (a StackGuard) to the height it had when run started. Returns true when
// body completed. Each failure also writes its cause line (logCause: the
// exception's type and what(), a script error's message and traceback) to
// the cause logger (host/utils/Log.h).
// lockedRun(mutex, state, site, failure, body): the script-call block of both
// services: the service's Lua lock, its state read under it, and body(L) run
// inside ScriptGuard::run; the outcome says which of the three it came to.
// lockedNoResult(mutex, state, site, failure, name, args...): the same block
// for one call that wants no result (ScriptGuard::runNoResult on the state
// read under the lock).
// ScriptGuard::runNoResult(L, site, failure, name, args...): callNoResult
// with the failure logged in the same words (luabind's what() text standing
// for %1% where the family prints it); ScriptGuard::setGlobal likewise for
// setGlobal.
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <typeinfo>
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

// Restores the Lua stack to its height at construction. Neither reading nor
// lowering the top allocates or raises.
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

// What a failed protected call reports: the text of Lua's error value, and
// the Lua traceback ("stack traceback:" and a line a frame, as
// debug.traceback writes it) from where a raised error was raised; "" when
// none was taken (see the header comment).
struct CallError {
    std::string message;
    std::string traceback;
};

// A failed script call: luabind::error (what() is kLuaErrorWhat) with the
// text of Lua's error value and its traceback, which its cause line shows.
// Copying it never throws.
class LuaError : public luabind::error, public utils::CauseDetail {
public:
    LuaError(lua_State* L, CallError error)
        : luabind::error(L), m_error(std::make_shared<const CallError>(std::move(error))) {}
    const std::string& message() const noexcept { return m_error->message; }
    const std::string& traceback() const noexcept { return m_error->traceback; }
    std::string causeDetail() const override;

private:
    std::shared_ptr<const CallError> m_error;
};

// The text of the value at `index`: a string as it is, a number as Lua
// would write it, kNonStringError for any other value. Never allocates in
// Lua, never raises a Lua error.
std::string errorText(lua_State* L, int index);

// The text on top of the stack (errorText), or "" for an empty stack or a
// top at or below baseTop. Does not pop.
std::string topErrorText(lua_State* L, int baseTop = 0);

// A result of the wrong Lua type: luabind::cast_failed, whose cause line
// names the Lua type that came and the type that was wanted.
class CastFailed : public luabind::cast_failed, public utils::CauseDetail {
public:
    CastFailed(lua_State* L, const std::type_info& wanted, const char* luaType) noexcept
        : luabind::cast_failed(L, wanted), m_pszLuaType(luaType) {}
    std::string causeDetail() const override;

private:
    const char* m_pszLuaType;  // lua_typename's text, static
};

namespace detail {

// An argument as a protected step pushes it: plain data only.
struct Arg {
    enum Kind { Nil, Text, Integer, Boolean };
    Kind kind;
    const char* text;
    std::size_t length;
    lua_Integer integer;
};
inline Arg argOf(const std::string& s) { return Arg{Arg::Text, s.data(), s.size(), 0}; }
inline Arg argOf(const char* s) {
    return s ? Arg{Arg::Text, s, std::strlen(s), 0} : Arg{Arg::Nil, nullptr, 0, 0};
}
inline Arg argOf(bool b) { return Arg{Arg::Boolean, nullptr, 0, b ? 1 : 0}; }
inline Arg argOf(int n) { return Arg{Arg::Integer, nullptr, 0, static_cast<lua_Integer>(n)}; }
inline Arg argOf(int64_t n) { return Arg{Arg::Integer, nullptr, 0, static_cast<lua_Integer>(n)}; }
inline Arg argOf(uint64_t n) { return Arg{Arg::Integer, nullptr, 0, static_cast<lua_Integer>(n)}; }

// What the call step does: look `name` up, call it with `args`, keep
// `results` (0 or 1) results; or, with `assign`, assign args[0] to the
// global `name`. With `optional` the global is read raw and the step leaves
// a boolean (whether it was defined) under the one result (nil when not).
struct NamedCall {
    const char* name;
    const Arg* args;
    int argCount;
    int results;
    bool assign;
    bool optional = false;
};

// The step of a NamedCall (a lua_CFunction; its context is argument 1).
int namedCallStep(lua_State* L);

// Runs step in protected mode with `context` as its one argument (a light
// userdata) and `results` results, which are left on the stack on success.
// On failure returns Lua's status, sets `error` to the text of the error
// value and the traceback the message handler took, and drops that value:
// the stack is back at its height. Every protected call of the plug-in
// comes through this function, with the message handler of the header
// comment.
int protectedCall(lua_State* L, lua_CFunction step, void* context, int results, CallError& error);

// Runs a NamedCall; see protectedCall.
template <typename... A>
int protectedNamedCall(lua_State* L, const char* name, int results, bool assign, CallError& error,
                       const A&... args) {
    const Arg list[sizeof...(A) + 1] = {argOf(args)..., Arg{Arg::Nil, nullptr, 0, 0}};
    NamedCall call{name, list, static_cast<int>(sizeof...(A)), results, assign};
    return protectedCall(L, &namedCallStep, &call, results, error);
}

// Converts the value on top of the stack to R as luabind would, without
// allocating in Lua and without raising: CastFailed (a luabind::cast_failed)
// for a value of another type.
template <typename R>
R convertTop(lua_State* L) {
    typename boost::mpl::apply_wrap2<luabind::detail::default_policy, R, luabind::detail::lua_to_cpp>::type converter;
    if (converter.match(L, LUABIND_DECORATE_TYPE(R), -1) < 0)
        throw CastFailed(L, typeid(R), lua_typename(L, lua_type(L, -1)));
    return converter.apply(L, LUABIND_DECORATE_TYPE(R), -1);
}

}  // namespace detail

// One result (see the header comment).
template <typename R, typename... A>
R callResult(lua_State* L, const char* name, const A&... args) {
    StackGuard guard(L);
    CallError error;
    if (detail::protectedNamedCall(L, name, 1, false, error, args...) != LUA_OK) throw LuaError(L, std::move(error));
    return detail::convertTop<R>(L);
}

// One result of a function the script may lack (see the header comment).
template <typename R, typename... A>
bool callResultIfDefined(lua_State* L, const char* name, R& result, const A&... args) {
    StackGuard guard(L);
    CallError error;
    const detail::Arg list[sizeof...(A) + 1] = {detail::argOf(args)..., detail::Arg{detail::Arg::Nil, nullptr, 0, 0}};
    detail::NamedCall call{name, list, static_cast<int>(sizeof...(A)), 1, false, true};
    if (detail::protectedCall(L, &detail::namedCallStep, &call, 2, error) != LUA_OK) throw LuaError(L, std::move(error));
    if (!lua_toboolean(L, -2)) return false;
    result = detail::convertTop<R>(L);
    return true;
}

// No result wanted; reads the status. A null state makes no call.
template <typename... A>
bool callNoResult(lua_State* L, const char* name, CallError& error, const A&... args) {
    if (L == nullptr) {
        error = CallError();
        return false;
    }
    StackGuard guard(L);
    return detail::protectedNamedCall(L, name, 0, false, error, args...) == LUA_OK;
}

// callNoResult with the message alone.
template <typename... A>
bool callNoResult(lua_State* L, const char* name, std::string& error, const A&... args) {
    CallError failed;
    const bool done = callNoResult(L, name, failed, args...);
    error = std::move(failed.message);
    return done;
}

// Assigns the global `name`; reads the status as callNoResult does.
template <typename V>
bool setGlobal(lua_State* L, const char* name, const V& value, CallError& error) {
    if (L == nullptr) {
        error = CallError();
        return false;
    }
    StackGuard guard(L);
    return detail::protectedNamedCall(L, name, 0, true, error, value) == LUA_OK;
}

// setGlobal with the message alone.
template <typename V>
bool setGlobal(lua_State* L, const char* name, const V& value, std::string& error) {
    CallError failed;
    const bool done = setGlobal(L, name, value, failed);
    error = std::move(failed.message);
    return done;
}

// Integer constants for bindGlobals, assigned in their order.
typedef std::vector<std::pair<std::string, int>> IntGlobals;

// Makes luabind's classes and functions of `bindings`, then `ints`, globals
// of L, all inside one protected call. luabind registers the bindings into a
// plain table of their own (where no metamethod runs), with the collector
// stopped meanwhile (luabind's registration is C++ that calls Lua directly:
// no finalizer may raise across it); the entries named in `names`, in that
// order, and the constants are then assigned to the globals. An error raised
// there (or an exception while luabind registers) sets `error` (Lua's
// message, or the exception's text) and gives false; the assignments made
// before it stay. A name in `names` that the bindings do not define is not
// assigned. The stack is back at its height in every case. Never throws.
bool bindGlobals(lua_State* L, const luabind::scope& bindings, const std::vector<std::string>& names,
                 const IntGlobals& ints, std::string& error);

// Loads and runs a script file (both inside the protected call); on failure
// sets `error` to Lua's message (and the traceback). The stack is back at
// its height in every case.
bool runFile(lua_State* L, const std::string& path, CallError& error);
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

// The cause line of a failure at `site` (utils::logCause): inside a catch
// block, the exception's type and what(), with a LuaError's message and
// traceback or the types of a CastFailed, then `detail` when given (the Lua
// message of a luabind::error that luabind threw itself). Never throws.
void logCause(const LogSite& site, const std::string& detail = std::string());
// The cause line of a failed call that threw nothing: "script error: " +
// the message, then the traceback on the lines below.
void logCause(const LogSite& site, const CallError& error);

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
        } catch (const LuaError& e) {
            logCause(site);
            logFailure(site, failure, e.what(), e.message());
        } catch (const luabind::error& e) {
            logCause(site, topErrorText(L, guard.top()));
            logFailure(site, failure, e.what(), topErrorText(L, guard.top()));
        } catch (...) {
            logCause(site);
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
                      [&](CallError& error) { return callNoResult(L, name, error, args...); });
    }

    // setGlobal with its failure logged as runNoResult logs a failed call.
    template <typename V>
    static bool setGlobal(lua_State* L, const LogSite& site, const Failure& failure, const char* name,
                          const V& value) {
        return logged(L, site, failure, [&](CallError& error) { return script::setGlobal(L, name, value, error); });
    }

private:
    // Runs step(error), which reports its own failure in `error`, and logs a
    // failure (or any exception) in the failure's words.
    template <typename Step>
    static bool logged(lua_State* L, const LogSite& site, const Failure& failure, Step&& step) {
        if (L == nullptr) return false;
        StackGuard guard(L);
        try {
            CallError error;
            if (step(error)) return true;
            logCause(site, error);
            logFailure(site, failure, kLuaErrorWhat, error.message);
        } catch (...) {
            logCause(site);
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

// The script-call block for one call that wants no result: `*state` read
// under `mutex`, then ScriptGuard::runNoResult on it. True when the call
// succeeded; false with no state (no call, no line) or on a failure (logged
// in the failure's words). The arguments are made by the
// caller before the lock is taken: nothing that `mutex` guards may be among
// them (a call that needs such an argument makes it inside a lockedRun body).
template <typename Mutex, typename... A>
bool lockedNoResult(Mutex& mutex, lua_State* const* state, const LogSite& site, const Failure& failure,
                    const char* name, const A&... args) PQ_EXCLUDES(mutex) {
    ExclusiveLock<Mutex> lock(mutex);
    return ScriptGuard::runNoResult(*state, site, failure, name, args...);
}

}  // namespace script
}  // namespace pqservice
