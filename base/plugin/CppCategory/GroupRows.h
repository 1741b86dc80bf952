#pragma once
// The rows of the grouping and logic-grouping member tables.
//
// A row is a JSON array of strings: ["v1", "v2", ...], values separated by
// ", ", no blank inside the brackets; every value is UTF-8 and JSON-escaped
// (utils::jsonEscape), so a value without quotes, backslashes or control
// characters appears byte for byte. The rows of one category are joined by
// ", " (appendListItem, common/JsonList.h) and the list is enclosed in "["
// and "]" ("[]" for none).
//
// Plain functions: no state, no lock of their own (the data centre takes
// its own), no log line.
#include <string>
#include <vector>

#include "common/JsonList.h"
#include "host/records/Records.h"
#include "host/vkbase/TraderCenter.h"

namespace pqservice {
namespace grouprows {

// ["v1", "v2", ...] of the values, each JSON-escaped.
std::string rowText(const std::vector<std::string>& values);

// The display name of the data centre's market record in UTF-8 (the record
// holds it in the host's code page), or "" when it has none.
std::string marketName(const CDataCenter& dataCenter, const std::string& market);

// The seven-value instrument row: type, InstrumentID, ExchangeID,
// InstrumentName, ExpireDate, MainContract (decimal), the market name of
// ExchangeID. The instrument's texts are the host's (GBK): each is converted
// to UTF-8 before it is escaped.
std::string instrumentRow(const char* type, const CInstrumentDetail& instrument, const CDataCenter& dataCenter);

// The row type of a grouping member, the grouping column of the group-code
// table (common/GroupCodes.h): "1" futures market, "0" stock market, null for
// any other market.
const char* groupingRowType(const CInstrumentDetailPtr& instrument);

// The row type of a logic-grouping member, the logic-grouping column of the
// group-code table (common/GroupCodes.h), the first line that matches:
// futures (not an option code) "1", abroad futures "1", stock "0", HGT (not
// a virtual code) "7", SGT (not a virtual code) "10", NEEQ "4", stock option
// "3", foreign "9", foreign interbank "12", gold "8", futures option code
// "13", bank "16", repurchase (quotation or pledge, Shanghai or Shenzhen)
// "17"; null when no line matches.
const char* logicGroupingRowType(const CInstrumentDetailPtr& instrument);

}  // namespace grouprows
}  // namespace pqservice
