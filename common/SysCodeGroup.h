#pragma once
// The system code-group list and the small market helpers around it.
//
// The system code-group list is one JSON text: an array of elements, each an
// array of seven strings
//   [group code, code, market, name, date text, number, market name]
// written as "[" elements joined by ", " "]", each element as
//   ["f1", "f2", "f3", "f4", "f5", "f6", "f7"]
// Field texts are the host's (GBK): each is converted to UTF-8 and then
// JSON-escaped (utils::jsonTextOfGbk); the fixed market names are UTF-8. An
// ASCII text without quotes, backslashes or control characters appears byte
// for byte.
//
// Everything is read from the host's trader centre at the moment of the call;
// nothing is cached between calls, no function here locks anything of its
// own, logs or throws on its own account.
#include <map>
#include <string>
#include <utility>

#include "GroupCodes.h"

namespace pqservice {

class CDataCenter;

// The whole list "[...]" ("[]" when the host knows nothing): one or more
// elements per instrument of the data centre (in key order; group by market
// rules, plus a "17" element for repurchase and FICC bond codes; type-5
// instruments of a connect market get a pass for each connect market), then
// the OTC elements, then the IPO issuance elements. Null records are skipped.
// Group codes: the code-group list's column of common/GroupCodes.h.
std::string genSysCodeGroupJson();

// Appends a "20" element for every OTC instrument (kind -1) whose market is
// an OTC market, each preceded by ", " when `text` is not empty.
void otcSysCodeGroupJson(std::string& text);

// Appends a "0" element for every IPO issuance record of Shanghai (market
// type 0) or Shenzhen (1); other market types give nothing.
void offIPOIssuanceInfoSysCodeGroupJson(std::string& text);

// Display name of an OTC sub-market code: "07", "08", "09", "11" have names
// of their own; any other text gives the generic OTC market name.
std::string getOtcMarketName(const std::string& market);

// True when the host's data centre knows (market, code). One lookup.
bool isStockInInstrumentMap(std::string market, std::string code);

// Three-way comparison, length first: -1 when a is shorter, 1 when longer;
// for equal lengths the sign of a bytewise comparison. 0 means equal.
int compareLengthFirst(const std::string& a, const std::string& b);

// A market name with its code page named where it is made: a name the host
// holds (GBK) is converted to UTF-8 once, a fixed name of this library
// (kOtcMarketName, kShanghaiName, ...) is UTF-8 already. Neither a
// std::string nor a C text converts to it, so the code page cannot follow
// the C++ type by accident.
class MarketName {
public:
    static MarketName ofHost(const std::string& gbk);
    static MarketName utf8(std::string text) { return MarketName(std::move(text)); }
    const std::string& utf8Text() const { return m_utf8; }
    // The UTF-8 text JSON-escaped between double quotes (appendJsonQuoted),
    // made once with the name.
    const std::string& quotedText() const { return m_quoted; }

private:
    explicit MarketName(std::string utf8);
    std::string m_utf8;
    std::string m_quoted;
};

// What the code-group elements of one writer run read of each market: its
// group-code tests (GroupCodes.h) and the name of the data centre's market
// record, converted once. Made on first use, one data-centre look-up per
// market; the market met last is tried first (the instruments come market by
// market). Kept for one run only; not for sharing between threads.
class CodeGroupMarkets {
public:
    struct Market {
        GroupCodeMarket tests;
        MarketName name;
    };
    explicit CodeGroupMarkets(const CDataCenter& dataCenter) : m_dataCenter(dataCenter) {}
    const Market& of(const std::string& market);

private:
    const CDataCenter& m_dataCenter;
    std::map<std::string, Market> m_markets;
    const std::string* m_lastMarket = nullptr;
    const Market* m_last = nullptr;
};

// Appends one code-group element ["group", "code", "market", "name", "date",
// "number", "marketName"] to `out`. The texts are the host's (GBK), each
// converted to UTF-8 and then JSON-escaped; the market name is escaped as its
// UTF-8 text. The table writers build their rows with it too; lists join
// elements with appendListItem (common/JsonList.h).
void appendCodeGroupElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                            const std::string& name, const std::string& date, const std::string& number,
                            const MarketName& marketName);

}  // namespace pqservice
