// The trade-type test: whether an instrument can belong to a category at all,
// decided on market and code before the catalogue is asked.
#include "CategoryItemCenter.h"

#include "base/plugin/CategoryRanges.h"
#include "common/SysCodeGroup.h"
#include "host/utils/Markets.h"
#include "host/vkbase/VkBase.h"

namespace pqservice {

namespace {

// Categories of bank instruments whatever their trade type.
bool isBankCategoryId(int id) { return id == 1055 || id == 1066 || id == 1169 || id == 1170; }

}  // namespace

// Each answer is asked of the host the first time the test needs it and kept
// for the other categories of the same instrument.
#define PQ_TRAIT(name, expression)                       \
    bool CategoryItemCenter::InstrumentTraits::name() {  \
        if (m_n##name < 0) m_n##name = (expression) ? 1 : 0; \
        return m_n##name != 0;                           \
    }
PQ_TRAIT(shanghai, utils::isShanghaiMarket(market))
PQ_TRAIT(shenzhen, utils::isShenzhenMarket(market))
PQ_TRAIT(stockMarket, utils::isStockMarket(market))
PQ_TRAIT(stockOption, utils::isStockOptionMarket(market))
PQ_TRAIT(new3Board, utils::isNew3BoardMarket(market))
PQ_TRAIT(bj, utils::isBJMarket(market))
PQ_TRAIT(hgt, utils::isHGTMarket(market))
PQ_TRAIT(sgt, utils::isSGTMarket(market))
PQ_TRAIT(hk, utils::isHKMarket(market))
PQ_TRAIT(future, utils::isFutureMarket(market))
PQ_TRAIT(futureOption, utils::isFutureOptionMarket(market))
PQ_TRAIT(abroadFuture, utils::isAbroadFutureMarket(market))
PQ_TRAIT(foreign, utils::isForeignMarket(market))
PQ_TRAIT(foreignIB, utils::isForeignIBMarket(market))
PQ_TRAIT(gold, utils::isGoldMarket(market))
PQ_TRAIT(bank, utils::isBankMarket(market))
PQ_TRAIT(otc, utils::isOtcMarket(market))
PQ_TRAIT(wss, compareLengthFirst(market, "WSS") == 0)
PQ_TRAIT(futureOptionCode, utils::isFutureOptionInstrument(code))
PQ_TRAIT(stock, utils::isStock(market, code))
PQ_TRAIT(ggtVirtualCode, isGgtVirtualCode(code))
PQ_TRAIT(shQuotationRepurchase, utils::isShanghaiQuotationRepurchase(market, code))
PQ_TRAIT(ficcBond, utils::isFiccBondStock(market, code, 0))
PQ_TRAIT(szQuotationRepurchase, utils::isShenzhenQuotationRepurchase(market, code))
PQ_TRAIT(szPledgeRepurchase, utils::isSZPledgeRepurchase(market, code))
PQ_TRAIT(shPledgeRepurchase, utils::isSHPledgeRepurchase(market, code))
#undef PQ_TRAIT

bool CategoryItemCenter::isTradeTypeMatchMarket(int categoryId, int tradeType, const std::string& market,
                                                const std::string& code) {
    InstrumentTraits traits(market, code);
    return matchTradeType(categoryId, tradeType, traits);
}

bool CategoryItemCenter::matchTradeType(int categoryId, int tradeType, InstrumentTraits& is) {
    // All securities: the market alone decides.
    if (categoryId == 1001) {
        return is.shanghai() || is.shenzhen() || is.hgt() || is.sgt() || is.bank() || is.wss() || is.otc() ||
               is.new3Board() || is.bj();
    }
    // All stocks.
    if (categoryId == 1101) return is.stock() || is.hgt() || is.sgt() || is.new3Board();

    // Every other category: the trade type and the id decide, each test
    // handing on to the next when it does not accept.
    if (tradeType == ZV_CTT_STOCK && is.stockMarket()) return true;
    if (tradeType == ZV_CTT_FUTURE) {
        if (is.future() && !is.futureOptionCode()) return true;
        if (is.abroadFuture()) return true;
    }
    if ((tradeType == ZV_CTT_HGT || categoryId == 1056) && is.hgt() && !is.ggtVirtualCode()) return true;
    if ((tradeType == ZV_CTT_SGT || categoryId == 1056) && (is.sgt() || is.hk()) && !is.ggtVirtualCode()) {
        return true;
    }
    if ((tradeType == ZV_CTT_BANK || isBankCategoryId(categoryId)) && is.bank()) return true;
    if (tradeType == ZV_CTT_NEW3BOARD && (is.new3Board() || is.bj())) return true;
    if (tradeType == ZV_CTT_STOCK_OPTION && is.stockOption()) return true;
    if (tradeType == ZV_CTT_FOREIGN && is.foreign()) return true;
    if (tradeType == ZV_CTT_FOREIGN_IB && is.foreignIB()) return true;
    if (tradeType == ZV_CTT_GOLD && is.gold()) return true;
    // Futures options: final, the id-range rule below does not apply.
    if (tradeType == ZV_CTT_FUTURE_OPTION) {
        if (is.futureOption() && is.futureOptionCode()) return true;
        return categoryids::kStockOptionCategories.contains(categoryId) && is.stockOption();
    }
    if (tradeType == ZV_CTT_REPURCHASE && is.stockMarket() &&
        (is.shQuotationRepurchase() || is.ficcBond() || is.szQuotationRepurchase() || is.szPledgeRepurchase() ||
         is.shPledgeRepurchase())) {
        return true;
    }
    if (categoryId == 1237) return is.bank();
    // Rating categories take every instrument that reached this point.
    return categoryids::isRating(categoryId);
}

}  // namespace pqservice
