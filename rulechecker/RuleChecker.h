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
// [0, size) raises std::out_of_range with the standard text
// "invalid vector<T> subscript" (the script sees the Lua error
// "std::logic_error: 'invalid vector<T> subscript'"); the index and the size
// go into a DEBUG line. push_back appends a copy; size gives the count.
// The vector of CCodeOrderParam and CAccountInfo are the host's classes
// (registered by the host in its own state); none of them is bound here.
//
// Every name is assigned to the globals inside a protected call (a metatable
// on the globals sees each assignment), classes and functions first, then the
// integers, in the order above. Returns true when all are bound; an error
// raised there (a "strict globals" guard refusing a name, say) is logged at
// ERROR ("registration failed: <Lua's message>") and gives false, with the
// names assigned before it left bound. A null L is logged and gives false.
// Keeps no reference to L; call once per state.
bool init_pqRuleChecker(lua_State* L);

}  // namespace pqservice
