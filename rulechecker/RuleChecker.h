#pragma once
// The plug-in's bindings into the host's rule checker.
struct lua_State;

namespace pqservice {

// Binds into the rule checker's state L (its global table):
//   classes   "CFtProductComplianceMap"  std::map<std::string, CFtProductCompliance>: constructor
//             "CFtMarginRateLimitVec"    std::vector<CFtMarginRateLimit>: constructor, at, push_back
//             "CFtCombProductPair"       constructor; properties m_strCode1, m_strCode2,
//                                        m_eRestriction (read and write)
//             "CFtCombProductPairVec"    std::vector<CFtCombProductPair>: constructor, at, push_back, size
//   functions "getCodeOrderParms", "getOneAccountInfo", "getPastDays" (RuleHelpers.h)
//   integers  ZV_CPositionDetail 545, ZV_CDealDetail 544, ZV_COrderDetail 542,
//             ZV_CAccountDetail 543, CBD_POSITIVE 0, CBD_NEGATIVE 1, LLV_DEBUG 1,
//             LLV_INFO 2, LLV_WARN 3, LLV_ERROR 4, LLV_FATAL 5
// at(i) is zero-based and gives a copy of the element; an index outside
// [0, size) raises std::out_of_range, which the script sees as the Lua error
// "std::logic_error: 'invalid vector<T> subscript: index <i>, size <n>'"
// (T the element class). push_back appends a copy; size gives the count.
// The vector of CCodeOrderParam and CAccountInfo are the host's classes
// (registered by the host in its own state); none of them is bound here.
//
// Returns true. An error of luabind while registering propagates to the
// caller. A null L is logged and gives false. Keeps no reference to L; call
// once per state.
bool init_pqRuleChecker(lua_State* L);

}  // namespace pqservice
