/*
 * Builds the JSON text of the member-table rows. The table writers first pick a row type with
 * groupingRowType or logicGroupingRowType, which may be null, and only then call instrumentRow.
 * That function converts the host's texts to UTF-8 and hands seven values to rowText, which quotes
 * and joins them.
 */
#include "GroupRows.h"

#include "common/GroupCodes.h"
#include "common/IntText.h"
#include "common/JsonList.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/VkBase.h"

namespace pqservice {
namespace grouprows {

std::string rowText(const std::vector<std::string>& values) {
    std::string row = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) row += ", ";
        appendJsonQuoted(row, values[i]);
    }
    row += ']';
    return row;
}

namespace {

// The text is taken by value because the conversion works in place; the host's record keeps its
// GBK bytes.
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
    // Conversion comes before escaping because a GBK character can have 0x5C, the backslash, as
    // its second byte.
    return rowText({type, utf8Of(instrument.InstrumentID), utf8Of(instrument.ExchangeID),
                    utf8Of(instrument.InstrumentName), utf8Of(instrument.ExpireDate),
                    intToString(instrument.MainContract), marketName(dataCenter, instrument.ExchangeID)});
}

const char* groupingRowType(const CInstrumentDetailPtr& instrument) {
    bool marketIsPass = false;  // no connect passes here
    return groupCodeOf(GroupCodeWriter::GroupingRows, instrument, instrument->ExchangeID, marketIsPass);
}

const char* logicGroupingRowType(const CInstrumentDetailPtr& instrument) {
    bool marketIsPass = false;  // the pass is the own market: no connect passes here
    return groupCodeOf(GroupCodeWriter::LogicGroupingRows, instrument, instrument->ExchangeID, marketIsPass);
}

}  // namespace grouprows
}  // namespace pqservice
