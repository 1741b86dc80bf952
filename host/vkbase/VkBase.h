#pragma once
// Base library services: the Lua state factory and the membership rules of
// the system categories.
#include <string>

#include "../records/Records.h"

struct lua_State;

namespace pqservice {

// A new state with the standard libraries and luabind open, registering
// (by these Lua names):
//   "CCategoryInfo"   held by boost::shared_ptr, fields m_nCategoryId, m_strName,
//                     m_strDescription, m_eSysType, m_eTradeType, m_nInstitution
//   "StringVector"    std::vector<std::string>: constructor, push_back, size, at(i) (0-based)
//   "BsonVector"      std::vector<bson::BSONObj>: constructor, push_back, size
//   "BSONObj"         bson::BSONObj: jsonString()
//   bsonFromJson(text) -> BSONObj (raises a Lua error on malformed text)
// Returns null when the state cannot be made.
lua_State* initBaseLua();

// The membership rule of system category `id` (the system category table).
bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name);
bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name,
                  const CInstrumentDetailPtr& instrument);
// True for an option instrument of a futures-option market.
bool isFutureOptionCode(const CInstrumentDetailPtr& instrument);
// A connect-market virtual code (not a real security).
bool isGgtVirtualCode(const std::string& code);
// Three-way order of two bond ratings (-1, 0, 1; AAA highest).
int compareBondRating(const std::string& a, const std::string& b);

}  // namespace pqservice
