// Construction, start-up, the system-type reset, the value-cache clears and
// the bond issue list handed to the script at start-up.
#include <boost/thread/locks.hpp>
#include <string>

#include "common/JsonList.h"
#include "host/utils/Text.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/CategoryRanges.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {
// A relative path, so which file it names depends on the directory the process runs in.
const char* const kScriptFile = "../luaScripts/risk/luaCategoryID.lua";
}  // namespace

// The 16 is a starting number of buckets, not a limit: with a load factor of 1 the table rehashes
// once it holds more entries than buckets.
LuaCategory::LuaCategory() : m_mapIBankExtraInfos(16) { m_mapIBankExtraInfos.max_load_factor(1.0f); }

LuaCategory::~LuaCategory() = default;

void LuaCategory::setWriteBondIssue(bool value) { m_bWriteBondIssue.store(value); }

bool LuaCategory::getWriteBondIssue() const { return m_bWriteBondIssue.load(); }

void LuaCategory::clearDoubleCache() {
    ExclusiveLock lock(m_doubleCacheMutex);
    m_mapDoubleCache.clear();
    // Bumped under the same lock as the clear, so a getter still waiting for its script cannot
    // store an older value afterwards. If it missed at generation 4 and this makes it 5, its
    // answer is not cached.
    ++m_nDoubleCacheGeneration;
}

void LuaCategory::clearStringCache() {
    ExclusiveLock lock(m_stringCacheMutex);
    m_mapStringCache.clear();
    ++m_nStringCacheGeneration;
}

// Takes the three cache mutexes one after another, never together, so another thread can find one
// cache emptied and the next still filled.
void LuaCategory::clearValueCachesAndMemo() {
    clearDoubleCache();
    clearStringCache();
    clearCustomCategoryCache();
}

// [["market", "code", "issuer id", "issue date", "issuer name"], ...] in the
// table's order; null records are skipped. Each text is converted to UTF-8
// and escaped.
std::string LuaCategory::buildBondIssueList() const {
    boost::unordered_map<std::string, CBondIssueInfoPtr> issues;
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    // Without a data centre the map stays empty and the result is "[]", still a valid JSON array.
    if (dataCenter) issues = dataCenter->getBondIssues();
    std::string list = "[";
    bool firstItem = true;
    for (const auto& entry : issues) {
        const CBondIssueInfoPtr& record = entry.second;
        if (!record) continue;
        // A flag rather than a position in the table decides on the separator: if the first record
        // is null and skipped, the second must still start the list without a comma.
        if (!firstItem) list += ", ";
        firstItem = false;
        // The script receives these texts by position, so their order is part of the format. The
        // pointers stay valid because `issues` shares ownership of the record.
        const std::string* values[] = {&record->m_strMarket, &record->m_strCode, &record->m_strIssuerId,
                                       &record->m_strIssueDate, &record->m_strIssuerName};
        list += '[';
        for (std::size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) {
            if (i > 0) list += ", ";
            appendJsonQuotedGbk(list, *values[i]);
        }
        list += ']';
    }
    list += "]";
    return list;
}

// Takes no lock itself: the caller must hold m_luaMutex, as init does.
bool LuaCategory::loadScriptFile(lua_State* L) {
    std::string path = kScriptFile;
    utils::safeUtf82Gbk(path);
    script::CallError error;
    if (script::runFile(L, path, error)) return true;
    script::logCause(PQ_LOG_SITE(luacategory::kOpInit), error);
    PQ_LOG(utils::LOG_INFO, luacategory::kOpInit, "[lua] init lua state fail, %1%", error.message);
    return false;
}

void LuaCategory::init(utils::CMySQLConf conf) {
    using luacategory::kOpInit;
    // Each clear releases its mutex before m_luaMutex is taken below, which keeps to the rule that
    // no map mutex is held while waiting for the Lua state.
    clearValueCachesAndMemo();

    ExclusiveLock lua(m_luaMutex);
    // The settings are read by every script call, all under m_luaMutex.
    m_mysqlConf = conf;
    // A later init keeps the existing state and runs the script file into it again; if creation
    // gave null, the next init tries once more.
    if (m_pLuaState == nullptr) m_pLuaState = initBaseLua();
    lua_State* L = m_pLuaState;
    if (L != nullptr) {
        const script::LogSite site = PQ_LOG_SITE(kOpInit);
        if (m_bWriteBondIssue.load()) {
            const script::Failure failure = script::namedFailure("[lua] run lua func [writeBondInfo] error, %1%",
                                                                 "[lua] run lua func [writeBondInfo] unknown error");
            std::string list;
            bool built = false;
            // Building the list runs outside ScriptGuard and so catches its own exceptions. A
            // failure skips only "writeBondInfo"; the category start-up below still runs.
            try {
                list = buildBondIssueList();
                built = true;
            } catch (...) {
                script::logCause(site);
                script::logOther(site, failure);
            }
            // The file has to run before the call, since it is what defines the script's
            // functions.
            if (built && loadScriptFile(L)) {
                double start = utils::clockMSec();
                bool called = false;
                // Both flags are needed for the success line: a failed call status is logged
                // inside noResultCall and comes back as false in `called`, without an exception.
                bool ran = script::ScriptGuard::run(
                    L, site, failure, [&] { called = noResultCall(L, site, failure, "writeBondInfo", list, dbParam()); });
                if (ran && called) {
                    PQ_LOG(utils::LOG_INFO, kOpInit, "[lua] write bond info success in %1% ms",
                           utils::clockMSec() - start);
                }
            }
        }
        // Does not depend on the block above, so "initLuaCategory" gets its own load whether the
        // bond list was sent, failed or was switched off.
        if (loadScriptFile(L)) {
            const script::Failure failure = script::namedFailure("[lua] run lua func [initLuaCategory] error, %1%",
                                                                 "[lua] run lua func [initLuaCategory] unknown error");
            double start = utils::clockMSec();
            bool called = false;
            bool ran = script::ScriptGuard::run(
                L, site, failure, [&] { called = noResultCall(L, site, failure, "initLuaCategory", dbParam()); });
            if (ran && called) {
                PQ_LOG(utils::LOG_INFO, kOpInit, "[lua] init lua category success in %1% ms",
                       utils::clockMSec() - start);
            }
        }
    }
    // Runs in every case, also without a Lua state; m_luaMutex is recursive.
    setThirdCategory(categoryids::kThirdCategoryReload.first, categoryids::kThirdCategoryReload.last);
}

bool LuaCategory::initSysType(int sysType, std::string& unused) {
    (void)unused;
    clearValueCachesAndMemo();
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpInitSysType);
    const script::Failure failure = script::namedFailure("[lua] run lua func [initCategoryTable] error, %1%",
                                                         "[lua] run lua func [initCategoryTable] unknown error");
    // The body passes on the result of noResultCall, so a script error that was already logged
    // there ends as Failed rather than Done.
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        return noResultCall(L, site, failure, "initCategoryTable", dbParam(), sysType);
    });
    return outcome == ScriptOutcome::Done;
}

// Needs the Lua state that init creates; before that it loads nothing. Each step locks m_luaMutex
// for itself, so script calls of other threads may run in between, and a failed step does not stop
// the next.
void LuaCategory::initQuery() {
    // The A/H share data and the stock details, in this order; their results
    // are not looked at.
    updateAHVersusStock();
    updateAHStockInfo();
    setStockDetails();
}

}  // namespace pqservice
