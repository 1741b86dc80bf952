#pragma once
// The rule checker's Lua state as the host makes it, before the plug-in's
// init_pqRuleChecker binds its own classes and functions into it.
//
// Rule-checker classes registered by the host (by these Lua names):
//   "CAccountInfo"        held by boost::shared_ptr: constructor, fields
//                         m_nKeyInt1, m_nKeyInt2, m_strKeyText1, m_nKeyInt3,
//                         m_strKeyText2, m_nKeyMode; getKey()
//   "CCodeOrderParam"     constructor, fields m_pAccountInfo (a CAccountInfo or
//                         nil), m_nParamType, m_strParamText1, m_strParamText2,
//                         m_nParamAmount, m_strMemo; getKey()
//   "CCodeOrderParamVec"  std::vector<CCodeOrderParam>: constructor,
//                         push_back(p) (appends a copy), size(),
//                         at(i) (0-based; gives a copy of the element; an index
//                         outside [0, size) raises std::out_of_range
//                         "invalid vector<T> subscript", which the script
//                         sees as a Lua error)
//   "CFtMarginRateLimit"  constructor, fields m_strExchangeId, m_strProductCode,
//                         m_dMinMarginRate, m_dMaxMarginRate
//   "CFtProductCompliance" constructor, fields m_strExchangeId, m_strProductCode,
//                         m_nMaxOpenVolume, m_nMaxPositionVolume, m_bAllowOpen
struct lua_State;

namespace pqservice {

// A new state: initBaseLua() plus the rule-checker classes above.
// Returns null (logged) when the base state cannot be made or registration
// fails; the caller owns the state (lua_close).
lua_State* newRuleCheckerState();

// Registers the rule-checker classes above into L, a state with luabind open.
// Returns false (logged) when registration fails or L is null. Call once per state.
bool registerRuleCheckerClasses(lua_State* L);

}  // namespace pqservice
