// Grouping categories (ids 40001 to 50000): a definition that lists member
// categories, read through the catalogue's script, kept in the grouping
// store and registered in the catalogue; and the writer of their member
// tables.
//
// m_luaMutex is held only around the script calls; the store and the
// registry are changed outside it, and no two locks are held at once. A
// reload reads every listed id before it replaces the store, so that an id
// whose own read fails keeps its old definition.
#include <boost/thread/locks.hpp>
#include <map>
#include <set>
#include <stdexcept>

#include "common/IntText.h"
#include "common/NumberText.h"
#include "host/records/GroupRecords.h"
#include "host/utils/Log.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/ReadAhead.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"
#include "GroupRows.h"

namespace pqservice {

namespace {
const char* const kReadIdsOp = "pqservice::CppCategory::readGroupingCategoryIds";
const char* const kReadOneOp = "pqservice::CppCategory::readGroupingCategory";
const char* const kUpdateOp = "pqservice::CppCategory::updateGroupingCategory";
const char* const kWriteOp = "pqservice::CppCategory::writeGroupingCategoryTable";
}  // namespace

bool CppCategory::readScriptIdList(const script::LogSite& site, const char* name, std::vector<int>& ids,
                                   std::string* text) {
    std::string read;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, script::genericFailure(), [&](lua_State* L) {
            read = script::callResult<std::string>(L, name, m_mysqlConf.toParam());
        }))
        return false;
    if (text != nullptr) *text = read;
    readIdsArray(utils::utf8StringToBson(read), ids);
    return true;
}

void CppCategory::readGroupingCategoryIds() {
    PQ_LOG(utils::LOG_INFO, kReadIdsOp, "[CppCategory::reloadGroupingCategorys] %1% init.", kReadIdsOp);
    m_mapCategoryCache.clearAll();

    try {
        std::vector<int> ids;
        // A failed query (logged) keeps the grouping store as it is.
        if (!readScriptIdList(PQ_LOG_SITE(kReadIdsOp), "queryGroupingCategoryIds", ids)) return;
        // Every listed id is read first. The store then takes the new
        // definitions and keeps the old one of each listed id whose own read
        // failed; ids no longer listed, or read as empty, go.
        std::map<int, boost::shared_ptr<CSysCategoryGroup>> fresh;
        std::set<int> kept;
        for (int id : ids) {
            GroupingTexts texts;
            queryGroupingTexts(id, texts);
            if (!texts.definitionRead || !texts.nameRead) {
                kept.insert(id);
                continue;
            }
            boost::shared_ptr<CSysCategoryGroup> group;
            const DefinitionRead read = parseGroupingDefinition(texts.json, group);
            if (read == DefinitionRead::Unreadable) {
                kept.insert(id);
            } else if (read == DefinitionRead::Read) {
                fresh[id] = group;
            }
            addCategory(id, texts.name, std::string(), ZV_CST_GROUPING, ZV_CTT_ALL, texts.institution);
        }
        ExclusiveLock lock(m_groupingMutex);
        for (int id : kept) {
            auto old = m_mapGroupingCategories.find(id);
            if (old != m_mapGroupingCategories.end() && fresh.count(id) == 0) fresh[id] = old->second;
        }
        m_mapGroupingCategories.swap(fresh);
    } catch (...) {
        PQ_LOG_CAUSE(kReadIdsOp);
        PQ_LOG(utils::LOG_ERROR, kReadIdsOp,
               "[CppCategory::reloadSysGroups] %1% fail: my_sql : ip = %2%, port = %3%, db = %4%", kReadIdsOp,
               m_mysqlConf.m_strHost, m_mysqlConf.m_nPort, m_mysqlConf.m_strDatabase);
    }
}

void CppCategory::queryGroupingTexts(int id, GroupingTexts& texts) {
    const std::string idText = intToString(id);
    ExclusiveLock lock(m_luaMutex);
    lua_State* L = m_pLuaState;
    const std::string param = m_mysqlConf.toParam();
    texts.definitionRead = script::ScriptGuard::run(L, PQ_LOG_SITE(kReadOneOp), script::genericFailure(), [&] {
        texts.json = script::callResult<std::string>(L, "queryGroupingCategory", idText, param);
    });
    if (!texts.definitionRead) return;
    texts.nameRead = script::ScriptGuard::run(L, PQ_LOG_SITE(kReadOneOp), script::genericFailure(), [&] {
        texts.name = script::callResult<std::string>(L, "queryCategoryName", idText, param);
        std::string institutionText = script::callResult<std::string>(L, "queryCategoryInstitution", idText, param);
        // The strict rule; anything else ends the read as a failed call.
        if (!parseStrictInt(institutionText, texts.institution))
            throw std::invalid_argument("institution is not an integer");
    });
}

void CppCategory::readGroupingCategory(int id) {
    GroupingTexts texts;
    queryGroupingTexts(id, texts);
    if (!texts.definitionRead) return;
    // The definition is stored even when the name or institution fails.
    updateGroupingCategory(id, texts.json);
    if (!texts.nameRead) return;
    addCategory(id, texts.name, std::string(), ZV_CST_GROUPING, ZV_CTT_ALL, texts.institution);
}

CppCategory::DefinitionRead CppCategory::parseGroupingDefinition(const std::string& json,
                                                                 boost::shared_ptr<CSysCategoryGroup>& out) const {
    try {
        bson::BSONObj obj = utils::utf8StringToBson(json);
        if (obj.objsize() <= 5 || !obj.hasField("description")) return DefinitionRead::Empty;
        bson::BSONElement description = obj.getField("description");
        if (description.type() != bson::Object) throw std::invalid_argument("description is not an object");
        boost::shared_ptr<CSysCategoryGroup> group(new CSysCategoryGroup());
        group->bsonValueFromObj(description.embeddedObject(), true, nullptr);
        out = group;
        return DefinitionRead::Read;
    } catch (...) {
        PQ_LOG_CAUSE(kUpdateOp);
        PQ_LOG(utils::LOG_ERROR, kUpdateOp, "failed to update user grouping category to risk control, parse error: %1%",
               json);
        return DefinitionRead::Unreadable;
    }
}

void CppCategory::updateGroupingCategory(int id, std::string json) {
    // The record is read before the store is touched, so a definition that
    // cannot be read leaves the entry as it was.
    boost::shared_ptr<CSysCategoryGroup> group;
    if (parseGroupingDefinition(json, group) != DefinitionRead::Read) return;
    ExclusiveLock lock(m_groupingMutex);
    m_mapGroupingCategories[id] = group;
}

std::vector<int> CppCategory::getAllGroupingCategoryIds() const {
    std::vector<int> ids;
    ExclusiveLock lock(m_groupingMutex);
    ids.reserve(m_mapGroupingCategories.size());
    for (const auto& entry : m_mapGroupingCategories) ids.push_back(entry.first);
    return ids;
}

void CppCategory::writeGroupingCategoryTable() {
    PQ_LOG_PROGRESS(utils::LOG_INFO, "start writeGroupingCategoryTable ");
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    InstrumentMap instruments;
    dataCenter->getAllInstruments(instruments);

    // Every instrument is tested, in the map's order: the script-defined
    // members are asked in batches for all of them. The map holds the
    // instruments through the pass.
    std::vector<const CInstrumentDetailPtr*> tested;
    std::vector<const CInstrumentDetail*> asked;
    tested.reserve(instruments.size());
    asked.reserve(instruments.size());
    for (const auto& entry : instruments) {
        if (!entry.second) continue;
        tested.push_back(&entry.second);
        asked.push_back(entry.second.get());
    }

    BatchAnswers batch;
    for (int id : getAllGroupingCategoryIds()) {
        std::string rows;
        // A member test without an answer (its read failed, logged there)
        // would store a guess: the category is not written this round.
        bool unknown = !prefetchScriptAnswers(scriptMembersOfGroup(id), asked, batch);
        for (std::size_t k = 0; k < asked.size() && !unknown; ++k) {
            if (k + kReadAhead < asked.size()) readAhead(asked[k + kReadAhead]);
            const CInstrumentDetail* instrument = asked[k];
            const RowAnswers row{&batch, k};
            const MembershipAnswer answer =
                groupAnswer(instrument->ExchangeID, instrument->InstrumentID, instrument->InstrumentName, id, &row);
            if (answer == MembershipAnswer::Unknown) {
                unknown = true;
                break;
            }
            if (answer != MembershipAnswer::Yes) continue;
            const char* type = grouprows::groupingRowType(*tested[k]);
            if (type != nullptr) appendListItem(rows, grouprows::instrumentRow(type, *instrument, *dataCenter));
        }
        if (unknown) {
            PQ_LOG(utils::LOG_WARN, kWriteOp,
                   "a member test of grouping category %1% could not be answered; its table is left as it was", id);
            continue;
        }
        const std::string list = "[" + rows + "]";
        script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kWriteOp), script::genericFailure(),
                               "updateGroupingCategoryTable", intToString(id), list, m_mysqlConf.toParam());
    }
    PQ_LOG_PROGRESS(utils::LOG_INFO, "end writeGroupingCategoryTable ");
}

}  // namespace pqservice
