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

// The fields the test reads: the market (whole), the code's kind in the code
// table (A-shares, the repurchases and the fixed-income bonds are kinds), and
// two rules of the code: a futures option code, a connect virtual code.
// Nothing else of the instrument is read, and appendKey writes all three.
CategoryItemCenter::InstrumentTraits::InstrumentTraits(const std::string& market, const std::string& code)
    : m_market(market), m_code(code) {}

utils::ECodeKind CategoryItemCenter::InstrumentTraits::kind() {
    if (m_nkind < 0) m_nkind = static_cast<int>(utils::codeKindOf(m_market, m_code));
    return static_cast<utils::ECodeKind>(m_nkind);
}

void CategoryItemCenter::InstrumentTraits::appendKey(std::string& key) {
    key += m_market;
    key += '\x1f';
    // The kind's bytes, then the two rules: a fixed width, so that no field
    // runs into the next (and nothing to format).
    const int codeKind = static_cast<int>(kind());
    key.append(reinterpret_cast<const char*>(&codeKind), sizeof codeKind);
    key += futureOptionCode() ? '1' : '0';
    key += ggtVirtualCode() ? '1' : '0';
}

// Each answer is asked the first time the test needs it and kept for the
// other categories of the same instrument.
#define PQ_TRAIT(name, expression)                       \
    bool CategoryItemCenter::InstrumentTraits::name() {  \
        if (m_n##name < 0) m_n##name = (expression) ? 1 : 0; \
        return m_n##name != 0;                           \
    }
PQ_TRAIT(shanghai, utils::isShanghaiMarket(m_market))
PQ_TRAIT(shenzhen, utils::isShenzhenMarket(m_market))
PQ_TRAIT(stockMarket, utils::isStockMarket(m_market))
PQ_TRAIT(stockOption, utils::isStockOptionMarket(m_market))
PQ_TRAIT(new3Board, utils::isNew3BoardMarket(m_market))
PQ_TRAIT(bj, utils::isBJMarket(m_market))
PQ_TRAIT(hgt, utils::isHGTMarket(m_market))
PQ_TRAIT(sgt, utils::isSGTMarket(m_market))
PQ_TRAIT(hk, utils::isHKMarket(m_market))
PQ_TRAIT(future, utils::isFutureMarket(m_market))
PQ_TRAIT(futureOption, utils::isFutureOptionMarket(m_market))
PQ_TRAIT(abroadFuture, utils::isAbroadFutureMarket(m_market))
PQ_TRAIT(foreign, utils::isForeignMarket(m_market))
PQ_TRAIT(foreignIB, utils::isForeignIBMarket(m_market))
PQ_TRAIT(gold, utils::isGoldMarket(m_market))
PQ_TRAIT(bank, utils::isBankMarket(m_market))
PQ_TRAIT(otc, utils::isOtcMarket(m_market))
PQ_TRAIT(wss, compareLengthFirst(m_market, "WSS") == 0)
PQ_TRAIT(futureOptionCode, utils::isFutureOptionInstrument(m_code))
PQ_TRAIT(ggtVirtualCode, isGgtVirtualCode(m_code))
#undef PQ_TRAIT
// The kinds of the code table (utils::isStock, utils::isFiccBondStock with
// mode 0 and the repurchase predicates of Markets.h).
bool CategoryItemCenter::InstrumentTraits::stock() { return kind() == utils::CK_A_SHARE; }
bool CategoryItemCenter::InstrumentTraits::shQuotationRepurchase() { return kind() == utils::CK_SH_QUOTE_REPO; }
bool CategoryItemCenter::InstrumentTraits::ficcBond() {
    return kind() == utils::CK_TREASURY_BOND || kind() == utils::CK_CORPORATE_BOND;
}
bool CategoryItemCenter::InstrumentTraits::szQuotationRepurchase() { return kind() == utils::CK_SZ_QUOTE_REPO; }
bool CategoryItemCenter::InstrumentTraits::szPledgeRepurchase() { return kind() == utils::CK_SZ_PLEDGE_REPO; }
bool CategoryItemCenter::InstrumentTraits::shPledgeRepurchase() { return kind() == utils::CK_SH_PLEDGE_REPO; }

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
