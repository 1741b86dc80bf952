// Custom categories: user categories whose members are an explicit list of
// instruments kept in the service database. Their catalogue records, the
// member keys handed to the host, and the member lists that the conditional
// categories of condition type 2910 read.
//
// Locks: every script call holds m_luaMutex for the calls alone; the
// catalogue (m_categoryMutex, through addCategory and removeCategory), the
// memo and m_mapCustomCategoryItems (m_customItemsMutex) are changed after
// it is released, one lock at a time.
#include <boost/thread/locks.hpp>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/IntText.h"
#include "host/utils/Bson.h"
#include "host/utils/Log.h"
#include "host/utils/Text.h"
#include "host/utils/Time.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ScriptCall.h"
#include "CategoryRecordTexts.h"
#include "CppCategory.h"

#include "common/NumberText.h"

namespace pqservice {

namespace {

const char* const kOpUpdateAll = "pqservice::CppCategory::updateCustomCategory";
const char* const kOpQueryCodes = "pqservice::CppCategory::queryCustomCategoryCodes";
const char* const kOpQueryItems = "pqservice::CppCategory::queryCategoryItems";

script::Failure idsFailure() {
    return script::namedFailure("run lua func [queryCustomCategoryIds] error, %1%",
                                "run lua func [queryCustomCategoryIds] unknown error", utils::LOG_INFO);
}

// The three per-id calls are reported under the first one's name.
script::Failure perIdFailure() {
    return script::namedFailure("run lua func [queryCategoryName] error, %1%",
                                "run lua func [queryCategoryName] unknown error", utils::LOG_INFO);
}

// The (market, code) pairs of one member text: the "content" object's
// markets and codes, index for index. Nothing when "content" is missing or
// not an object. Throws when the text cannot be read.
void memberPairs(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    boost::shared_ptr<CCategoryItemInfo> record;
    if (!CppCategory::readCategoryItemInfos(utils::utf8StringToBsonEx(text), record) || !record) return;
    const std::size_t n = std::min(record->m_vecMarkets.size(), record->m_vecCodes.size());
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(record->m_vecMarkets[i], record->m_vecCodes[i]);
}

}  // namespace

bool CppCategory::readCustomCategoryIds(const char* op, std::vector<int>& ids) {
    const script::LogSite site{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    const script::Failure failure = idsFailure();
    std::string text;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
            text = script::callResult<std::string>(L, "queryCustomCategoryIds", m_mysqlConf.toParam());
        }))
        return false;
    // A text that is not JSON is a failed read as well: it must not count as
    // an empty id list.
    try {
        std::vector<int> read;
        CppCategory::readIdsArray(utils::utf8StringToBson(text), read);
        ids.swap(read);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return false;
    }
    return true;
}

bool CppCategory::readCustomCategory(const char* op, int id) {
    const script::LogSite site{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    const script::Failure failure = perIdFailure();
    CategoryRecordTexts texts;
    // The texts are made inside the guard: a failure there is logged as one
    // of the calls.
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
            const std::string idText = intToString(id);
            texts = readCategoryRecordTexts(L, idText, idText, m_mysqlConf.toParam());
        }))
        return false;

    int institution = 0;
    if (!parseStrictInt(texts.institution, institution)) {
        script::logOther(site, failure);
        return false;
    }
    try {
        utils::safeUtf82Gbk(texts.name);
        addCategory(id, texts.name, std::string(), ZV_CST_CUSTOM, tradeTypeOfText(texts.type), institution);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return false;
    }
    return true;
}

void CppCategory::updateCustomCategory() {
    const double start = utils::clockMSec();
    m_mapCategoryCache.clearAll();

    // The custom ids of the id list as last rebuilt; those that the script
    // still lists are replaced by the loop below (or kept when their read
    // fails), the others are removed. Nothing is removed when the id list
    // itself cannot be read.
    const std::vector<int> listed = getCategoryIds();
    std::vector<int> ids;
    if (readCustomCategoryIds(kOpUpdateAll, ids)) {
        const std::set<int> current(ids.begin(), ids.end());
        for (int id : listed) {
            if (categoryids::kCustom.contains(id) && current.count(id) == 0) removeCategory(id);
        }
        for (int id : ids) readCustomCategory(kOpUpdateAll, id);
    }
    PQ_LOG_PROGRESS(utils::LOG_INFO, "[cpp] update custom categorys in [%1%] ms", utils::clockMSec() - start);
}

void CppCategory::updateCustomCategory(int id) {
    const double start = utils::clockMSec();
    readCustomCategory(kOpUpdateAll, id);
    PQ_LOG_PROGRESS(utils::LOG_INFO, "[cpp] update custom categorys in [%1%] ms", utils::clockMSec() - start);
}

bool CppCategory::readCategoryItemTexts(const char* op, int id, std::vector<std::string>& texts) {
    const script::LogSite site{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    const script::Failure failure = script::shortFailure();
    return script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
        texts = script::callResult<std::vector<std::string>>(L, "queryCategoryItemIds", intToString(id),
                                                             m_mysqlConf.toParam());
    });
}

void CppCategory::queryCustomCategoryCodes(std::map<int, std::vector<std::string>>& codes) {
    const double start = utils::clockMSec();
    std::vector<int> ids;
    readCustomCategoryIds(kOpQueryCodes, ids);

    for (int id : ids) {
        std::vector<std::string> texts;
        if (!readCategoryItemTexts(kOpQueryCodes, id, texts)) return;
        try {
            for (const std::string& text : texts) {
                boost::shared_ptr<CCategoryItemInfo> record;
                if (!CppCategory::readCategoryItemInfos(utils::utf8StringToBsonEx(text), record) || !record) continue;
                std::vector<std::string>& keys = codes[id];
                const std::size_t n = std::min(record->m_vecMarkets.size(), record->m_vecCodes.size());
                for (std::size_t i = 0; i < n; ++i)
                    keys.push_back(CStockInfo::genKey(record->m_vecMarkets[i], record->m_vecCodes[i]));
            }
        } catch (...) {
            PQ_LOG_CAUSE(kOpQueryCodes);
            PQ_LOG(utils::LOG_ERROR, kOpQueryCodes, "bson parse unknown error.");
        }
    }
    PQ_LOG_PROGRESS(utils::LOG_INFO, "[cpp] query custom categorys in [%1%] ms", utils::clockMSec() - start);
}

void CppCategory::queryCategoryItems(int id) {
    std::vector<std::string> texts;
    if (!readCategoryItemTexts(kOpQueryItems, id, texts)) return;

    // Read first, store after: the members read before a text that cannot
    // be read are added, as when storing one by one.
    std::vector<std::pair<std::string, std::string>> members;
    try {
        for (const std::string& text : texts) memberPairs(text, members);
    } catch (...) {
        PQ_LOG_CAUSE(kOpQueryItems);
        PQ_LOG(utils::LOG_ERROR, kOpQueryItems, "bson parse unknown error.");
    }
    if (members.empty()) return;

    ExclusiveLock lock(m_customItemsMutex);
    std::map<std::string, std::set<std::string>>& markets = m_mapCustomCategoryItems[id];
    for (const auto& member : members) markets[member.first].insert(member.second);
}

}  // namespace pqservice
