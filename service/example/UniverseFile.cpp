#include "UniverseFile.h"

#include <boost/make_shared.hpp>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "base/plugin/CategoryRanges.h"
#include "host/utils/Hash.h"
#include "host/utils/Text.h"

namespace pqexample {

namespace {

using pqservice::CBondIssueInfo;
using pqservice::CInstrumentDetail;

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseInt64(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// The cells of one tab-separated line (a trailing carriage return dropped),
// into `cells`, whose strings are reused from line to line.
void splitCells(const std::string& line, std::vector<std::string>& cells) {
    size_t size = line.size();
    if (size > 0 && line[size - 1] == '\r') --size;
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const char* begin = line.data() + start;
        const void* tab = std::memchr(begin, '\t', size - start);
        size_t end = tab == nullptr ? size : static_cast<size_t>(static_cast<const char*>(tab) - line.data());
        if (count == cells.size()) cells.emplace_back();
        cells[count++].assign(begin, end - start);
        if (tab == nullptr) break;
        start = end + 1;
    }
    cells.resize(count);
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    splitCells(line, cells);
    return cells;
}

bool isSkipped(const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// A copy of the text that holds no more room than it needs: the records the
// reader fills stay with the host for its whole run.
std::string exactCopy(const std::string& text) { return std::string(text.data(), text.size()); }

// The text of the host's code page (GBK) of a UTF-8 cell; false when the cell
// does not convert (not UTF-8, or a character GBK cannot hold): a text of
// non-ASCII bytes that the safe conversion leaves as it was did not convert.
bool hostTextOf(const std::string& cell, std::string& out) {
    if (isAscii(cell)) {  // the same text in GBK
        out = exactCopy(cell);
        return true;
    }
    std::string text = cell;
    utils::safeUtf82Gbk(text);
    if (text == cell) return false;
    out = exactCopy(text);
    return true;
}

// One row being read: the instrument (the record the universe will hold),
// its bond issue fields, its ratings and its industry category (0: none).
struct Row {
    boost::shared_ptr<CInstrumentDetail> record = boost::make_shared<CInstrumentDetail>();
    CInstrumentDetail& instrument = *record;
    CBondIssueInfo issue;
    BondRating rating;
    int industry = 0;
};

// Setter of one column: false when the cell does not fit the field.
typedef std::function<bool(Row&, const std::string&)> Setter;

Setter text(std::string CInstrumentDetail::*field) {
    return [field](Row& row, const std::string& cell) {
        row.instrument.*field = exactCopy(cell);
        return true;
    };
}
Setter integer(int CInstrumentDetail::*field) {
    return [field](Row& row, const std::string& cell) { return parseInt(cell, row.instrument.*field); };
}
Setter real(double CInstrumentDetail::*field) {
    return [field](Row& row, const std::string& cell) { return utils::parseDouble(cell, row.instrument.*field); };
}
// A name column: the host holds names in its code page (GBK), so the cell
// (UTF-8, as the file is) is converted once here; a cell that is not UTF-8 or
// that GBK cannot hold does not fit.
Setter name(std::string CInstrumentDetail::*field) {
    return [field](Row& row, const std::string& cell) { return hostTextOf(cell, row.instrument.*field); };
}
Setter issueName(std::string CBondIssueInfo::*field) {
    return [field](Row& row, const std::string& cell) { return hostTextOf(cell, row.issue.*field); };
}
Setter issueText(std::string CBondIssueInfo::*field) {
    return [field](Row& row, const std::string& cell) {
        row.issue.*field = cell;
        return true;
    };
}
Setter ratingText(std::string BondRating::*field) {
    return [field](Row& row, const std::string& cell) {
        row.rating.*field = cell;
        return true;
    };
}

const std::map<std::string, Setter>& instrumentColumns() {
    static const std::map<std::string, Setter> columns = {
        {"ExchangeID", text(&CInstrumentDetail::ExchangeID)},
        {"InstrumentID", text(&CInstrumentDetail::InstrumentID)},
        {"InstrumentName", name(&CInstrumentDetail::InstrumentName)},
        {"ProductID", integer(&CInstrumentDetail::ProductID)},
        {"ProductCode", text(&CInstrumentDetail::ProductCode)},
        {"ProductName", name(&CInstrumentDetail::ProductName)},
        {"InstrumentType", integer(&CInstrumentDetail::InstrumentType)},
        {"SecondCode", text(&CInstrumentDetail::SecondCode)},
        {"AbroadExchangeID", text(&CInstrumentDetail::AbroadExchangeID)},
        {"VolumeMultiple", integer(&CInstrumentDetail::VolumeMultiple)},
        {"PriceTick", real(&CInstrumentDetail::PriceTick)},
        {"PreClose", real(&CInstrumentDetail::PreClose)},
        {"UpStopPrice", real(&CInstrumentDetail::UpStopPrice)},
        {"DownStopPrice", real(&CInstrumentDetail::DownStopPrice)},
        {"IsRecent", integer(&CInstrumentDetail::IsRecent)},
        {"FloatVolumn", real(&CInstrumentDetail::FloatVolumn)},
        {"TotalVolumn", real(&CInstrumentDetail::TotalVolumn)},
        {"ExpireDate", text(&CInstrumentDetail::ExpireDate)},
        {"DayCountFromIPO", integer(&CInstrumentDetail::DayCountFromIPO)},
        {"OpenDate", text(&CInstrumentDetail::OpenDate)},
        {"SuspendedType", integer(&CInstrumentDetail::SuspendedType)},
        {"MainContract", integer(&CInstrumentDetail::MainContract)},
        {"PositionMainContract", integer(&CInstrumentDetail::PositionMainContract)},
        {"IBankExtraValue",
         [](Row& row, const std::string& cell) { return parseInt64(cell, row.instrument.IBankExtraValue); }},
        {"IssuerID", issueText(&CBondIssueInfo::m_strIssuerId)},
        {"IssuerName", issueName(&CBondIssueInfo::m_strIssuerName)},
        {"IssueDate", issueText(&CBondIssueInfo::m_strIssueDate)},
        {"IssueAmount",
         [](Row& row, const std::string& cell) { return utils::parseDouble(cell, row.issue.m_dIssueAmount); }},
        {"FacilityRating", ratingText(&BondRating::facility)},
        {"IssuerRating", ratingText(&BondRating::issuer)},
        {"GuarantorRating", ratingText(&BondRating::guarantor)},
        {"IndustryCategoryID",
         [](Row& row, const std::string& cell) {
             return parseInt(cell, row.industry) && pqservice::categoryids::kIndustries.contains(row.industry);
         }},
    };
    return columns;
}

// The reason added to a fault of a name column's cell: a name is UTF-8 text
// that the host's code page (GBK) can hold.
std::string nameFault(const std::string& column) {
    return column == "InstrumentName" || column == "ProductName" || column == "IssuerName" || column == "Name"
               ? std::string(": a name is UTF-8 text that GBK can hold")
               : std::string();
}

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// Reads the header line (the first line that is not skipped) and maps each
// column to its index; false with `error` on an unknown or repeated column.
template <typename Known>
bool readHeader(std::ifstream& in, const std::string& path, int& lineNo, const Known& known,
                std::vector<std::string>& header, std::string& error) {
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        if (isSkipped(line)) continue;
        header = cellsOf(line);
        std::set<std::string> seen;
        for (const std::string& name : header) {
            if (!known(name)) {
                error = where(path, lineNo) + "unknown column '" + name + "'";
                return false;
            }
            if (!seen.insert(name).second) {
                error = where(path, lineNo) + "column '" + name + "' given twice";
                return false;
            }
        }
        return true;
    }
    error = path + ": no header line";
    return false;
}

// The instruments read so far by their key (utils::zvStockKey): an open
// table of (hash, index into the list) in one block, so that a key costs one
// probe in a flat array rather than a node of its own. Two keys are the same
// when their key texts are, as the data centre's map takes them.
class KeyIndex {
public:
    // Records instrument `index` of `list` under `key`; false, recording
    // nothing, when an instrument of the same key is recorded already.
    bool insert(const std::vector<pqservice::CInstrumentDetailPtr>& list, size_t index, const std::string& key) {
        if (2 * (m_size + 1) > m_slots.size()) grow();
        const uint32_t tag = tagOf(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = tag & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.entry == 0) {
                slot.tag = tag;
                slot.entry = static_cast<uint32_t>(index + 1);
                ++m_size;
                return true;
            }
            if (slot.tag != tag) continue;
            const CInstrumentDetail& held = *list[slot.entry - 1];
            if (utils::zvStockKey(held.ExchangeID, held.InstrumentID) == key) return false;
        }
    }

private:
    struct Slot {
        uint32_t tag = 0;    // the key's hash, folded
        uint32_t entry = 0;  // index + 1; 0: free
    };
    static uint32_t tagOf(const std::string& key) {
        const uint64_t h = std::hash<std::string>()(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 1024 : 2 * m_slots.size());
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == 0) continue;
            size_t at = slot.tag & mask;
            while (m_slots[at].entry != 0) at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    size_t m_size = 0;
};

bool hasColumn(const std::vector<std::string>& header, const std::string& name) {
    for (const std::string& h : header)
        if (h == name) return true;
    return false;
}

}  // namespace

bool loadInstrumentFile(const std::string& path, Universe& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the instrument file " + path;
        return false;
    }
    const auto& columns = instrumentColumns();
    int lineNo = 0;
    std::vector<std::string> header;
    if (!readHeader(in, path, lineNo, [&](const std::string& name) { return columns.count(name) != 0; }, header,
                    error))
        return false;
    for (const char* required : {"ExchangeID", "InstrumentID", "InstrumentName"}) {
        if (!hasColumn(header, required)) {
            error = where(path, lineNo) + "the column '" + required + "' is missing";
            return false;
        }
    }
    std::vector<const Setter*> setters;
    for (const std::string& name : header) setters.push_back(&columns.at(name));

    KeyIndex keys;
    std::set<std::string> ratedCodes;
    std::string line;
    std::vector<std::string> cells;
    while (std::getline(in, line)) {
        ++lineNo;
        if (isSkipped(line)) continue;
        splitCells(line, cells);
        if (cells.size() != header.size()) {
            error = where(path, lineNo) + std::to_string(cells.size()) + " cells where the header has " +
                    std::to_string(header.size());
            return false;
        }
        Row row;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].empty()) continue;
            if (!(*setters[i])(row, cells[i])) {
                error = where(path, lineNo) + "'" + cells[i] + "' is not a valid " + header[i] + nameFault(header[i]);
                return false;
            }
        }
        const CInstrumentDetail& inst = row.instrument;
        if (inst.ExchangeID.empty() || inst.InstrumentID.empty()) {
            error = where(path, lineNo) + "the market or the code is empty";
            return false;
        }
        std::string key = utils::zvStockKey(inst.ExchangeID, inst.InstrumentID);
        if (!keys.insert(out.instruments, out.instruments.size(), key)) {
            error = where(path, lineNo) + "the instrument " + inst.ExchangeID + " " + inst.InstrumentID +
                    " is listed twice";
            return false;
        }
        const BondRating& rating = row.rating;
        if (!rating.facility.empty() || !rating.issuer.empty() || !rating.guarantor.empty()) {
            if (!ratedCodes.insert(inst.InstrumentID).second) {
                error = where(path, lineNo) + "the code " + inst.InstrumentID +
                        " is rated twice (ratings are kept by code alone)";
                return false;
            }
            out.bondRatings.push_back(rating);
            out.bondRatings.back().code = inst.InstrumentID;
        }
        const boost::shared_ptr<CInstrumentDetail>& record = row.record;
        out.instruments.push_back(record);
        if (row.industry != 0) out.industryMembers[row.industry].push_back(record);
        if (!row.issue.m_strIssuerId.empty()) {
            auto issue = boost::make_shared<CBondIssueInfo>(row.issue);
            issue->m_strMarket = inst.ExchangeID;
            issue->m_strCode = inst.InstrumentID;
            out.bondIssues[key] = issue;
        }
    }
    return true;
}

bool loadMarketFile(const std::string& path, std::vector<pqservice::CMarketInfoPtr>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the market file " + path;
        return false;
    }
    int lineNo = 0;
    std::vector<std::string> header;
    auto known = [](const std::string& name) { return name == "Market" || name == "Name" || name == "TradingDay"; };
    if (!readHeader(in, path, lineNo, known, header, error)) return false;
    for (const char* required : {"Market", "Name"}) {
        if (!hasColumn(header, required)) {
            error = where(path, lineNo) + "the column '" + required + "' is missing";
            return false;
        }
    }
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        if (isSkipped(line)) continue;
        std::vector<std::string> cells = cellsOf(line);
        if (cells.size() != header.size()) {
            error = where(path, lineNo) + std::to_string(cells.size()) + " cells where the header has " +
                    std::to_string(header.size());
            return false;
        }
        auto info = boost::make_shared<pqservice::CMarketInfo>();
        for (size_t i = 0; i < cells.size(); ++i) {
            if (header[i] == "Market") info->m_strMarket = cells[i];
            else if (header[i] == "Name") {
                if (!hostTextOf(cells[i], info->m_strName)) {
                    error = where(path, lineNo) + "'" + cells[i] + "' is not a valid Name" + nameFault("Name");
                    return false;
                }
            }
            else info->m_strTradingDay = cells[i];
        }
        int day = 0;
        if (!info->m_strTradingDay.empty() && (info->m_strTradingDay.size() != 8 || !parseInt(info->m_strTradingDay, day))) {
            error = where(path, lineNo) + "'" + info->m_strTradingDay + "' is not a yyyymmdd trading day";
            return false;
        }
        if (info->m_strMarket.empty()) {
            error = where(path, lineNo) + "the market is empty";
            return false;
        }
        if (!seen.insert(info->m_strMarket).second) {
            error = where(path, lineNo) + "the market " + info->m_strMarket + " is listed twice";
            return false;
        }
        out.push_back(info);
    }
    return true;
}

}  // namespace pqexample
