#include "GroupRows.h"

#include "../../../common/IntText.h"
#include "../../../host/utils/Markets.h"
#include "../../../host/utils/Text.h"
#include "../../../host/vkbase/VkBase.h"

namespace pqservice {
namespace grouprows {

std::string rowText(const std::vector<std::string>& values) {
    std::string row = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) row += ", ";
        row += '"';
        row += utils::jsonEscape(values[i]);
        row += '"';
    }
    row += ']';
    return row;
}

void appendRow(std::string& rows, const std::string& row) {
    if (row.empty()) return;
    if (!rows.empty()) rows += ", ";
    rows += row;
}

namespace {

std::string utf8Of(std::string gbkText) {
    utils::safeGbk2Utf8(gbkText);
    return gbkText;
}

}  // namespace

std::string marketName(const CDataCenter& dataCenter, const std::string& market) {
    CMarketInfoPtr info = dataCenter.getMarketInfo(market);
    return info ? utf8Of(info->m_strName) : std::string();
}

std::string instrumentRow(const char* type, const CInstrumentDetail& instrument, const CDataCenter& dataCenter) {
    return rowText({type, utf8Of(instrument.InstrumentID), utf8Of(instrument.ExchangeID),
                    utf8Of(instrument.InstrumentName), utf8Of(instrument.ExpireDate),
                    intToString(instrument.MainContract), marketName(dataCenter, instrument.ExchangeID)});
}

const char* groupingRowType(const CInstrumentDetail& instrument) {
    if (utils::isFutureMarket(instrument.ExchangeID)) return "1";
    if (utils::isStockMarket(instrument.ExchangeID)) return "0";
    return nullptr;
}

const char* logicGroupingRowType(const CInstrumentDetailPtr& instrument) {
    const std::string& market = instrument->ExchangeID;
    const std::string& code = instrument->InstrumentID;
    const bool optionCode = isFutureOptionCode(instrument);
    if (utils::isFutureMarket(market) && !optionCode) return "1";
    if (utils::isAbroadFutureMarket(market)) return "1";
    if (utils::isStockMarket(market)) return "0";
    if (utils::isHGTMarket(market) && !isGgtVirtualCode(code)) return "7";
    if (utils::isSGTMarket(market) && !isGgtVirtualCode(code)) return "10";
    if (utils::isNew3BoardMarket(market)) return "4";
    if (utils::isStockOptionMarket(market)) return "3";
    if (utils::isForeignMarket(market)) return "9";
    if (utils::isForeignIBMarket(market)) return "12";
    if (utils::isGoldMarket(market)) return "8";
    if (utils::isFutureOptionMarket(market) && optionCode) return "13";
    if (utils::isBankMarket(market)) return "16";
    if (utils::isShanghaiQuotationRepurchase(market, code) || utils::isShenzhenQuotationRepurchase(market, code) ||
        utils::isSZPledgeRepurchase(market, code) || utils::isSHPledgeRepurchase(market, code)) {
        return "17";
    }
    return nullptr;
}

}  // namespace grouprows
}  // namespace pqservice
