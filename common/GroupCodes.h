#pragma once
// The group code of an instrument in the lists the writers send to the
// scripts, and the connect copy of an instrument that both Hong Kong connect
// markets trade.
//
// One table (GroupCodes.cpp) holds the group-code rule of every writer: each
// row is a test with one column per writer, and a writer's code is that of the
// first row whose test holds and whose column has a code. The writers differ
// where their lists are read differently:
//   - the system code-group list tests abroad futures for "9", gives the bank
//     market the stock group "0" and has a group "24" for "SOTC";
//   - the conditional rows test foreign markets for "9" and give the bank
//     market its own "16";
//   - the logic-grouping rows count abroad futures as futures ("1"), test the
//     stock and connect markets before NEEQ and stock options, and give
//     repurchase codes the row type "17" (the code-group list adds a separate
//     "17" element instead, see common/SysCodeGroup.h);
//   - the grouping rows know only futures markets ("1", option codes too)
//     and stock markets ("0").
//
// Plain functions: no state, no lock, no log line. A writer that codes many
// instruments of few markets keeps one GroupCodeMarket per market, so that
// each market test of the table is answered once per market.
#include <cstdint>
#include <string>

#include "host/records/Records.h"
#include "host/utils/Markets.h"

namespace pqservice {

// The instrument type of a connect-market instrument that both connect
// markets trade; it is listed once more under the other connect market.
const int kBothConnectMarketsType = 5;

// The other connect market of an instrument of type 5 on "HGT" ("SGT") or on
// "SGT" ("HGT"), the markets compared length first; null for any other
// instrument.
const char* connectCopyMarket(const CInstrumentDetail& instrument);

// The writer whose column of the group-code table is read.
enum class GroupCodeWriter { SysCodeGroupList, ConditionalRows, LogicGroupingRows, GroupingRows };

// The group code of `instrument` for `writer`, or null when no row gives one.
// `passMarket` is the market of the current pass (the instrument's own
// ExchangeID for a writer without connect passes); `marketIsPass` is set true
// when the code's row puts the pass market in the market field ("7" and
// "10"), else false.
const char* groupCodeOf(GroupCodeWriter writer, const CInstrumentDetailPtr& instrument,
                        const std::string& passMarket, bool& marketIsPass);

// The market tests that the group-code rows read (utils' market predicates),
// each answered on first use and then kept. Made from a market text; it keeps
// no reference to it. Not for sharing between threads: a read may fill in an
// answer.
class GroupCodeMarket {
public:
    explicit GroupCodeMarket(const std::string& market) : m_market(market) {}
    // Whether market test `test` of GroupCodes.cpp holds for the market.
    bool is(int test) const;

private:
    std::string m_market;
    mutable uint32_t m_known = 0;
    mutable uint32_t m_holds = 0;
};

// groupCodeOf above with the market tests of the instrument's ExchangeID read
// from `own` and those of the pass market from `pass` (both made from those
// texts; the same object when the pass is the instrument's own market).
const char* groupCodeOf(GroupCodeWriter writer, const CInstrumentDetailPtr& instrument, const GroupCodeMarket& own,
                        const GroupCodeMarket& pass, bool& marketIsPass);

// The repurchase codes: quotation or pledge repurchase of Shanghai or
// Shenzhen (utils::isShanghaiQuotationRepurchase and the three others).
bool isRepurchaseCode(const std::string& market, const std::string& code);

// The same test on the code's kind, utils::codeKindOf(market, code), for a
// caller that reads the kind once for several tests.
bool isRepurchaseKind(utils::ECodeKind kind);

// The codes the system code-group list gives a further "17" element, on the
// code's kind: the repurchase codes and the FICC bonds of
// utils::isFiccBondStock(market, code, 0).
bool isRepurchaseOrFiccKind(utils::ECodeKind kind);

}  // namespace pqservice
