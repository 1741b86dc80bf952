// The category registry, the id lists, the memo's clearing, the trade types
// read from the script and the category-id ranges.
#include <boost/thread/locks.hpp>

#include "host/utils/Log.h"
#include "host/utils/Text.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ScriptCall.h"
#include "common/NumberText.h"
#include "CppCategory.h"

namespace pqservice {

// The record is filled completely before the lock is taken, so no other thread can see it half
// built. updateInstrumentList calls this with m_categoryMutex already held, so that mutex must let
// its owner lock it again.
void CppCategory::addCategory(int id, const std::string& name, const std::string& description,
                              EZvCategorySysType sysType, EZvCategoryTradeType tradeType, int institution) {
    boost::shared_ptr<CCategoryInfo> record(new CCategoryInfo());
    record->m_nCategoryId = id;
    record->m_strName = name;
    record->m_strDescription = description;
    record->m_eSysType = sysType;
    record->m_eTradeType = tradeType;
    record->m_nInstitution = institution;
    ExclusiveLock lock(m_categoryMutex);
    // An id registered before gets the new record; whoever still holds the old pointer keeps the
    // old one.
    m_mapCategories[id] = record;
}

// Ids are kept in the order they were added, and a repeated id is stored twice.
void CppCategory::addNewFtCategory(int id) {
    ExclusiveLock lock(m_categoryMutex);
    m_vecNewFtCategoryIds.push_back(id);
}

// An unknown id is ignored. The id list is not touched here, so a removed id stays in it until
// genCategoryIdList runs again.
void CppCategory::removeCategory(int id) {
    ExclusiveLock lock(m_categoryMutex);
    m_mapCategories.erase(id);
}

// The map is a copy but its records are shared with the catalogue, so a change made through a
// returned pointer is seen by everyone.
std::map<int, boost::shared_ptr<CCategoryInfo>> CppCategory::getCategories() const {
    ExclusiveLock lock(m_categoryMutex);
    return m_mapCategories;
}

// A snapshot that addCategory does not extend: init registers the industry categories after
// genCategoryIdList has run.
std::vector<int> CppCategory::getCategoryIds() const {
    ExclusiveLock lock(m_categoryMutex);
    return m_vecCategoryIdList;
}

std::vector<int> CppCategory::getNewFtCategoryIds() const {
    ExclusiveLock lock(m_categoryMutex);
    return m_vecNewFtCategoryIds;
}

// Null means the id is free; initBondLevelCategories relies on this when it steps to the next
// unused id.
boost::shared_ptr<CCategoryInfo> CppCategory::getCategory(int id) const {
    ExclusiveLock lock(m_categoryMutex);
    auto it = m_mapCategories.find(id);
    return it == m_mapCategories.end() ? boost::shared_ptr<CCategoryInfo>() : it->second;
}

// A negative id such as -1 empties the whole memo, while 0 is treated as an ordinary id.
void CppCategory::clearCategoryCache(int id) {
    if (id < 0)
        m_mapCategoryCache.clearAll();
    else
        m_mapCategoryCache.clear(id);
}

// Results are merged into the caller's map: entries already there stay unless the script names the
// same id, and a failed call changes nothing.
bool CppCategory::getAllCateGoryType(boost::unordered_map<int, EZvCategoryTradeType>& out) {
    std::vector<std::string> texts;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, PQ_LOG_SITE("pqservice::CppCategory::getAllCateGoryType"),
                            script::genericFailure(), [&](lua_State* L) {
                                texts = script::callResult<std::vector<std::string>>(L, "getAllCateGoryType",
                                                                                     m_mysqlConf.toParam());
                            }))
        return false;
    // "id:tradeType"; texts of one piece or of more than two are skipped.
    for (const std::string& text : texts) {
        std::vector<std::string> pieces = utils::split(text, ":");
        if (pieces.size() != 2) continue;
        // Both pieces by the atoi rule: an id beyond int saturates (no
        // category's id), a number no trade type holds is the stock type.
        out[leadingInt(pieces[0])] = tradeTypeOfText(pieces[1]);
    }
    return true;
}

// These range tests pass on the number alone, without a lock or a look into m_mapCategories, so
// true does not mean that the category is registered.
bool CppCategory::isGroupCategoryId(int id) const { return categoryids::kGroups.contains(id); }

bool CppCategory::isLogicGroupCategoryId(int id) const { return categoryids::isLogicGroup(id); }

bool CppCategory::isConditionCategoryId(int id) const { return categoryids::kConditional.contains(id); }

bool CppCategory::isNestCategoryId(int id) const { return categoryids::isNest(id); }

bool CppCategory::isThirdPartyCategoryCandidate(int id) const { return categoryids::isThirdPartyCandidate(id); }

bool CppCategory::isNativeFtProductCategoryId(int id) const { return categoryids::isNativeFtProduct(id); }

bool CppCategory::isFtProductCategoryId(int id) { return categoryids::isFtProduct(id); }

}  // namespace pqservice
