#pragma once
// The helper functions that rules call through the rule checker's state.
// They take no lock and touch no object of the plug-in; a failure throws a
// standard exception, which luabind hands to the calling script as a Lua
// error with the text "<exception kind>: '<what>'" (std::invalid_argument
// and std::out_of_range show as "std::logic_error", std::runtime_error as
// "std::runtime_error").
#include <cstdint>
#include <string>
#include <vector>

#include "host/records/RuleRecords.h"

namespace pqservice {

// The account key text: KeyInt1, KeyInt2, KeyText1, KeyInt3, KeyText2, each
// followed by KEY_SPLITTER (so the text ends with it). Integers in decimal.
std::string accountKeyText(const CAccountInfo& account);

// The parameters of `account`, in the order of `params` (which is not changed).
//  * account's m_nKeyMode not zero: a copy of every parameter whose account's
//    getKey() equals account.getKey().
//  * m_nKeyMode zero (merging): the parameters whose account key text equals
//    account.getKey(), merged in order: a parameter with the same
//    m_strParamText1, m_strParamText2 and m_nParamType as an earlier entry adds
//    its m_nParamAmount into that (first) entry, which keeps its other fields;
//    any other is appended as a copy.
// Throws std::invalid_argument when account is null or a parameter has no
// account ("getCodeOrderParms: the account is nil", "getCodeOrderParms: the
// parameter at index <i> has no account", i zero-based), and
// std::overflow_error when a merged amount leaves the 64-bit range.
std::vector<CCodeOrderParam> getCodeOrderParms(const std::vector<CCodeOrderParam>& params,
                                               const CAccountInfoPtr& account);

// The account of the first parameter (the same object), or null when params is
// empty (or the first parameter has no account).
CAccountInfoPtr getOneAccountInfo(const std::vector<CCodeOrderParam>& params);

// Whole days from midnight (local time) of `date` to the current time of the
// host's market-data primitive, truncated toward zero; a date in the future
// gives 0. Every "-" is removed from the text first; the rest must be decimal
// digits forming a yyyymmdd number that fits an int. Arithmetic is 64-bit.
// Throws std::invalid_argument ("getPastDays: the date text \"<date>\" is not
// a number") for another text and std::runtime_error ("getPastDays: the
// market-data primitive is not available") when the host has no primitive.
int64_t getPastDays(const std::string& date);

}  // namespace pqservice
