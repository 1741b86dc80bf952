// Construction, start-up and the choice of the categories that take part.
#include "CategoryItemCenter.h"

#include "base/plugin/CppCategory/CppCategory.h"

namespace pqservice {

CategoryItemCenter::CategoryItemCenter() {}

CategoryItemCenter::~CategoryItemCenter() {}

void CategoryItemCenter::init() {
    std::map<int, boost::shared_ptr<CCategoryInfo>> categories =
        utils::CSingletonT<CppCategory>::instance()->getCategories();
    std::vector<boost::shared_ptr<CCategoryInfo>> records;
    records.reserve(categories.size());
    for (const auto& entry : categories) records.push_back(entry.second);
    initCategroyIds(records);
    initCategoryItems();
}

void CategoryItemCenter::initCategroyIds(const std::vector<boost::shared_ptr<CCategoryInfo>>& categories) {
    for (const auto& category : categories) {
        if (!category) continue;
        if (category->m_eSysType != ZV_CST_SYSTEM) continue;
        // insert() keeps the record already filed under the id.
        m_mapSysCategories.insert(std::make_pair(category->m_nCategoryId, category));
    }
}

}  // namespace pqservice
