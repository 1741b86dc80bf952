// Membership of the categories built from other categories: grouping
// categories (a list of members), logic-grouping categories (a logic
// expression over category ids), groups that the host describes itself, and
// plain code lists.
//
// Store locks are held only while a record or a token list is taken, never
// while a member is tested, so tests may recurse into each other.
#include <algorithm>
#include <boost/thread/locks.hpp>
#include <cstdlib>

#include "../../../host/records/GroupRecords.h"
#include "../../../host/utils/ExpressionHandler.h"
#include "../../../host/utils/Markets.h"
#include "../../../host/vkbase/TraderCenter.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

inline bool inRange(int id, int first, int last) { return id >= first && id <= last; }

// The logic groups under evaluation on this thread, outermost first: a group
// met again on its own path, or a path deeper than the limit, answers false
// instead of recursing without end.
thread_local std::vector<int> t_logicGroupPath;

class LogicGroupPathEntry {
public:
    explicit LogicGroupPathEntry(int id) { t_logicGroupPath.push_back(id); }
    ~LogicGroupPathEntry() { t_logicGroupPath.pop_back(); }
    LogicGroupPathEntry(const LogicGroupPathEntry&) = delete;
    LogicGroupPathEntry& operator=(const LogicGroupPathEntry&) = delete;
};

}  // namespace

bool CppCategory::isStockInCategory_group(const std::string& market, const std::string& code,
                                          const std::string& name, int id) const {
    boost::shared_ptr<CSysCategoryGroup> group;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_groupingMutex);
        auto it = m_mapGroupingCategories.find(id);
        if (it != m_mapGroupingCategories.end()) group = it->second;
    }
    if (!group) return false;
    for (int member : group->m_vecSubCategoryIds) {
        if (isStockInCategory_base(market, code, name, member)) return true;
    }
    return false;
}

bool CppCategory::isStockInCategory_logicGroup(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    if (std::find(t_logicGroupPath.begin(), t_logicGroupPath.end(), id) != t_logicGroupPath.end()) return false;
    if (t_logicGroupPath.size() >= static_cast<std::size_t>(kMaxLogicGroupDepth)) return false;

    utils::ExpressionHandler::Tokens tokens;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_logicGroupingMutex);
        auto it = m_mapLogicGroupingTokens.find(id);
        if (it != m_mapLogicGroupingTokens.end()) tokens = it->second;
    }
    try {
        LogicGroupPathEntry entry(id);
        const std::string m(market), c(code), n(name);
        utils::ExpressionHandler::OperandFunction operand = [this, m, c, n](const std::string& text) {
            return handleCallBack_logicGroupCategory(text, m, c, n);
        };
        return utils::ExpressionHandler::handle(tokens, operand);
    } catch (...) {
        return false;
    }
}

bool CppCategory::handleCallBack_logicGroupCategory(const std::string& operand, const std::string& market,
                                                    const std::string& code, const std::string& name) const {
    const int id = std::atoi(operand.c_str());
    if (inRange(id, 50001, 59998)) return isStockInConditionalCategory(market, code, name, id);
    if (inRange(id, 70001, 80000) || inRange(id, 131000, 131999)) {
        return isStockInCategory_logicGroup(market, code, name, id);
    }
    return isStockInCategory_base(market, code, name, id);
}

bool CppCategory::isStockInGroupCategory(const std::string& market, const std::string& code, const std::string& name,
                                         const std::vector<boost::shared_ptr<CGroupCategorySubInfo>>& subGroups,
                                         std::map<int, std::vector<std::string>> customItems) {
    if (subGroups.empty()) return false;
    CppCategory* catalogue = utils::CSingletonT<CppCategory>::instance();
    static const std::vector<std::string> kNoCodes;
    for (const boost::shared_ptr<CGroupCategorySubInfo>& sub : subGroups) {
        if (!sub) continue;
        const std::vector<int>& ids = sub->m_vecCategoryIds;
        const std::vector<int>& flags = sub->m_vecFlags;
        if (ids.empty() || ids.size() != flags.size()) continue;
        bool accepted = true;
        for (std::size_t j = 0; j < ids.size() && accepted; ++j) {
            const int id = ids[j];
            bool in;
            if (inRange(id, 10001, 20001)) {
                auto it = customItems.find(id);
                in = catalogue->isStockInCustomCategory(market, code, it == customItems.end() ? kNoCodes : it->second);
            } else {
                in = catalogue->isStockInCategoryForTS(market, code, name, id);
            }
            accepted = (flags[j] == 1) ? !in : in;
        }
        if (accepted) return true;
    }
    return false;
}

bool CppCategory::isStockInCustomCategory(const std::string& market, const std::string& code,
                                          const std::vector<std::string>& codes) {
    const std::string key = market + ":" + code;
    if (std::find(codes.begin(), codes.end(), key) != codes.end()) return true;
    if (!utils::isBJMarket(market) && !utils::isNew3BoardMarket(market)) return false;
    boost::shared_ptr<CInstrumentDetail> instrument = TraderCenter::instance()->getDataCenter()->getInstrument(market, code);
    if (!instrument || instrument->SecondCode.empty()) return false;
    const std::string key2 = market + ":" + instrument->SecondCode;
    return std::find(codes.begin(), codes.end(), key2) != codes.end();
}

}  // namespace pqservice
