// The example host's reference-data commands: bond figures, A/H pairs,
// stock details and strategy ids, asked of the script category service (and
// the catalogue's bond information). One answer a line, cells separated by
// tabs; "-" stands for a value the service does not have. A read that failed
// (the service could not ask its script: a database that went away, a script
// error; the service logs why) is not "no value": its line is left out, an
// error line names it and the command fails.
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/idata/IData.h"
#include "host/utils/Text.h"
#include "ExampleHost.h"

namespace pqexample {

using pqservice::CppCategory;
using pqservice::LuaCategory;

namespace {

typedef bool (LuaCategory::*TextGetter)(const std::string&, const std::string&, std::string&);
typedef bool (LuaCategory::*NumberGetter)(const std::string&, const std::string&, double&);

// Whole numbers in plain digits, others as the shortest text that reads back.
std::string numberText(double value) {
    if (value == static_cast<double>(static_cast<long long>(value)) && value > -1e15 && value < 1e15)
        return std::to_string(static_cast<long long>(value));
    return utils::formatDoubleNumber(value, 0);
}

// How one read of the script category service ended.
enum class Read { Found, None, Failed };

// Runs `call` (true when the service has the value) and tells a failed read
// apart from "no value" by the service's count of failed reads.
template <typename Call>
Read readOf(Call call) {
    const uint64_t before = LuaCategory::failedReadCount();
    const bool found = call();
    if (LuaCategory::failedReadCount() != before) return Read::Failed;
    return found ? Read::Found : Read::None;
}

// The error line of a failed read of `what` for the command `words`.
void readFailed(const std::vector<std::string>& words, const std::string& what, std::ostream& err) {
    err << "error:";
    for (const std::string& word : words) err << " " << word;
    err << ": the " << what << " could not be read (the log says why)\n";
}

}  // namespace

bool ExampleHost::cmdBond(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 2 && words.size() != 3) {
        err << "error: usage: bond [MARKET] CODE\n";
        return false;
    }
    std::string market, code;
    if (words.size() == 3) {
        market = words[1];
        code = words[2];
    } else {
        // The market of the one instrument with the code.
        code = words[1];
        const std::vector<size_t> found = instrumentsWithCode(code);
        if (found.empty()) {
            err << "error: no instrument has the code " << code << "\n";
            return false;
        }
        if (found.size() > 1) {
            err << "error: the code " << code << " is on several markets (";
            for (size_t i = 0; i < found.size(); ++i) err << (i ? ", " : "") << m_vecInstruments[found[i]].market;
            err << "): give the market\n";
            return false;
        }
        market = m_vecInstruments[found.front()].market;
    }

    LuaCategory* scripts = LuaCategory::instance();
    const std::pair<const char*, TextGetter> texts[] = {
        {"facility rating", &LuaCategory::getFacilityRating},
        {"issuer rating", &LuaCategory::getCorporateRating},
        {"previous facility rating", &LuaCategory::getPreFacilityRating},
        {"previous issuer rating", &LuaCategory::getPreCorporateRating},
        {"start trade date", &LuaCategory::getStartTradeDate},
    };
    const std::pair<const char*, NumberGetter> numbers[] = {
        {"remaining years", &LuaCategory::getRemainYear},
        {"duration", &LuaCategory::getDuration},
        {"modified duration", &LuaCategory::getModifiedduration},
        {"basis point value", &LuaCategory::getBasisPointValue},
        {"bond period", &LuaCategory::getBondPeriod},
        {"issue scale", &LuaCategory::getIssueScale},
        {"clean price", &LuaCategory::getClearPrice},
        {"dirty price", &LuaCategory::getDirtyPrice},
        {"full net valuation", &LuaCategory::getFullDebtNetValuation},
    };
    out << market << "\t" << code << "\t" << (findInstrument(market, code) ? utf8OfHostName(findInstrument(market, code)->name) : "-")
        << "\n";
    bool ok = true;
    for (const auto& getter : texts) {
        std::string value;
        const Read read = readOf([&] { return (scripts->*getter.second)(market, code, value); });
        if (read == Read::Failed) {
            readFailed(words, getter.first, err);
            ok = false;
            continue;
        }
        out << getter.first << "\t" << (read == Read::Found ? displayText(value) : "-") << "\n";
    }
    for (const auto& getter : numbers) {
        double value = 0.0;
        const Read read = readOf([&] { return (scripts->*getter.second)(market, code, value); });
        if (read == Read::Failed) {
            readFailed(words, getter.first, err);
            ok = false;
            continue;
        }
        out << getter.first << "\t" << (read == Read::Found ? numberText(value) : "-") << "\n";
    }
    std::string issueId, issueName;
    const Read issue = readOf([&] { return scripts->getIssueData(market, code, issueId, issueName); });
    if (issue == Read::Found)
        out << "issue\t" << displayText(issueId) << "\t" << displayText(issueName) << "\n";
    else if (issue == Read::None)
        out << "issue\t-\n";
    else {
        readFailed(words, "issue", err);
        ok = false;
    }
    // The catalogue's information items of the bond.
    for (const auto& item : CppCategory::instance()->getBondInfo(market, code))
        out << "info\t" << displayText(item.first) << "\t" << displayText(item.second) << "\n";
    return ok;
}

bool ExampleHost::cmdAh(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 3) {
        err << "error: usage: ah MARKET CODE\n";
        return false;
    }
    LuaCategory* scripts = LuaCategory::instance();
    const std::string& market = words[1];
    const std::string& code = words[2];
    std::string partnerMarket, partnerCode;
    if (scripts->getAHVersusStock(market + pqservice::KEY_SPLITTER + code, partnerMarket, partnerCode))
        out << "partner\t" << partnerMarket << "\t" << partnerCode << "\n";
    else
        out << "partner\t-\n";
    const std::pair<const char*, int> volumes[] = {{"float volume", 2007}, {"total volume", 2009}};
    for (const auto& volume : volumes) {
        double value = 0.0;
        const bool found = scripts->getAtoHStockVolume(market, code, volume.second, value);
        out << volume.first << "\t" << (found ? numberText(value) : "-") << "\n";
    }
    return true;
}

bool ExampleHost::cmdDetail(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 3) {
        err << "error: usage: detail MARKET CODE\n";
        return false;
    }
    // A stock without a stored detail gets a new default record: no industry.
    boost::shared_ptr<pqservice::CStockDetail> detail = LuaCategory::instance()->getStockDetail(words[1], words[2]);
    auto cell = [](const std::string& text) { return text.empty() ? std::string("-") : displayText(text); };
    const std::string industryName = LuaCategory::instance()->getIndustryNameById(detail->m_strIndustryId);
    out << words[1] << "\t" << words[2] << "\t" << cell(detail->m_strName) << "\t" << cell(detail->m_strIndustryId)
        << "\t" << cell(industryName) << "\n";
    return true;
}

bool ExampleHost::cmdStrategy(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 2) {
        err << "error: usage: strategy NUMBER\n";
        return false;
    }
    int number = 0;
    const char* end = words[1].data() + words[1].size();
    auto parsed = std::from_chars(words[1].data(), end, number);
    if (parsed.ec != std::errc() || parsed.ptr != end) {
        err << "error: '" << words[1] << "' is not a strategy number\n";
        return false;
    }
    std::string id;
    const Read read = readOf([&] { return LuaCategory::instance()->getStrategyId(number, id); });
    if (read == Read::Failed) {
        readFailed(words, "strategy id", err);
        return false;
    }
    out << number << "\t" << (read == Read::Found ? displayText(id) : "-") << "\n";
    return true;
}

}  // namespace pqexample
