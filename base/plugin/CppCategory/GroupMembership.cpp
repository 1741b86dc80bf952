// Membership of the categories built from other categories: grouping
// categories (a list of members), logic-grouping categories (a logic
// expression over category ids), groups that the host describes itself, and
// plain code lists.
//
// Store locks are held only while a record or a token list is taken, never
// while a member is tested, so tests may recurse into each other.
#include <algorithm>
#include <boost/thread/locks.hpp>
#include <exception>
#include <set>

#include "common/NumberText.h"
#include "host/records/GroupRecords.h"
#include "host/utils/ExpressionHandler.h"
#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kLogicTestOp = "pqservice::CppCategory::isStockInCategory_logicGroup";

// The ids that the base test (baseAnswer) hands to the script category
// service: the script-defined ids that are no grouping, conditional or
// first-range logic ids.
bool isScriptMember(int id) {
    return categoryids::kScriptDefined.contains(id) && !categoryids::kGroups.contains(id) &&
           !categoryids::kConditional.contains(id) && !categoryids::kLogicGroups.contains(id);
}

// The base test of a member or operand, with the instrument's stock key
// computed once for all the script-defined ones it reaches; a script-defined
// one is read first in the pass's batch answers of the instrument, if any.
template <typename RowAnswers, typename BaseAnswer>
MembershipAnswer memberAnswer(const std::string& market, const std::string& code, const std::string& name, int id,
                              bool& keyed, uint64_t& key, const RowAnswers* row, BaseAnswer&& baseAnswer) {
    if (!isScriptMember(id)) return baseAnswer();
    bool answer = false;
    if (row != nullptr && row->batch->find(id, row->position, answer)) return membershipOf(answer);
    if (!keyed) {
        key = utils::stockKey(market, code);
        keyed = true;
    }
    return utils::CSingletonT<LuaCategory>::instance()->luaCategoryAnswer(market, code, name, id, key);
}

}  // namespace

bool CppCategory::isStockInCategory_group(const std::string& market, const std::string& code,
                                          const std::string& name, int id) const {
    return groupAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::groupAnswer(const std::string& market, const std::string& code, const std::string& name,
                                          int id, const RowAnswers* row) const {
    boost::shared_ptr<CSysCategoryGroup> group;
    {
        ExclusiveLock lock(m_groupingMutex);
        auto it = m_mapGroupingCategories.find(id);
        if (it != m_mapGroupingCategories.end()) group = it->second;
    }
    if (!group) return MembershipAnswer::No;
    // A member that holds the instrument settles it; otherwise a member that
    // could not be read leaves the answer unknown.
    bool unknown = false;
    bool keyed = false;
    uint64_t key = 0;
    for (int member : group->m_vecSubCategoryIds) {
        const MembershipAnswer answer = memberAnswer(market, code, name, member, keyed, key, row,
                                                     [&] { return baseAnswer(market, code, name, member); });
        if (answer == MembershipAnswer::Yes) return answer;
        if (answer == MembershipAnswer::Unknown) unknown = true;
    }
    return unknown ? MembershipAnswer::Unknown : MembershipAnswer::No;
}

bool CppCategory::isStockInCategory_logicGroup(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    return logicGroupRowAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::logicGroupRowAnswer(const std::string& market, const std::string& code,
                                                  const std::string& name, int id, const RowAnswers* row) const {
    // The dispatch calls logicGroupAnswer itself and logs what it throws;
    // here (the table writer) a failed test is logged and has no answer.
    try {
        LogicWalk walk;
        walk.row = row;
        return logicGroupAnswer(market, code, name, id, walk);
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE(kLogicTestOp);
        PQ_LOG(utils::LOG_ERROR, kLogicTestOp, "membership test of category %1% for %2%.%3% failed, %4%", id, market,
               code, e.what());
    } catch (...) {
        PQ_LOG_CAUSE(kLogicTestOp);
        PQ_LOG(utils::LOG_ERROR, kLogicTestOp, "membership test of category %1% for %2%.%3% failed, unknown error", id,
               market, code);
    }
    return MembershipAnswer::Unknown;
}

MembershipAnswer CppCategory::logicGroupAnswer(const std::string& market, const std::string& code,
                                               const std::string& name, int id, LogicWalk& walk) const {
    // A group met again on its own path, or a path deeper than the limit,
    // has no answer: the whole walk answers false, whatever operator stands
    // over the group (a "!" over it included).
    if (std::find(walk.path.begin(), walk.path.end(), id) != walk.path.end() ||
        walk.path.size() >= static_cast<std::size_t>(kMaxLogicGroupDepth)) {
        walk.cycle = true;
        return MembershipAnswer::No;
    }

    utils::ExpressionHandler::ParsedPtr parsed;
    {
        ExclusiveLock lock(m_logicGroupingMutex);
        auto it = m_mapLogicGroupingTokens.find(id);
        if (it != m_mapLogicGroupingTokens.end()) parsed = it->second;
    }
    walk.path.push_back(id);
    // Once an operand could not be read, or a cycle was met, the walk's
    // answer is settled: later operands are not asked.
    auto ask = [&](const std::string& text) {
        if (walk.unknown || walk.cycle) return false;
        const MembershipAnswer answer = operandAnswer(text, market, code, name, walk);
        if (answer == MembershipAnswer::Unknown) walk.unknown = true;
        return answer == MembershipAnswer::Yes;
    };
    // An exception of an operand's test passes to the caller (the dispatch
    // logs it and memoises nothing).
    bool value = false;
    if (parsed && m_bPerInstrumentWriters) {
        // The reference path: the token list copied and read per test.
        utils::ExpressionHandler::Tokens tokens = parsed->tokens();
        const std::string m(market), c(code), n(name);
        utils::ExpressionHandler::OperandFunction operand = [this, m, c, n, &walk](const std::string& text) {
            if (walk.unknown || walk.cycle) return false;
            const MembershipAnswer answer = operandAnswer(text, m, c, n, walk);
            if (answer == MembershipAnswer::Unknown) walk.unknown = true;
            return answer == MembershipAnswer::Yes;
        };
        value = utils::ExpressionHandler::handle(tokens, operand);
    } else if (parsed) {
        const utils::ExpressionHandler::Parsed& form = *parsed;
        value = form.evaluate([&](std::size_t i) { return ask(form.operand(i)); });
    }
    walk.path.pop_back();
    // The value of an expression read past an operand that could not be
    // read may hang on it (a "!" over it): the group is unknown.
    if (walk.unknown) return MembershipAnswer::Unknown;
    if (walk.cycle) return MembershipAnswer::No;
    return membershipOf(value);
}

void CppCategory::scriptOperandsOfLogicGroup(int id, std::vector<int>& ids, std::set<int>& visited) const {
    if (!visited.insert(id).second) return;
    utils::ExpressionHandler::ParsedPtr parsed;
    {
        ExclusiveLock lock(m_logicGroupingMutex);
        auto it = m_mapLogicGroupingTokens.find(id);
        if (it != m_mapLogicGroupingTokens.end()) parsed = it->second;
    }
    if (!parsed) return;
    for (std::size_t i = 0; i < parsed->operandCount(); ++i) {
        const int operand = leadingInt(parsed->operand(i));
        // operandAnswer's dispatch: conditional ids, logic groups, the base test.
        if (categoryids::kConditional.contains(operand)) continue;
        if (categoryids::isLogicGroup(operand)) {
            scriptOperandsOfLogicGroup(operand, ids, visited);
        } else if (isScriptMember(operand) && std::find(ids.begin(), ids.end(), operand) == ids.end()) {
            ids.push_back(operand);
        }
    }
}

std::vector<int> CppCategory::scriptMembersOfGroup(int id) const {
    std::vector<int> ids;
    boost::shared_ptr<CSysCategoryGroup> group;
    {
        ExclusiveLock lock(m_groupingMutex);
        auto it = m_mapGroupingCategories.find(id);
        if (it != m_mapGroupingCategories.end()) group = it->second;
    }
    if (!group) return ids;
    // groupAnswer's script-defined members.
    for (int member : group->m_vecSubCategoryIds) {
        if (isScriptMember(member) && std::find(ids.begin(), ids.end(), member) == ids.end()) ids.push_back(member);
    }
    return ids;
}

bool CppCategory::prefetchScriptAnswers(const std::vector<int>& ids,
                                        const std::vector<const CInstrumentDetail*>& instruments,
                                        BatchAnswers& answers) const {
    answers.clear();
    if (m_bPerInstrumentWriters || instruments.empty() || ids.empty()) return true;
    return utils::CSingletonT<LuaCategory>::instance()->askLuaCategoryBatch(ids, instruments, &answers);
}

bool CppCategory::handleCallBack_logicGroupCategory(const std::string& operand, const std::string& market,
                                                    const std::string& code, const std::string& name) const {
    LogicWalk walk;
    const MembershipAnswer answer = operandAnswer(operand, market, code, name, walk);
    return !walk.cycle && answer == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::operandAnswer(const std::string& operand, const std::string& market,
                                            const std::string& code, const std::string& name, LogicWalk& walk) const {
    const int id = leadingInt(operand);
    if (categoryids::kConditional.contains(id)) return conditionalAnswer(market, code, name, id);
    if (categoryids::isLogicGroup(id)) return logicGroupAnswer(market, code, name, id, walk);
    return memberAnswer(market, code, name, id, walk.keyed, walk.key, walk.row,
                        [&] { return baseAnswer(market, code, name, id); });
}

bool CppCategory::isStockInGroupCategory(const std::string& market, const std::string& code, const std::string& name,
                                         const std::vector<boost::shared_ptr<CGroupCategorySubInfo>>& subGroups,
                                         std::map<int, std::vector<std::string>> customItems) {
    if (subGroups.empty()) return false;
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
            if (categoryids::kGroupDescriptionCustom.contains(id)) {
                auto it = customItems.find(id);
                in = isStockInCustomCategory(market, code, it == customItems.end() ? kNoCodes : it->second);
            } else {
                in = isStockInCategoryForTS(market, code, name, id);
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
