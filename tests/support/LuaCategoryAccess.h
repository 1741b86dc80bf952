/*
 * Lets tests call private procedures of LuaCategory and read or fill its private stores. The
 * script calls hand the service a log site, a failure description and a lambda that runs the Lua
 * function; for the cached ones a key is passed as well. The lambda answers false for no value,
 * which keeps a missing value apart from a real one. Functions that touch a member directly take
 * the mutex that goes with it, shared to read and exclusive to write, while those that call a
 * service method take no lock here.
 */
#pragma once
// The script category service's friend for tests: the private procedures,
// caches and stores that the test folders inspect or drive directly.
//
// Header only, one definition for every test program: a folder that needs
// more access adds it here.
#include <lua.hpp>

#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "base/plugin/LuaCategory/ScriptProcedures.h"

namespace pqservice {

// Holds no state of its own: the functions are static and work on the service passed in, so one
// test's changes stay with that service object.
struct LuaCategoryTestAccess {
    typedef LuaCategory::ScriptOutcome Outcome;

    // ---- the Lua state ----
    static void setState(LuaCategory& s, lua_State* L) {
        // Exclusive, so that the pointer does not change under code that holds m_luaMutex. Only
        // the pointer is replaced: the previous state is neither closed nor handed back, so a test
        // that still needs it keeps its own copy.
        pqservice::ExclusiveLock lock(s.m_luaMutex);
        s.m_pLuaState = L;
    }

    // ---- cache keys and the no-value text ----
    static uint64_t valueCacheKey(const std::string& name, const std::string& market, const std::string& code) {
        return LuaCategory::valueCacheKey(name, market, code);
    }
    static uint64_t stockKey(const std::string& market, const std::string& code) {
        return LuaCategory::stockKey(market, code);
    }
    static uint64_t stockDetailKey(const std::string& market, const std::string& code) {
        return LuaCategory::stockDetailKey(market, code);
    }
    static bool isNoValue(const std::string& text) { return LuaCategory::isNoValue(text); }

    // ---- the procedures, driven with bodies of the tests' own (the getters
    // that use them are separate operations) ----
    static script::LogSite site(LuaCategory& s, const char* op) {
        // The file, function and line macros expand here, so sites made by this helper share one
        // location and differ only in the service and in `op`.
        return script::LogSite{&s, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    }
    // A numeric getter on the cached procedure: script function `name`
    // (market, code) gives a text; "null"/empty is no value.
    static bool cachedNumber(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                             double& value) {
        // The operation name in the site is fixed, while `name` chooses the script function, the
        // failure description and part of the cache key. Two script functions asked about the same
        // stock therefore pass different names into the key.
        return s.cachedNumber(site(s, "pqservice::LuaCategory::getDuration"), LuaCategory::cachedFailure(name),
                              LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, double& out) {
                                  std::string text = script::callResult<std::string>(L, name, market, code);
                                  // Must come before atof, which turns "null" or an empty text
                                  // into 0.0: a missing value would then pass for a real zero.
                                  if (LuaCategory::isNoValue(text)) return false;
                                  // atof reads a leading number and ignores what follows, so
                                  // "12abc" gives 12. Text without a number gives 0 and still
                                  // counts as a value.
                                  out = std::atof(text.c_str());
                                  return true;
                              });
    }
    static bool cachedText(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                           std::string& value) {
        // The same steps as cachedNumber, but the text is passed on unconverted, so "007" stays
        // "007".
        return s.cachedText(site(s, "pqservice::LuaCategory::getStartTradeDate"), LuaCategory::cachedFailure(name),
                            LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, std::string& out) {
                                std::string text = script::callResult<std::string>(L, name, market, code);
                                if (LuaCategory::isNoValue(text)) return false;
                                out = text;
                                return true;
                            });
    }
    // The cached procedure with a named family.
    static bool cachedNamedNumber(LuaCategory& s, const char* name, const std::string& market,
                                  const std::string& code, double& value) {
        // The site and both failure texts speak of getVOL_AVG whatever `name` is; `name` decides
        // only which script function runs and what goes into the key.
        return s.cachedNumber(site(s, "pqservice::LuaCategory::getVOL_AVG"),
                              LuaCategory::cachedNamedFailure("[lua] run lua func [getVOL_AVG] error, %1%",
                                                              "[lua] run lua func [getVOL_AVG] unknown error"),
                              LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, double& out) {
                                  std::string text = script::callResult<std::string>(L, name, market, code);
                                  if (LuaCategory::isNoValue(text)) return false;
                                  out = std::atof(text.c_str());
                                  return true;
                              });
    }
    static bool plainText(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                          std::string& value) {
        // No key is passed here, unlike the cached calls. The lambda writes straight into the
        // caller's `value` and leaves it untouched when the script gives no value.
        return s.plainCall(site(s, "pqservice::LuaCategory::getCorporateRating"), script::genericFailure(),
                           [&](lua_State* L) {
                               std::string text = script::callResult<std::string>(L, name, market, code);
                               if (LuaCategory::isNoValue(text)) return false;
                               value = text;
                               return true;
                           });
    }
    static Outcome namedText(LuaCategory& s, const char* name, std::string& value) {
        // The script function gets no arguments and its text is not tested with isNoValue: "null"
        // or an empty text is stored in `value` and the lambda still answers true. The result is
        // an Outcome, not a bool.
        return s.namedCall(site(s, "pqservice::LuaCategory::setStockDetails"),
                           script::namedFailure("[lua] run lua func [queryStockDetails] error, %1%",
                                                "[lua] run lua func [queryStockDetails] unknown error"),
                           [&](lua_State* L) {
                               value = script::callResult<std::string>(L, name);
                               return true;
                           });
    }

    // ---- the texts that scripts receive ----
    static std::string groupJson(const std::map<std::string, std::vector<std::string>>& groups) {
        return LuaCategory::buildGroupJson(groups);
    }
    static std::string bondIssueList(LuaCategory& s) { return s.buildBondIssueList(); }

    // ---- the memo and the caches ----
    static std::size_t memoSize(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_categoryCacheMutex);
        std::size_t n = 0;
        // The memo has two levels, and the entries inside each category are what is counted:
        // categories holding 3 and 2 entries give 5, not 2. An empty category adds nothing.
        for (const auto& category : s.m_mapCategoryCache) n += category.second.size();
        return n;
    }
    static std::size_t doubleCacheSize(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_doubleCacheMutex);
        return s.m_mapDoubleCache.size();
    }
    static std::size_t stringCacheSize(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_stringCacheMutex);
        return s.m_mapStringCache.size();
    }
    static void putIssueName(LuaCategory& s, const std::string& id, const std::string& name) {
        // The issue names share m_stringCacheMutex with the string cache, so code that adds access
        // to either map must take this same mutex. An id that is already present gets the new
        // name.
        pqservice::ExclusiveLock lock(s.m_stringCacheMutex);
        s.m_mapIssueId2Name[id] = name;
    }
    static std::size_t issueNameCount(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_stringCacheMutex);
        return s.m_mapIssueId2Name.size();
    }

    // ---- the reference stores ----
    static std::size_t extraInfoCount(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_ibankExtraMutex);
        return s.m_mapIBankExtraInfos.size();
    }
    // The extra value stored for a bond code, -1 when none.
    static int64_t extraValue(LuaCategory& s, const std::string& code) {
        pqservice::SharedLock lock(s.m_ibankExtraMutex);
        auto it = s.m_mapIBankExtraInfos.find(code);
        // An entry with a null pointer also gives -1, so the pointer is tested before it is
        // followed. A stored value of -1 looks the same as no entry; extraInfoCount() can help to
        // tell them apart.
        return it == s.m_mapIBankExtraInfos.end() || !it->second ? -1 : it->second->m_nExtraValue;
    }
    static std::size_t volumeCount(LuaCategory& s) {
        pqservice::SharedLock lock(s.m_ahMutex);
        return s.m_mapAHStockFloatVol.size();
    }
    // Called without a lock, unlike the accessors around it; a caller must not already hold the
    // service's mutexes on its behalf.
    static void queryIBankExtraInfos(LuaCategory& s) { s.queryIBankExtraInfos(); }
    static void queryIBankBondInfoDetails(LuaCategory& s) { s.queryIBankBondInfoDetails(); }
    static void setIssuerRecords(LuaCategory& s, const std::string& issuerId,
                                 const std::vector<boost::shared_ptr<CBondIssuerInfo>>& records) {
        // Assignment replaces the issuer's whole list; nothing is appended, so a test passes all
        // the records it wants at once.
        pqservice::ExclusiveLock lock(s.m_bondIssuerMutex);
        s.m_mapBondIssuerInfos[issuerId] = records;
    }
};

}  // namespace pqservice
