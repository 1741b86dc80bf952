// Membership tests of categories whose members are not computed by the
// general rules: industry and issuer categories, the AB-share category 1253
// and the component-stock categories 1254 to 1257 (whose key sets the host
// hands in), and the two predicates that tell whether a category is
// restricted to one Hong Kong connect market.
//
// Locks: each test takes the shared side of its store's mutex and each
// update the exclusive side. The purity walk holds m_nestMutex or
// m_conditionalMutex only while it copies what it needs, one at a time and
// never across its recursion (the conditional loader takes them in the
// other order). The issuer test takes no lock of its own; issue data that
// could not be read makes its answer unknown, not no.
#include <boost/thread/locks.hpp>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/records/ConditionalRecords.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

// The market text under which an issuer category's members are keyed.
const char* const kIssuerMarket = "ISSUER";

// The system categories of one connect market.
bool isConnectSystemId(int id, bool hgt) {
    return hgt ? categoryids::kHgtConnect.contains(id) : id == categoryids::kSgtConnect;
}

}  // namespace

bool CppCategory::isIndustryCategory(const std::string& market, const std::string& code, const int& id) const {
    if (market.empty() || code.empty()) return false;
    SharedLock lock(m_industryCategoryMutex);
    auto category = m_mapIndustryCategoryItems.find(id);
    if (category == m_mapIndustryCategoryItems.end()) return false;
    auto codes = category->second.find(market);
    return codes != category->second.end() && codes->second.count(code) != 0;
}

bool CppCategory::isIssuerCategory(const std::string& market, const std::string& code, const std::string& name,
                                   const int& id) const {
    return issuerAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::issuerAnswer(const std::string& market, const std::string& code,
                                           const std::string& name, int id) const {
    if (market.empty() || code.empty()) return MembershipAnswer::No;
    LuaCategory* service = utils::CSingletonT<LuaCategory>::instance();
    std::string issueId;
    std::string issueName;
    const uint64_t failedBefore = LuaCategory::failedReadCount();
    if (!service->getIssueData(market, code, issueId, issueName)) {
        // No issue data is a no; issue data that could not be read is not.
        return LuaCategory::failedReadCount() != failedBefore ? MembershipAnswer::Unknown : MembershipAnswer::No;
    }
    return service->luaCategoryAnswer(kIssuerMarket, issueId, name, id);
}

void CppCategory::updateAbInstruments(const std::set<uint64_t>& keys) {
    // The copy is made before the lock is taken; readers wait only for the swap.
    if (&keys == &m_setAbInstruments) return;
    std::set<uint64_t> copy(keys);
    ExclusiveLock lock(m_abMutex);
    m_setAbInstruments.swap(copy);
}

bool CppCategory::isStockInAbCategory(uint64_t stockKey) const {
    SharedLock lock(m_abMutex);
    return m_setAbInstruments.count(stockKey) != 0;
}

void CppCategory::updateComponentStockInstruments(const std::map<int, std::set<uint64_t>>& instruments) {
    if (&instruments == &m_mapComponentStockInstruments) return;
    std::map<int, std::set<uint64_t>> copy(instruments);
    ExclusiveLock lock(m_componentStockMutex);
    m_mapComponentStockInstruments.swap(copy);
}

bool CppCategory::isStockInComponentStockCategory(int id, uint64_t stockKey) const {
    SharedLock lock(m_componentStockMutex);
    auto category = m_mapComponentStockInstruments.find(id);
    return category != m_mapComponentStockInstruments.end() && category->second.count(stockKey) != 0;
}

bool CppCategory::isPureHGTCategoryId(int id) const {
    std::vector<int> path;
    return isPureConnectCategoryId(id, true, path);
}

bool CppCategory::isPureSGTCategoryId(int id) const {
    std::vector<int> path;
    return isPureConnectCategoryId(id, false, path);
}

bool CppCategory::isPureConnectCategoryId(int id, bool hgt, std::vector<int>& path) const {
    if (isConnectSystemId(id, hgt)) return true;

    if (categoryids::kGroups.contains(id)) {
        // A grouping id met again on its own path is a cycle; a path longer
        // than the limit is not followed. Both answer false.
        if (std::find(path.begin(), path.end(), id) != path.end()) return false;
        if (path.size() >= static_cast<std::size_t>(kMaxPurityDepth)) return false;
        std::vector<int> children;
        {
            ExclusiveLock lock(m_nestMutex);
            auto node = m_mapNestTopology.find(id);
            if (node != m_mapNestTopology.end()) children = node->second;
        }
        path.push_back(id);
        bool pure = true;
        for (int child : children) {
            if (!isPureConnectCategoryId(child, hgt, path)) {
                pure = false;
                break;
            }
        }
        path.pop_back();
        return pure;
    }

    if (categoryids::kPurityConditional.contains(id)) {
        int scope = 0;
        {
            ExclusiveLock lock(m_conditionalMutex);
            auto record = m_mapConditionalCategories.find(id);
            if (record == m_mapConditionalCategories.end() || !record->second) return false;
            scope = record->second->m_nScopeCategoryId;
        }
        return isConnectSystemId(scope, hgt);
    }

    return false;
}

}  // namespace pqservice
