// The third categories: CCategoryInfo records that the script supplies for an
// id range, kept by id.
#include <boost/thread/locks.hpp>
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "base/plugin/CategoryRanges.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

// The system type of a third category by its id; other ids keep the one that
// the script gave.
void adjustThirdCategory(CCategoryInfo& category) {
    const int id = category.m_nCategoryId;
    if (categoryids::kThirdTypeA.contains(id) || categoryids::kThirdTypeASecond.contains(id)) {
        category.m_eSysType = ZV_CST_THIRD_A;
    } else if (categoryids::kThirdTypeB.contains(id)) {
        category.m_eSysType = ZV_CST_THIRD_B;
    } else if (categoryids::kThirdIndustry.contains(id)) {
        category.m_eSysType = ZV_CST_INDUSTRY;
    }
    category.m_strDescription.clear();
    category.m_eTradeType = static_cast<EZvCategoryTradeType>(0);
}

// The record of a text's embedded object "Category", or null.
CCategoryInfoPtr readThirdCategory(const std::string& text) {
    bson::BSONObj obj = utils::utf8StringToBsonEx(text);
    bson::BSONElement element = obj.getField("Category");
    if (element.type() != bson::Object) return CCategoryInfoPtr();
    CCategoryInfoPtr category(new CCategoryInfo());
    category->bsonValueFromObj(element.embeddedObject(), true, nullptr);
    adjustThirdCategory(*category);
    return category;
}

}  // namespace

void LuaCategory::setThirdCategory(int first, int last) {
    std::vector<std::string> texts;
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpSetThirdCategory);
    const script::Failure failure = script::namedFailure("[lua] run lua func [queryThirdCategory] error, %1%",
                                                         "[lua] run lua func [queryThirdCategory] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        texts = script::callResult<std::vector<std::string>>(L, "queryThirdCategory", std::to_string(first),
                                                             std::to_string(last), dbParam());
        return true;
    });
    if (outcome != ScriptOutcome::Done) return;

    // Read outside every lock; a text that cannot be read adds nothing.
    std::vector<CCategoryInfoPtr> records;
    records.reserve(texts.size());
    for (const std::string& text : texts) {
        try {
            CCategoryInfoPtr category = readThirdCategory(text);
            if (category) records.push_back(category);
        } catch (...) {
            script::logCause(site);  // the text is skipped
        }
    }
    ExclusiveLock lock(m_categoryCacheMutex);
    for (const CCategoryInfoPtr& category : records) m_mapThirdCategory[category->m_nCategoryId] = category;
}

std::map<int, boost::shared_ptr<CCategoryInfo>> LuaCategory::getThirdCategory() {
    SharedLock lock(m_categoryCacheMutex);
    return m_mapThirdCategory;
}

boost::shared_ptr<CCategoryInfo> LuaCategory::getThirdCategory(int id) {
    SharedLock lock(m_categoryCacheMutex);
    auto it = m_mapThirdCategory.find(id);
    return it == m_mapThirdCategory.end() ? boost::shared_ptr<CCategoryInfo>() : it->second;
}

}  // namespace pqservice
