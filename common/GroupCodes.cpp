#include "GroupCodes.h"

#include "host/utils/Markets.h"
#include "host/vkbase/VkBase.h"
#include "SysCodeGroup.h"

namespace pqservice {

namespace {

// What a row's test reads.
struct Subject {
    const std::string& own;   // the instrument's ExchangeID
    const std::string& pass;  // the market of the current pass
    const std::string& code;  // the instrument's InstrumentID
    bool futureOptionCode;    // pqservice::isFutureOptionCode(instrument)
};

using Test = bool (*)(const Subject&);

struct GroupCodeRow {
    Test test;
    bool marketIsPass;
    // One column per GroupCodeWriter, in its order; null: the writer has no
    // such row.
    const char* codes[4];
};

bool neeq(const Subject& s) { return utils::isNew3BoardMarket(s.own); }
bool stockOption(const Subject& s) { return utils::isStockOptionMarket(s.own); }
bool future(const Subject& s) { return utils::isFutureMarket(s.own); }
bool futureNotOption(const Subject& s) { return utils::isFutureMarket(s.own) && !s.futureOptionCode; }
bool abroadFuture(const Subject& s) { return utils::isAbroadFutureMarket(s.own); }
bool stock(const Subject& s) { return utils::isStockMarket(s.own); }
bool hgtReal(const Subject& s) { return utils::isHGTMarket(s.pass) && !isGgtVirtualCode(s.code); }
bool sgtReal(const Subject& s) { return utils::isSGTMarket(s.pass) && !isGgtVirtualCode(s.code); }
bool foreign(const Subject& s) { return utils::isForeignMarket(s.own); }
bool foreignIB(const Subject& s) { return utils::isForeignIBMarket(s.own); }
bool gold(const Subject& s) { return utils::isGoldMarket(s.own); }
bool futureOption(const Subject& s) { return utils::isFutureOptionMarket(s.own) && s.futureOptionCode; }
bool bank(const Subject& s) { return utils::isBankMarket(s.own); }
bool sotc(const Subject& s) { return compareLengthFirst(s.own, "SOTC") == 0; }
bool repurchase(const Subject& s) { return isRepurchaseCode(s.own, s.code); }

// Columns: code-group list, conditional rows, logic-grouping rows, grouping rows.
const GroupCodeRow kRows[] = {
    {future, false, {nullptr, nullptr, nullptr, "1"}},
    {neeq, false, {"4", "4", nullptr, nullptr}},
    {stockOption, false, {"3", "3", nullptr, nullptr}},
    {futureNotOption, false, {"1", "1", "1", nullptr}},
    {abroadFuture, false, {nullptr, nullptr, "1", nullptr}},
    {stock, false, {"0", "0", "0", "0"}},
    {hgtReal, true, {"7", "7", "7", nullptr}},
    {sgtReal, true, {"10", "10", "10", nullptr}},
    {neeq, false, {nullptr, nullptr, "4", nullptr}},
    {stockOption, false, {nullptr, nullptr, "3", nullptr}},
    {abroadFuture, false, {"9", nullptr, nullptr, nullptr}},
    {foreign, false, {nullptr, "9", "9", nullptr}},
    {foreignIB, false, {"12", "12", "12", nullptr}},
    {gold, false, {"8", "8", "8", nullptr}},
    {futureOption, false, {"13", "13", "13", nullptr}},
    {bank, false, {"0", "16", "16", nullptr}},
    {sotc, false, {"24", nullptr, nullptr, nullptr}},
    {repurchase, false, {nullptr, nullptr, "17", nullptr}},
};

}  // namespace

const char* connectCopyMarket(const CInstrumentDetail& instrument) {
    if (instrument.InstrumentType != kBothConnectMarketsType) return nullptr;
    if (compareLengthFirst(instrument.ExchangeID, "HGT") == 0) return "SGT";
    if (compareLengthFirst(instrument.ExchangeID, "SGT") == 0) return "HGT";
    return nullptr;
}

const char* groupCodeOf(GroupCodeWriter writer, const CInstrumentDetailPtr& instrument,
                        const std::string& passMarket, bool& marketIsPass) {
    const Subject subject{instrument->ExchangeID, passMarket, instrument->InstrumentID,
                          isFutureOptionCode(instrument)};
    const int column = static_cast<int>(writer);
    marketIsPass = false;
    for (const GroupCodeRow& row : kRows) {
        const char* code = row.codes[column];
        if (code == nullptr || !row.test(subject)) continue;
        marketIsPass = row.marketIsPass;
        return code;
    }
    return nullptr;
}

bool isRepurchaseCode(const std::string& market, const std::string& code) {
    return utils::isShanghaiQuotationRepurchase(market, code) || utils::isShenzhenQuotationRepurchase(market, code) ||
           utils::isSZPledgeRepurchase(market, code) || utils::isSHPledgeRepurchase(market, code);
}

}  // namespace pqservice
