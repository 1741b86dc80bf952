// Conditional categories: reading them from the service script into the
// conditional store, and registering them in the catalogue.
//
// Locks: m_luaMutex around the script calls; the conditional store under
// m_conditionalMutex (m_nestMutex taken inside it when a scope becomes a
// nested child); the registry under m_categoryMutex (inside m_luaMutex in
// readConditionalCategory, the order that every catalogue operation keeps).
#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/thread/locks.hpp>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>

#include "common/IntText.h"
#include "host/records/ConditionalRecords.h"
#include "host/utils/Bson.h"
#include "host/utils/Log.h"
#include "host/utils/Text.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ScriptCall.h"
#include "CategoryRecordTexts.h"
#include "ConditionTypes.h"
#include "CppCategory.h"

#include "common/NumberText.h"

namespace pqservice {

namespace {

const char* const kOpReadIds = "pqservice::CppCategory::readConditionalCategoryIds";
const char* const kOpReadOne = "pqservice::CppCategory::readConditionalCategory";

}  // namespace

void CppCategory::readConditionalCategoryIds() {
    m_mapCategoryCache.clearAll();

    try {
        std::vector<int> ids;
        // A failed read keeps the categories read before.
        if (!readScriptIdList(PQ_LOG_SITE(kOpReadIds), "queryConditionalCategoryIds", ids)) return;
        // What the conditional ids had before the reload: a listed id whose
        // own read fails keeps it, one that had nothing stays absent.
        std::map<int, boost::shared_ptr<CConditionalCategory>> oldRecords;
        std::map<int, std::vector<int>> oldNodes;
        std::map<int, boost::shared_ptr<CCategoryInfo>> oldRegistered;
        {
            ExclusiveLock lock(m_conditionalMutex);
            oldRecords.swap(m_mapConditionalCategories);
        }
        {
            ExclusiveLock lock(m_nestMutex);
            for (const auto& node : m_mapNestTopology)
                if (isConditionCategoryId(node.first)) oldNodes.insert(node);
        }
        removeNestCategoryTopology(
            boost::function<bool(int)>(boost::bind(&CppCategory::isConditionCategoryId, this, boost::placeholders::_1)));
        {
            ExclusiveLock lock(m_categoryMutex);
            auto first = m_mapCategories.lower_bound(categoryids::kConditional.first);
            auto last = m_mapCategories.upper_bound(categoryids::kConditional.last);
            oldRegistered.insert(first, last);
            m_mapCategories.erase(first, last);
        }
        for (int id : ids) {
            const ConditionalRead read = loadConditionalCategory(id);
            if (read == ConditionalRead::Done) continue;
            // Nothing that a read of the id stored (an id listed twice) is
            // replaced; a condition that could not be read leaves the new
            // registration in place, as the grouping reloads do.
            auto record = oldRecords.find(id);
            if (record != oldRecords.end()) {
                ExclusiveLock lock(m_conditionalMutex);
                if (m_mapConditionalCategories.emplace(id, record->second).second) {
                    auto node = oldNodes.find(id);
                    if (node != oldNodes.end()) setNestCategoryChildren(id, node->second);
                }
            }
            auto registered = oldRegistered.find(id);
            if (read == ConditionalRead::Failed && registered != oldRegistered.end()) {
                ExclusiveLock lock(m_categoryMutex);
                m_mapCategories.insert(*registered);
            }
        }
    } catch (...) {
        PQ_LOG_CAUSE(kOpReadIds);
        pqStdLogNew(g_PQStdLogger, utils::LOG_ERROR, "CServiceWebConfig reloadUserGroups fail: my_sql : ip=%s, port=%d, db=%s.",
                    m_mysqlConf.m_strHost.c_str(), m_mysqlConf.m_nPort, m_mysqlConf.m_strDatabase.c_str());
    }
    // Answers computed against the store while it was being rebuilt are
    // dropped as well.
    m_mapCategoryCache.clearAll();
}

void CppCategory::readConditionalCategory(int id) { loadConditionalCategory(id); }

CppCategory::ConditionalRead CppCategory::loadConditionalCategory(int id) {
    std::string condition;
    const bool read = script::lockedCall(
        m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpReadOne), script::genericFailure(), [&](lua_State* L) {
            const std::string idText = intToString(id);
            const std::string param = m_mysqlConf.toParam();
            condition = script::callResult<std::string>(L, "queryConditionalCategory", idText, param);
            CategoryRecordTexts texts = readCategoryRecordTexts(L, idText, idText, param);
            utils::safeUtf82Gbk(texts.name);
            // Strict: anything but an optional sign and decimal digits within
            // the int range skips the id.
            int institution = 0;
            if (!parseStrictInt(texts.institution, institution))
                throw std::invalid_argument("institution is not an integer");
            addCategory(id, texts.name, std::string(), ZV_CST_CONDITIONAL, tradeTypeOfText(texts.type), institution);
        });
    if (!read) return ConditionalRead::Failed;
    return storeConditionalCategory(id, condition) == DefinitionRead::Unreadable ? ConditionalRead::Unreadable
                                                                                  : ConditionalRead::Done;
}

void CppCategory::updateConditionalCategory(int id, std::string condition) { storeConditionalCategory(id, condition); }

CppCategory::DefinitionRead CppCategory::storeConditionalCategory(int id, std::string condition) {
    try {
        // To the host's code page, escapes included, as JSON that still reads
        // (a GBK second byte 0x5C would otherwise end up as an escape).
        std::vector<std::string> kept;
        utils::utf8JsonToGbk(condition, &kept);
        for (const std::string& escape : kept) {
            PQ_LOG_PROGRESS(utils::LOG_WARN,
                            "CppCategory::updateConditionalCategory, no character of the host code page for %1%, "
                            "kept as written",
                            escape);
        }
    } catch (...) {
        PQ_LOG_CAUSE("pqservice::CppCategory::updateConditionalCategory");
        PQ_LOG_PROGRESS(utils::LOG_ERROR, "CppCategory::updateConditionalCategory, convert error: %1%", condition);
    }

    bool loadItems = false;
    try {
        boost::shared_ptr<CConditionalCategory> record;
        if (!readConditionText(condition, record)) return DefinitionRead::Empty;
        {
            ExclusiveLock lock(m_conditionalMutex);
            m_mapConditionalCategories[id] = record;
            const int scope = record->m_nScopeCategoryId;
            if (isNestCategoryId(scope)) setNestCategoryChildren(id, std::vector<int>(1, scope));
        }
        loadItems = record->m_nConditionType == conditiontype::kDealAmountOrItemList;
    } catch (...) {
        PQ_LOG_CAUSE("pqservice::CppCategory::updateConditionalCategory");
        PQ_LOG_PROGRESS(utils::LOG_ERROR, "failed to update user conditional category to risk control, parse error: %1%",
                        condition);
        return DefinitionRead::Unreadable;
    }
    if (loadItems) queryCategoryItems(id);
    return DefinitionRead::Read;
}

std::vector<int> CppCategory::getAllConditionalCategoryIds() {
    std::vector<int> ids;
    ExclusiveLock lock(m_conditionalMutex);
    ids.reserve(m_mapConditionalCategories.size());
    for (const auto& entry : m_mapConditionalCategories) ids.push_back(entry.first);
    return ids;
}

}  // namespace pqservice
