#pragma once
// Base library services: the Lua state factory and the membership rules of
// the system categories.
#include <string>

#include "host/records/Records.h"

struct lua_State;

namespace pqservice {

// A new state with the standard libraries and luabind open, registering
// (by these Lua names):
//   "CCategoryInfo"   held by boost::shared_ptr, fields m_nCategoryId, m_strName,
//                     m_strDescription, m_eSysType, m_eTradeType, m_nInstitution
//                     and m_strExtra
//   "StringVector"    std::vector<std::string>: constructor, push_back, size, at(i) (0-based)
//   "BsonVector"      std::vector<bson::BSONObj>: constructor, push_back, size, at(i)
//   "BSONObj"         bson::BSONObj: constructor (empty object), jsonString()
//   bsonFromJson(text) -> BSONObj (raises a Lua error on malformed text)
// at() out of range raises a Lua error. Both vectors come back to C++ by value
// through luabind::call_function<std::vector<...>>; a Lua table in their place
// is a cast failure. A null boost::shared_ptr<CCategoryInfo> reaches Lua as nil.
// Returns null when the state cannot be made; the caller owns the state.
lua_State* initBaseLua();

// The membership rule of system category `id` (the system category table,
// SysCategoryTable.h); false for an id the table does not hold. A rule that
// reads the instrument record gets it from the data centre by (market, code).
// `name` is in the host's code page (GBK), as the host holds names.
bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name);
// The same with the caller's record (null: as the overload above).
bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name,
                  const CInstrumentDetailPtr& instrument);
// True for an option instrument of a futures-option market: ExchangeID passes
// utils::isFutureOptionMarket and InstrumentID utils::isFutureOptionInstrument.
// False for null.
bool isFutureOptionCode(const CInstrumentDetailPtr& instrument);
// A connect-market virtual code (not a real security): five or six digits
// beginning with "99" or "88" (the connect markets' placeholder codes of
// rights, odd lots and settlement items); real Hong Kong codes are five
// digits below 80000.
bool isGgtVirtualCode(const std::string& code);
// Three-way order of two bond ratings (-1, 0, 1): AAA+ > AAA > AAA- > AA+ >
// AA > AA- > A+ > A > A- > BBB+ ... > D > A-1 > A-2 > A-3 > any text not
// listed; blanks around the text and letter case are ignored; two unlisted
// texts are equal.
int compareBondRating(const std::string& a, const std::string& b);

}  // namespace pqservice
