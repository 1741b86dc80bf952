#pragma once
// The three procedures around every script call of the script category
// service. Included by the service's own sources (and its tests) only.
//
//  * cachedCall: value caches. A shared lookup answers a hit without the Lua
//    state; a miss takes m_luaMutex (released before the exclusive store),
//    logs a missing state when its failure says so, and stores a value only when no clear of the
//    cache happened since the lookup.
//      cached family: "[lua] run lua error, null state",
//                     "[lua] run lua error [%1%] %2%" (script function, what()),
//                     "[lua] run lua unknown error"
//  * plainCall: no cache. A missing state gives false without a line.
//      generic family (script::genericFailure) unless another is given.
//  * namedCall: loaders, updates, tests. A missing state gives NoState
//    without a line; failures are logged in the operation's two texts.
//    readTextList: the loaders whose script gives a list of texts, on it.
//
// Every failure puts the Lua stack back to its height and is logged at
// ERROR; no exception leaves a procedure. A missing state and a failed call
// are counted as failed reads of the calling thread (failedReadCount).
#include <boost/thread/locks.hpp>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "host/utils/Log.h"
#include "base/plugin/ScriptCall.h"
#include "LuaCategory.h"

namespace pqservice {

namespace luacategory {
// Operation names of the log lines.
extern const char* const kOpInit;
extern const char* const kOpInitSysType;
extern const char* const kOpIsStockInLuaCategory;
extern const char* const kOpUpdateSingleCategoryStockGroup;
extern const char* const kOpReloadCategory;
extern const char* const kOpGetLuaCategoryIDs;
extern const char* const kOpSetThirdCategory;

extern const char* const kNullStateText;     // "[lua] run lua error, null state"
extern const char* const kCachedErrorText;   // "[lua] run lua error [%1%] %2%"
extern const char* const kCachedOtherText;   // "[lua] run lua unknown error"

// A text that a batch call can carry: a batch ends each of its texts with a
// NUL byte.
inline bool batchable(const std::string& text) { return text.find('\0') == std::string::npos; }

// The n texts textOf(0) .. textOf(n - 1), each followed by a NUL byte: the
// text list of a batch call.
template <typename TextOf>
std::string batchTexts(std::size_t n, TextOf&& textOf) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < n; ++i) size += textOf(i).size() + 1;
    std::string joined;
    joined.reserve(size);
    for (std::size_t i = 0; i < n; ++i) {
        joined += textOf(i);
        joined += '\0';
    }
    return joined;
}

}  // namespace luacategory

inline LuaCategory::CachedFailure LuaCategory::cachedFailure(const char* scriptName) {
    return CachedFailure{luacategory::kCachedErrorText, luacategory::kCachedOtherText, scriptName, true, true};
}

inline LuaCategory::CachedFailure LuaCategory::cachedNamedFailure(const char* onLuaError, const char* onOther) {
    return CachedFailure{onLuaError, onOther, "", false, false};
}

template <typename V, typename Ask>
bool LuaCategory::cachedCall(const script::LogSite& site, const CachedFailure& failure, uint64_t key,
                             SharedMutex& mutex, std::map<uint64_t, V>& cache, const uint64_t& generation,
                             V& value, Ask&& ask) {
    uint64_t seen = 0;
    {
        SharedLock lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            value = it->second;
            return true;
        }
        seen = generation;
    }
    V result{};
    bool found = false;
    const script::Failure logged{failure.onLuaError, failure.onOther,
                                 failure.namesScript ? script::Failure::ScriptAndWhat : script::Failure::MessageOnly,
                                 utils::LOG_ERROR, failure.scriptName};
    const script::CallOutcome outcome = script::lockedRun(m_luaMutex, &m_pLuaState, site, logged,
                                                          [&](lua_State* L) { found = ask(L, result); });
    if (outcome == script::CallOutcome::NoState && failure.logsMissingState) {
        utils::logLine(utils::LOG_ERROR, site.self, site.op, site.file, site.function, site.line,
                       luacategory::kNullStateText);
    }
    if (outcome != script::CallOutcome::Done) noteFailedRead();
    if (outcome != script::CallOutcome::Done || !found) return false;
    {
        ExclusiveLock lock(mutex);
        if (generation == seen) cache[key] = result;
    }
    value = result;
    return true;
}

template <typename Ask>
bool LuaCategory::cachedText(const script::LogSite& site, const CachedFailure& failure, uint64_t key,
                             std::string& value, Ask&& ask) {
    return cachedCall(site, failure, key, m_stringCacheMutex, m_mapStringCache, m_nStringCacheGeneration, value,
                      std::forward<Ask>(ask));
}

template <typename Ask>
bool LuaCategory::cachedNumber(const script::LogSite& site, const CachedFailure& failure, uint64_t key,
                               double& value, Ask&& ask) {
    return cachedCall(site, failure, key, m_doubleCacheMutex, m_mapDoubleCache, m_nDoubleCacheGeneration, value,
                      std::forward<Ask>(ask));
}

template <typename Body>
bool LuaCategory::plainCall(const script::LogSite& site, const script::Failure& failure, Body&& body) {
    bool result = false;
    const bool ran = script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) { result = body(L); });
    if (!ran) noteFailedRead();
    return ran && result;
}

template <typename Body>
LuaCategory::ScriptOutcome LuaCategory::namedCall(const script::LogSite& site, const script::Failure& failure,
                                                  Body&& body) {
    bool completed = false;
    const ScriptOutcome outcome =
        script::lockedRun(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) { completed = body(L); });
    if (outcome != ScriptOutcome::Done) noteFailedRead();
    return outcome == ScriptOutcome::Done && !completed ? ScriptOutcome::Failed : outcome;
}

template <typename... A>
bool LuaCategory::noResultCall(lua_State* L, const script::LogSite& site, const script::Failure& failure,
                               const char* name, const A&... args) {
    return script::ScriptGuard::runNoResult(L, site, failure, name, args...);
}

template <typename Record, typename Read, typename... A>
bool LuaCategory::readTextList(const script::LogSite& site, const script::Failure& failure, const char* name,
                               Read&& read, std::vector<Record>& records, const A&... args) {
    std::vector<std::string> texts;
    if (namedCall(site, failure, [&](lua_State* L) {
            texts = script::callResult<std::vector<std::string>>(L, name, args..., dbParam());
            return true;
        }) != ScriptOutcome::Done)
        return false;
    records.reserve(records.size() + texts.size());
    for (const std::string& text : texts) {
        try {
            Record record = read(text);
            if (record) records.push_back(record);
        } catch (...) {
            script::logCause(site);  // the text is skipped
        }
    }
    return true;
}

}  // namespace pqservice
