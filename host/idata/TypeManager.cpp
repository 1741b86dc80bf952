/*
 * Keeps the names of enum items in one map keyed by enum name, value and trader type, filled from
 * the system category table and guarded by a shared mutex.
 */
#include "TypeManager.h"

#include <boost/thread/locks.hpp>

#include "host/vkbase/SysCategoryTable.h"

namespace pqservice {

namespace {
void fillBuiltIn(std::map<std::tuple<std::string, int, int>, std::string>& names) {
    for (const SysCategoryEntry& e : sysCategoryTable())
        names[std::make_tuple(std::string(SYS_CATEGORY_ENUM), e.id, e.traderType)] = e.name;
}
}  // namespace

TypeManager::TypeManager() { fillBuiltIn(m_mapNames); }

// All three key parts must match. The text is copied out while the shared lock is held, so a later
// change cannot touch the result.
std::string TypeManager::getEnumItemName(const std::string& enumName, int value, int traderType) const {
    boost::shared_lock<boost::shared_mutex> lock(m_mutex);
    auto it = m_mapNames.find(std::make_tuple(enumName, value, traderType));
    return it == m_mapNames.end() ? std::string() : it->second;
}

void TypeManager::setEnumItemName(const std::string& enumName, int value, int traderType, const std::string& name) {
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    m_mapNames[std::make_tuple(enumName, value, traderType)] = name;
}

void TypeManager::clearEnum(const std::string& enumName) {
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    for (auto it = m_mapNames.begin(); it != m_mapNames.end();) {
        if (std::get<0>(it->first) == enumName)
            it = m_mapNames.erase(it);
        else
            ++it;
    }
}

void TypeManager::resetToBuiltIn() {
    // Built before the lock is taken, so readers wait only for the swap. The old names are freed
    // after the lock is released, as locals are destroyed in reverse order.
    std::map<std::tuple<std::string, int, int>, std::string> names;
    fillBuiltIn(names);
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    m_mapNames.swap(names);
}

}  // namespace pqservice
