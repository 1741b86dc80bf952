#pragma once
// Reading the example host's instrument file and market file (formats in
// service/README.md): tab-separated text, '#' lines are comments, the first
// other line names the columns.
#include <boost/unordered_map.hpp>
#include <string>
#include <vector>

#include "../../host/records/Records.h"

namespace pqexample {

struct Universe {
    // In file order; (ExchangeID, InstrumentID) is unique.
    std::vector<pqservice::CInstrumentDetailPtr> instruments;
    // Bond issue records of the rows that name an issuer, keyed by
    // utils::zvStockKey(market, code).
    boost::unordered_map<std::string, pqservice::CBondIssueInfoPtr> bondIssues;
};

// Reads an instrument file. Columns: ExchangeID, InstrumentID and
// InstrumentName are required; the others are optional and an empty cell
// keeps the record's default. Returns false with "<path>:<line>: <reason>"
// in `error` on the first fault (unreadable file, unknown or repeated column,
// missing required column, wrong number of cells, a number that does not
// parse, an empty market or code, a repeated instrument); `out` is then
// unspecified.
bool loadInstrumentFile(const std::string& path, Universe& out, std::string& error);

// Reads a market file: columns Market and Name, optionally TradingDay
// (yyyymmdd). Faults as above; a repeated market is a fault.
bool loadMarketFile(const std::string& path, std::vector<pqservice::CMarketInfoPtr>& out, std::string& error);

}  // namespace pqexample
