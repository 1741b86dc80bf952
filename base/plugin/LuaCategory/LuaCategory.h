#pragma once
// The script category service: script-defined categories and the bond, fund
// and stock reference data that the service script
// "../luaScripts/risk/luaCategoryID.lua" computes in a Lua state of its own.
//
// The class is split across files by concern:
//   Init.cpp              construction, init, initSysType, initQuery, the
//                         value-cache clears, the bond issue list
//   ScriptProcedures.h    the three procedures every script call follows
//                         (cached getter, plain getter, named call) and the
//                         cache keys; included by the service's sources only
//   ScriptProcedures.cpp  their non-template parts
//   Membership.cpp        script-defined categories and their memo
//   ThirdCategory.cpp     the third categories
//
// Locks. m_luaMutex (recursive) is held around every use of the Lua state.
// Six shared mutexes each guard their own group of maps: readers take them
// shared, writers exclusively. The order is always m_luaMutex before a map
// mutex; no operation takes m_luaMutex while it holds a map mutex, and no
// map mutex is held while a script runs. The service never calls the
// catalogue (CppCategory) while it holds m_luaMutex, so the catalogue may
// call it with its own Lua lock held.
//
// Failures are logged and swallowed: no operation throws.
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../../../host/records/Records.h"
#include "../../../host/utils/MySQLConf.h"
#include "../../../host/utils/Singleton.h"

struct lua_State;

namespace pqservice {

class CBondIssuerInfo;
class CBondExtraDetail;

namespace script {
struct LogSite;
struct Failure;
}  // namespace script

class LuaCategory : public utils::CSingletonT<LuaCategory> {
public:
    // Builds the members; no script work. After construction there is no Lua
    // state and every cache is empty.
    LuaCategory();
    // Releases the members. Takes no lock: no other thread may still use the
    // object. The Lua state is not closed (it lives as long as the process).
    virtual ~LuaCategory();

    // ---- start-up (Init.cpp) ----

    // Stores the settings, empties the double, string and membership caches,
    // creates the Lua state once, hands the bond issue list to the script
    // (when getWriteBondIssue()), runs the script file, calls
    // "initLuaCategory" and reloads the third categories
    // (setThirdCategory(20001, 40001)), which runs in every case. Holds
    // m_luaMutex throughout. Every failure is logged; init goes on.
    void init(utils::CMySQLConf conf);
    // Empties the three caches and hands the system type to the script
    // function "initCategoryTable". `unused` is neither read nor written.
    // Returns false, with an ERROR line, when the call failed (a script error
    // included); false without a line when there is no Lua state.
    bool initSysType(int sysType, std::string& unused);
    // Loads the A/H share data and the stock details.
    void initQuery();
    // Empty the double cache / the string cache (the issue names stay).
    // Lock their cache mutex exclusively.
    void clearDoubleCache();
    void clearStringCache();
    // Whether init hands the bond issue list to the script ("writeBondInfo").
    // True after construction; a change takes effect at the next init.
    void setWriteBondIssue(bool value);
    bool getWriteBondIssue() const;

    // ---- script-defined categories (Membership.cpp) ----

    // True when the script places the instrument in the script-defined
    // category `id`. Answers are memoised by (id, market, code); the name is
    // passed on and does not enter the key. A false answer for a Beijing or
    // New Third Board market is asked again with the instrument's second
    // code (from the data centre) and stored under the first code's key.
    // Locks: m_categoryCacheMutex shared, then m_luaMutex, then
    // m_categoryCacheMutex exclusively; never two at once. A script failure,
    // or no Lua state, gives false and stores nothing.
    bool isStockInLuaCategory(const std::string& market, const std::string& code, const std::string& name, int id);
    // Clears the memo of `id`, then hands the group map to the script
    // ("updateSingleCategoryStockGroup") as one JSON object of string arrays.
    // Returns false when the JSON could not be built, the call failed (a
    // script error included) or there is no Lua state.
    bool updateSingleCategoryStockGroup(int first, int id, const std::map<std::string, std::vector<std::string>>& groups);
    // Clears the memo of `id`, then calls "reloadCategory". Failure as above.
    bool reloadCategory(int first, int id);
    // The ids that the script defines ("getLuaCategoryIds"); empty on any
    // failure (logged) and with no Lua state.
    std::vector<int> getLuaCategoryIDs();
    // A negative id empties the whole memo; any other id removes that
    // category's answers. Lock m_categoryCacheMutex exclusively. A clear wins
    // over every answer whose computation started before it.
    void clearCategoryCache(int id);
    void clearCustomCategoryCache();

    // ---- third categories (ThirdCategory.cpp) ----

    // Reads the categories first..last from the script ("queryThirdCategory")
    // and adds or replaces them; nothing is removed. Locks m_luaMutex, then
    // (released) m_categoryCacheMutex exclusively. A script failure is logged
    // and changes nothing; an unreadable text is skipped.
    void setThirdCategory(int first, int last);
    // A copy of the third categories (records shared, never changed after
    // they are stored). Locks m_categoryCacheMutex shared.
    std::map<int, boost::shared_ptr<CCategoryInfo>> getThirdCategory();
    // The record of id, or null (an absent id is not inserted).
    boost::shared_ptr<CCategoryInfo> getThirdCategory(int id);

    // The Lua state (tests). Null before init.
    lua_State* luaState() const { return m_pLuaState; }

private:
    friend struct LuaCategoryTestAccess;

    // ---- script procedures (ScriptProcedures.h / .cpp) ----

    // How a procedure ended.
    enum class ScriptOutcome { NoState, Failed, Done };
    // How the cached getter procedure logs a failure: the cached family
    // ("[lua] run lua error [<script function>] <what()>", a missing state
    // logged), or a named family given whole (a missing state not logged).
    struct CachedFailure {
        const char* scriptName;
        const char* onLuaError;  // null for the cached family
        const char* onOther;
    };
    static CachedFailure cachedFailure(const char* scriptName) { return CachedFailure{scriptName, nullptr, nullptr}; }
    static CachedFailure cachedNamedFailure(const char* onLuaError, const char* onOther) {
        return CachedFailure{"", onLuaError, onOther};
    }

    // Keys of the value caches, the memo and the stock details.
    static uint64_t valueCacheKey(const std::string& name, const std::string& market, const std::string& code);
    static uint64_t stockKey(const std::string& market, const std::string& code);
    static uint64_t stockDetailKey(const std::string& market, const std::string& code);
    // An empty text or exactly "null": the script knows no value.
    static bool isNoValue(const std::string& text);
    // The text of m_mysqlConf.toParam().
    std::string dbParam() const;

    // The cached getter procedure on a value cache (defined in
    // ScriptProcedures.h). `ask(L, value)` makes the script call(s) and
    // returns false for no value.
    template <typename V, typename Ask>
    bool cachedCall(const script::LogSite& site, const CachedFailure& failure, uint64_t key, boost::shared_mutex& mutex,
                    std::map<uint64_t, V>& cache, const uint64_t& generation, V& value, Ask&& ask);
    template <typename Ask>
    bool cachedText(const script::LogSite& site, const CachedFailure& failure, uint64_t key, std::string& value, Ask&& ask);
    template <typename Ask>
    bool cachedNumber(const script::LogSite& site, const CachedFailure& failure, uint64_t key, double& value, Ask&& ask);
    // The plain getter procedure: `body(L)` gives the operation's result;
    // false with no state (no line) or on a failure (logged in `failure`).
    template <typename Body>
    bool plainCall(const script::LogSite& site, const script::Failure& failure, Body&& body);
    // The named script call: `body(L)` returns false when it has logged a
    // failure of its own (a no-result call whose status was an error).
    template <typename Body>
    ScriptOutcome namedCall(const script::LogSite& site, const script::Failure& failure, Body&& body);
    // A call that asks for no result, with m_luaMutex held; a failed status
    // is logged in `failure` and gives false.
    template <typename... A>
    bool noResultCall(lua_State* L, const script::LogSite& site, const script::Failure& failure, const char* name,
                      const A&... args);

    // ---- start-up helpers (Init.cpp) ----
    // The bond issue list of the data centre (a JSON array of 5-text arrays).
    std::string buildBondIssueList() const;
    // Runs the script file into the state; logs a failure at INFO.
    bool loadScriptFile(lua_State* L);
    void clearValueCachesAndMemo();

    // ---- membership helpers (Membership.cpp) ----
    // The JSON object text of a group map (texts in UTF-8, escaped).
    static std::string buildGroupJson(const std::map<std::string, std::vector<std::string>>& groups);

    // ---- members, in construction order ----
    utils::CMySQLConf m_mysqlConf;
    mutable boost::recursive_mutex m_luaMutex;
    lua_State* m_pLuaState = nullptr;

    mutable boost::shared_mutex m_ahMutex;
    std::map<std::string, std::string> m_mapAtoH;
    std::map<std::string, std::string> m_mapHtoA;
    std::map<std::string, double> m_mapAHStockFloatVol;
    std::map<std::string, double> m_mapAHStockTotalVol;

    mutable boost::shared_mutex m_categoryCacheMutex;
    std::map<int, boost::shared_ptr<CCategoryInfo>> m_mapThirdCategory;
    std::map<int, std::map<uint64_t, bool>> m_mapCategoryCache;
    // Bumped by every clear of m_mapCategoryCache (under the exclusive lock);
    // an answer is stored only when no clear happened since its lookup.
    uint64_t m_nCategoryCacheGeneration = 0;

    mutable boost::shared_mutex m_stockDetailMutex;
    std::map<uint64_t, boost::shared_ptr<CStockDetail>> m_mapStockDetails;
    std::map<std::string, std::string> m_mapIndustryInfos;

    mutable boost::shared_mutex m_stringCacheMutex;
    std::map<uint64_t, std::string> m_mapStringCache;
    std::map<std::string, std::string> m_mapIssueId2Name;
    uint64_t m_nStringCacheGeneration = 0;  // as m_nCategoryCacheGeneration

    mutable boost::shared_mutex m_doubleCacheMutex;
    std::map<uint64_t, double> m_mapDoubleCache;
    uint64_t m_nDoubleCacheGeneration = 0;  // as m_nCategoryCacheGeneration

    mutable boost::shared_mutex m_strategyMutex;
    std::map<int, std::string> m_mapStrategyIds;

    // Written by their loaders and read by getters on other threads, so each
    // has a lock of its own.
    mutable boost::shared_mutex m_ibankExtraMutex;
    boost::unordered_map<std::string, boost::shared_ptr<CBondExtraDetail>> m_mapIBankExtraInfos;
    mutable boost::shared_mutex m_bondIssuerMutex;
    std::map<std::string, std::vector<boost::shared_ptr<CBondIssuerInfo>>> m_mapBondIssuerInfos;

    std::atomic<bool> m_bWriteBondIssue{true};
};

}  // namespace pqservice
