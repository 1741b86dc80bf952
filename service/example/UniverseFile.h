#pragma once
// Reading the example host's instrument file and market file (formats in
// service/README.md): tab-separated text, '#' lines are comments, the first
// other line names the columns. The files are UTF-8; the names read from them
// (instrument, product, issuer and market names) are held as the host holds
// them, in its code page (GBK), converted once here.
#include <boost/unordered_map.hpp>
#include <map>
#include <string>
#include <vector>

#include "host/records/Records.h"

namespace pqexample {

// The rating texts of one bond (an empty text: no rating of that kind).
struct BondRating {
    std::string code;
    std::string facility;
    std::string issuer;
    std::string guarantor;
};

struct Universe {
    // In file order; (ExchangeID, InstrumentID) is unique.
    std::vector<pqservice::CInstrumentDetailPtr> instruments;
    // Bond issue records of the rows that name an issuer, keyed by
    // utils::zvStockKey(market, code).
    boost::unordered_map<std::string, pqservice::CBondIssueInfoPtr> bondIssues;
    // The ratings of the rows that give one, in file order; a code is rated
    // once (the data centre keeps ratings by code alone).
    std::vector<BondRating> bondRatings;
    // Industry category id (100001 to 100999) -> the instruments listed in
    // it, in file order.
    std::map<int, std::vector<pqservice::CInstrumentDetailPtr>> industryMembers;
};

// Reads an instrument file. Columns: ExchangeID, InstrumentID and
// InstrumentName are required; the others are optional and an empty cell
// keeps the record's default. Returns false with "<path>:<line>: <reason>"
// in `error` on the first fault (unreadable file, unknown or repeated column,
// missing required column, wrong number of cells, a number that does not
// parse, a name that is not UTF-8 or that GBK cannot hold, an industry
// category id outside 100001 to 100999, an empty market
// or code, a repeated instrument, a code rated twice); `out` is then
// unspecified.
bool loadInstrumentFile(const std::string& path, Universe& out, std::string& error);

// Reads a market file: columns Market and Name, optionally TradingDay
// (yyyymmdd); the names are held in GBK. Faults as above; a repeated market
// is a fault.
bool loadMarketFile(const std::string& path, std::vector<pqservice::CMarketInfoPtr>& out, std::string& error);

}  // namespace pqexample
