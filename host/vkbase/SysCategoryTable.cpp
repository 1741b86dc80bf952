/*
 * Decides which system categories a traded code belongs to, by a table whose rows pair an id, a
 * trader type and a name with a rule over a SysRuleInput. The small predicates at the top join
 * market tests with questions to the input, and makeTable builds the rows from them and sorts them
 * by id. The input answers from its market, code and name and, where there is one, from the
 * instrument record. sysCategoryTable makes the table on first use and findSysCategory searches
 * it. appendKey writes the input's declared answers as bytes, so that inputs can be compared
 * without running the rules.
 */
#include "SysCategoryTable.h"

#include <algorithm>

#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "VkBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace pqservice {

const char* const SYS_CATEGORY_ENUM = "pqservice::EZVRcCategoryID";

namespace {

using namespace utils;
typedef const SysRuleInput& In;

ECodeKind kind(In in) { return in.kind(); }
// A convertible bond counts as a bond here, so a Shanghai one is held by 1008 as well as by 1010.
bool isBond(ECodeKind k) { return k == CK_TREASURY_BOND || k == CK_CORPORATE_BOND || k == CK_CONVERTIBLE_BOND; }
// Whether the code begins with one of the literal prefixes.
template <std::size_t... N>
bool codeIn(In in, const char (&... prefixes)[N]) {
    // The fold stops at the first prefix that fits, and an empty list of prefixes gives false.
    // Taking the prefixes as arrays keeps their lengths in the type, so codeStartsWith is handed
    // the literal and not a bare pointer.
    return (in.codeStartsWith(prefixes) || ...);
}
// The length has to be tested too: codeDigits alone accepts an empty code, in which it finds
// nothing that is not a digit.
bool digits(In in, size_t length) { return in.codeLength() == length && in.codeDigits(); }
// Compares whole product codes, so "T" in a list does not take in "TF" or "TL" and 2009 names each
// of them. The product is fetched once, because every call of product builds a new string.
bool productIn(In in, std::initializer_list<const char*> products) {
    std::string p = in.product();
    for (const char* q : products)
        if (p == q) return true;
    return false;
}

// The form of the code is tested besides the market: future needs futureOptionCode to be false and
// futureOption needs it to be true, so no code falls under both 2001 and 5000.
bool future(In in) { return isFutureMarket(in.market) && !in.futureOptionCode(); }
// The market is mapped to its exchange before the comparison, so callers pass an exchange name
// such as "SHFE" and not a market code.
bool futureOf(In in, const char* exchange) { return future(in) && futureExchangeOf(in.market) == exchange; }
bool futureOption(In in) { return isFutureOptionMarket(in.market) && in.futureOptionCode(); }
bool futureOptionOf(In in, const char* exchange) {
    return futureOption(in) && futureExchangeOf(in.market) == exchange;
}
// Any other code in an option market is held by none of the rows 1501 to 1511, nor by 5050, which
// uses this rule as well.
bool stockOption(In in) { return isStockOptionMarket(in.market) && digits(in, 8); }
// Looks at the code only, so the rows that use it test the market themselves.
bool connectStock(In in) { return !in.ggtVirtualCode(); }
bool neeqOrBj(In in) { return isNew3BoardMarket(in.market) || isBJMarket(in.market); }
bool bankRepo(In in) {
    // Prefixes are matched from the first character, so "R" does not cover "DR" or "OR" and each
    // is listed. Codes beginning with "IBO" match none of them and stay with the lending rows 1170
    // and 1995.
    return isBankMarket(in.market) && codeIn(in, "R", "DR", "OR");
}
bool exchangeRepo(In in) {
    // kind may classify the code anew at each call, so it is asked once and its result is
    // compared.
    ECodeKind k = kind(in);
    return k == CK_SH_PLEDGE_REPO || k == CK_SH_QUOTE_REPO || k == CK_SZ_PLEDGE_REPO || k == CK_SZ_QUOTE_REPO;
}
// Interbank bonds: six-digit codes yy + type + serial (00 treasury, 02 China
// Development Bank, 03 Export-Import Bank, 04 Agricultural Development Bank);
// interbank certificates of deposit: nine digits starting 11.
bool bankBondType(In in, std::initializer_list<const char*> types) {
    // The type is the third and fourth digit: a bank bond "240210" gives "02", so 1236 takes it
    // and 1235 does not. Codes of another length stop here and are left to other rows such as
    // 1242.
    if (!in.bankBond() || !digits(in, 6)) return false;
    std::string type = in.bankBondType();
    for (const char* t : types)
        if (type == t) return true;
    return false;
}
template <std::size_t N>
bool goldSpot(In in, const char (&metal)[N]) {
    // Spot is what remains when the deferred mark "(T+D)" is absent: "Au99.99" passes for "Au",
    // while "Au(T+D)" has the prefix but is refused.
    return isGoldMarket(in.market) && in.codeStartsWith(metal) && !in.codeHas(CodeMark::Deferred);
}
bool goldDeferred(In in, std::initializer_list<const char*> codes) {
    if (!isGoldMarket(in.market)) return false;
    // The whole code is compared and not a prefix, so "mAu(T+D)" needs its own place in the list
    // beside "Au(T+D)".
    for (const char* c : codes)
        if (in.goldCode() == c) return true;
    return false;
}

constexpr int STOCK = ZV_TT_STOCK, FUTURE = ZV_TT_FUTURE, GOLD = ZV_TT_GOLD, OPTION = ZV_TT_STOCK_OPTION,
              FOREIGN = ZV_TT_FOREIGN_FUTURE, HGT = ZV_TT_HGT, NEEQ = ZV_TT_NEW3BOARD, FOREX = ZV_TT_FOREX,
              FTOPT = ZV_TT_FUTURE_OPTION, SGT = ZV_TT_SGT, OTC = ZV_TT_OTC;

// Rules for the foreign futures exchanges of 102002 to 102010.
template <int N>
bool abroadIs(In in);
// Makes one plain function for each exchange, with N being the category id less 102000:
// abroadIs<2> serves 102002. A new exchange needs a line here and a row in the foreign list of
// makeTable.
#define PQ_ABROAD_RULE(N, EXCHANGE) \
    template <>                     \
    bool abroadIs<N>(In in) {       \
        return in.abroadExchange() == EXCHANGE; \
    }
PQ_ABROAD_RULE(2, "CME")
PQ_ABROAD_RULE(3, "COMEX")
PQ_ABROAD_RULE(4, "NYMEX")
PQ_ABROAD_RULE(5, "CBOT")
PQ_ABROAD_RULE(6, "ICE")
PQ_ABROAD_RULE(7, "LME")
PQ_ABROAD_RULE(8, "SGX")
PQ_ABROAD_RULE(9, "OSE")
PQ_ABROAD_RULE(10, "EUREX")
#undef PQ_ABROAD_RULE

bool allAbroad(In in) { return isAbroadFutureMarket(in.market); }

// Held by the catalogue's own sets (AB pairs, index components): the host has
// no rule of its own for them.
bool heldByCatalogue(In) { return false; }

// Rules are independent of each other, and a code may satisfy several: a Shenzhen A share
// beginning with 002 is held by 1003, 1014, 1016 and 1017, among others. A rule therefore must not
// count on an earlier row having taken a code. The last value of a row is true where the rule
// reads InstrumentType or the foreign exchange, which may have to come from the instrument record.
std::vector<SysCategoryEntry> makeTable() {
    std::vector<SysCategoryEntry> t = {
        // Securities of the exchanges (trader type 1).
        {1001, STOCK, "全部证券", [](In in) {
             // The market alone decides here; neither the kind nor the form of the code is looked
             // at.
             return isShanghaiMarket(in.market) || isShenzhenMarket(in.market) || isHGTMarket(in.market) ||
                    isSGTMarket(in.market) || isBankMarket(in.market) || in.market == "WSS" ||
                    isOtcMarket(in.market) || isNew3BoardMarket(in.market) || isBJMarket(in.market);
         }, false},
        {1002, STOCK, "上海A股", [](In in) { return isShanghaiMarket(in.market) && kind(in) == CK_A_SHARE; }, false},
        {1003, STOCK, "深圳A股", [](In in) { return isShenzhenMarket(in.market) && kind(in) == CK_A_SHARE; }, false},
        {1004, STOCK, "上海B股", [](In in) { return isShanghaiMarket(in.market) && kind(in) == CK_B_SHARE; }, false},
        {1005, STOCK, "深圳B股", [](In in) { return isShenzhenMarket(in.market) && kind(in) == CK_B_SHARE; }, false},
        {1006, STOCK, "上海基金", [](In in) { return isShanghaiMarket(in.market) && kind(in) == CK_FUND; }, false},
        {1007, STOCK, "深圳基金", [](In in) { return isShenzhenMarket(in.market) && kind(in) == CK_FUND; }, false},
        {1008, STOCK, "上海债券", [](In in) { return isShanghaiMarket(in.market) && isBond(kind(in)); }, false},
        {1009, STOCK, "深圳债券", [](In in) { return isShenzhenMarket(in.market) && isBond(kind(in)); }, false},
        {1010, STOCK, "上海可转债", [](In in) { return isShanghaiMarket(in.market) && kind(in) == CK_CONVERTIBLE_BOND; }, false},
        {1011, STOCK, "深圳可转债", [](In in) { return isShenzhenMarket(in.market) && kind(in) == CK_CONVERTIBLE_BOND; }, false},
        {1012, STOCK, "创业板", [](In in) { return isShenzhenMarket(in.market) && codeIn(in, "300", "301") && kind(in) == CK_A_SHARE; }, false},
        {1013, STOCK, "科创板", [](In in) { return isShanghaiMarket(in.market) && codeIn(in, "688", "689") && kind(in) == CK_A_SHARE; }, false},
        {1014, STOCK, "中小板", [](In in) { return isShenzhenMarket(in.market) && codeIn(in, "002", "003") && kind(in) == CK_A_SHARE; }, false},
        {1015, STOCK, "上海主板", [](In in) { return isShanghaiMarket(in.market) && codeIn(in, "600", "601", "603", "605") && kind(in) == CK_A_SHARE; }, false},
        {1016, STOCK, "深圳主板", [](In in) { return isShenzhenMarket(in.market) && codeIn(in, "000", "001", "002", "003") && kind(in) == CK_A_SHARE; }, false},
        {1017, STOCK, "沪深A股", [](In in) { return (isShanghaiMarket(in.market) || isShenzhenMarket(in.market)) && kind(in) == CK_A_SHARE; }, false},
        {1018, STOCK, "沪深B股", [](In in) { return kind(in) == CK_B_SHARE; }, false},
        {1019, STOCK, "沪深基金", [](In in) { return kind(in) == CK_FUND; }, false},
        {1020, STOCK, "沪深债券", [](In in) { return isBond(kind(in)); }, false},
        {1021, STOCK, "ETF基金", [](In in) {
             // The prefixes depend on the exchange: a Shanghai fund is tested for 51, 56 and 58,
             // and a fund of any other market for 159 only.
             return kind(in) == CK_FUND && (isShanghaiMarket(in.market) ? codeIn(in, "51", "56", "58") : codeIn(in, "159"));
         }, false},
        {1022, STOCK, "LOF基金", [](In in) {
             // Split by exchange in the same way: 50 is looked for in Shanghai only and 16 only
             // elsewhere, so a Shanghai fund beginning with 16 is not held.
             return kind(in) == CK_FUND && (isShanghaiMarket(in.market) ? codeIn(in, "50") : codeIn(in, "16"));
         }, false},
        {1055, STOCK, "银行间债券", [](In in) { return in.bankBond(); }, false},
        {1056, STOCK, "港股通", [](In in) { return (isHGTMarket(in.market) || isSGTMarket(in.market)) && connectStock(in); }, false},
        {1066, STOCK, "银行间质押式回购", [](In in) { return isBankMarket(in.market) && codeIn(in, "R", "DR"); }, false},
        {1101, STOCK, "全部股票", [](In in) {
             // A shares are recognised by their kind, the connect, New Third Board and Beijing
             // markets by the market alone. Every code of those markets is therefore held,
             // whatever its kind.
             return kind(in) == CK_A_SHARE || isHGTMarket(in.market) || isSGTMarket(in.market) ||
                    isNew3BoardMarket(in.market) || isBJMarket(in.market);
         }, false},
        {1156, STOCK, "上海质押式回购", [](In in) { return kind(in) == CK_SH_PLEDGE_REPO; }, false},
        {1157, STOCK, "深圳质押式回购", [](In in) { return kind(in) == CK_SZ_PLEDGE_REPO; }, false},
        {1169, STOCK, "银行间买断式回购", [](In in) { return isBankMarket(in.market) && codeIn(in, "OR"); }, false},
        {1170, STOCK, "银行间信用拆借", [](In in) { return isBankMarket(in.market) && codeIn(in, "IBO"); }, false},
        {1175, STOCK, "上海报价回购", [](In in) { return kind(in) == CK_SH_QUOTE_REPO; }, false},
        {1176, STOCK, "深圳报价回购", [](In in) { return kind(in) == CK_SZ_QUOTE_REPO; }, false},
        {1177, STOCK, "上海国债", [](In in) { return isShanghaiMarket(in.market) && kind(in) == CK_TREASURY_BOND; }, false},
        {1178, STOCK, "深圳国债", [](In in) { return isShenzhenMarket(in.market) && kind(in) == CK_TREASURY_BOND; }, false},
        // Issuance (subscription codes).
        {1213, STOCK, "上海新股申购", [](In in) { return kind(in) == CK_SH_IPO_SUB; }, false},
        {1214, STOCK, "上海配股", [](In in) { return kind(in) == CK_SH_ALLOTMENT; }, false},
        {1215, STOCK, "上海可转债申购", [](In in) { return kind(in) == CK_SH_CB_SUB; }, false},
        {1216, STOCK, "上海增发", [](In in) { return kind(in) == CK_SH_ADD_ISSUE; }, false},
        {1217, STOCK, "深圳配股", [](In in) { return kind(in) == CK_SZ_ALLOTMENT; }, false},
        {1218, STOCK, "深圳可转债申购", [](In in) { return kind(in) == CK_SZ_CB_SUB; }, false},
        {1219, STOCK, "上海债券申购", [](In in) { return kind(in) == CK_SH_BOND_SUB; }, false},
        {1220, STOCK, "深圳债券申购", [](In in) { return kind(in) == CK_SZ_BOND_SUB; }, false},
        {1221, STOCK, "北交所新股申购", [](In in) { return kind(in) == CK_BJ_IPO_SUB; }, false},
        {1222, STOCK, "全部发行申购", [](In in) {
             // Each kind listed here also has a row of its own from 1213 to 1221, so a new
             // subscription kind needs both a row and a place in this list.
             ECodeKind k = kind(in);
             return k == CK_SH_IPO_SUB || k == CK_SH_ALLOTMENT || k == CK_SH_CB_SUB || k == CK_SH_ADD_ISSUE ||
                    k == CK_SH_BOND_SUB || k == CK_SZ_ALLOTMENT || k == CK_SZ_CB_SUB || k == CK_SZ_BOND_SUB ||
                    k == CK_BJ_IPO_SUB;
         }, false},
        // Interbank (trade type 16 in the catalogue).
        {1235, STOCK, "银行间国债", [](In in) { return bankBondType(in, {"00"}); }, false},
        {1236, STOCK, "银行间政策性金融债", [](In in) { return bankBondType(in, {"02", "03", "04"}); }, false},
        {1237, STOCK, "银行间市场", [](In in) { return isBankMarket(in.market); }, false},
        {1242, STOCK, "银行间同业存单", [](In in) {
             // The nine digits keep this row apart from 1235 and 1236, which take six-digit codes
             // only.
             return in.bankBond() && digits(in, 9) && codeIn(in, "11");
         }, false},
        // Held by the catalogue's AB and component-stock sets.
        {1253, STOCK, "AB股", heldByCatalogue, false},
        {1254, STOCK, "沪深300成分股", heldByCatalogue, false},
        {1255, STOCK, "上证50成分股", heldByCatalogue, false},
        {1256, STOCK, "中证500成分股", heldByCatalogue, false},
        {1257, STOCK, "中证1000成分股", heldByCatalogue, false},
        // Stock options (trader type 32): eight-digit contract codes; call
        // and put by the contract name ("购" / "沽").
        {1501, OPTION, "全部股票期权", stockOption, false},
        {1502, OPTION, "上海股票期权", [](In in) { return stockOption(in) && in.market == "SHO"; }, false},
        {1503, OPTION, "深圳股票期权", [](In in) { return stockOption(in) && in.market == "SZO"; }, false},
        {1504, OPTION, "认购期权", [](In in) { return stockOption(in) && in.nameHas(NameMark::Call); }, false},
        {1505, OPTION, "认沽期权", [](In in) { return stockOption(in) && in.nameHas(NameMark::Put); }, false},
        {1506, OPTION, "上证50ETF期权", [](In in) { return stockOption(in) && in.market == "SHO" && in.nameHas(NameMark::Etf50) && !in.nameHas(NameMark::Star50); }, false},
        {1507, OPTION, "沪深300ETF期权", [](In in) { return stockOption(in) && in.nameHas(NameMark::Etf300); }, false},
        {1508, OPTION, "中证500ETF期权", [](In in) { return stockOption(in) && in.nameHas(NameMark::Etf500); }, false},
        {1509, OPTION, "创业板ETF期权", [](In in) { return stockOption(in) && in.market == "SZO" && in.nameHas(NameMark::ChiNext); }, false},
        {1510, OPTION, "深证100ETF期权", [](In in) { return stockOption(in) && in.market == "SZO" && in.nameHas(NameMark::Etf100); }, false},
        {1511, OPTION, "科创50ETF期权", [](In in) { return stockOption(in) && in.nameHas(NameMark::Star50); }, false},
        // New Third Board and Beijing (trader type 256). The layers of the New
        // Third Board come from the record's InstrumentType (1 basic, 2 innovation).
        {1601, NEEQ, "全部新三板", [](In in) { return isNew3BoardMarket(in.market); }, false},
        {1603, NEEQ, "新三板基础层", [](In in) {
             // instrumentType gives 0 when there is no record, which is neither layer, so such a
             // code is held by 1601 but by neither 1603 nor 1604.
             return isNew3BoardMarket(in.market) && kind(in) == CK_NEEQ_STOCK && in.hasRecord() && in.instrumentType() == 1;
         }, true},
        {1604, NEEQ, "新三板创新层", [](In in) {
             return isNew3BoardMarket(in.market) && kind(in) == CK_NEEQ_STOCK && in.hasRecord() && in.instrumentType() == 2;
         }, true},
        {1605, NEEQ, "北交所股票", [](In in) { ECodeKind k = kind(in); return neeqOrBj(in) && (k == CK_A_SHARE || k == CK_NEEQ_STOCK); }, false},
        {1607, NEEQ, "北交所新股申购", [](In in) { return neeqOrBj(in) && codeIn(in, "889") && digits(in, 6); }, false},
        {1608, NEEQ, "北交所全部证券", neeqOrBj, false},
        {1611, NEEQ, "两网及退市股票", [](In in) { return kind(in) == CK_NEEQ_DELISTED; }, false},
        // Connect markets (HGT trader type 128, SGT 16384).
        {1701, HGT, "沪港通股票", [](In in) { return isHGTMarket(in.market) && connectStock(in); }, false},
        {1751, HGT, "沪港通全部证券", [](In in) { return isHGTMarket(in.market); }, false},
        {1851, SGT, "深港通全部证券", [](In in) { return isSGTMarket(in.market); }, false},
        {1901, SGT, "深港通股票", [](In in) { return isSGTMarket(in.market) && connectStock(in); }, false},
        {1902, SGT, "港股通股票(沪深)", [](In in) { return (isHGTMarket(in.market) || isSGTMarket(in.market)) && connectStock(in); }, false},
        // Gold (trader type 16).
        {1801, GOLD, "全部黄金", [](In in) { return isGoldMarket(in.market); }, false},
        {1802, GOLD, "黄金现货", [](In in) { return goldSpot(in, "Au"); }, false},
        {1803, GOLD, "白银现货", [](In in) { return goldSpot(in, "Ag"); }, false},
        {1804, GOLD, "黄金延期", [](In in) { return goldDeferred(in, {"Au(T+D)", "mAu(T+D)"}); }, false},
        {1805, GOLD, "白银延期", [](In in) { return goldDeferred(in, {"Ag(T+D)"}); }, false},
        {1806, GOLD, "铂金现货", [](In in) { return goldSpot(in, "Pt"); }, false},
        {1807, GOLD, "全部延期合约", [](In in) { return isGoldMarket(in.market) && in.codeHas(CodeMark::Deferred); }, false},
        // Interbank market (trade type 16) and repurchases (trade type 17).
        {1990, STOCK, "银行间全部证券", [](In in) { return isBankMarket(in.market); }, false},
        {1992, STOCK, "银行间全部债券", [](In in) { return in.bankBond(); }, false},
        {1993, STOCK, "银行间回购", bankRepo, false},
        {1995, STOCK, "银行间拆借", [](In in) { return isBankMarket(in.market) && codeIn(in, "IBO"); }, false},
        // Futures (trader type 2).
        {2001, FUTURE, "全部期货", future, false},
        {2002, FUTURE, "上期所期货", [](In in) { return futureOf(in, "SHFE"); }, false},
        {2003, FUTURE, "大商所期货", [](In in) { return futureOf(in, "DCE"); }, false},
        {2004, FUTURE, "郑商所期货", [](In in) { return futureOf(in, "CZCE"); }, false},
        {2005, FUTURE, "中金所期货", [](In in) { return futureOf(in, "CFFEX"); }, false},
        {2006, FUTURE, "上期能源期货", [](In in) { return futureOf(in, "INE"); }, false},
        {2007, FUTURE, "广期所期货", [](In in) { return futureOf(in, "GFEX"); }, false},
        {2008, FUTURE, "股指期货", [](In in) { return futureOf(in, "CFFEX") && productIn(in, {"IF", "IH", "IC", "IM"}); }, false},
        {2009, FUTURE, "国债期货", [](In in) { return futureOf(in, "CFFEX") && productIn(in, {"T", "TF", "TS", "TL"}); }, false},
        {2010, FUTURE, "商品期货", [](In in) { return future(in) && futureExchangeOf(in.market) != "CFFEX"; }, false},
        // Futures options (trader type 1024).
        {5000, FTOPT, "全部期货期权", futureOption, false},
        {5001, FTOPT, "上期所期权", [](In in) { return futureOptionOf(in, "SHFE"); }, false},
        {5002, FTOPT, "大商所期权", [](In in) { return futureOptionOf(in, "DCE"); }, false},
        {5003, FTOPT, "郑商所期权", [](In in) { return futureOptionOf(in, "CZCE"); }, false},
        {5004, FTOPT, "中金所期权", [](In in) { return futureOptionOf(in, "CFFEX"); }, false},
        {5005, FTOPT, "上期能源期权", [](In in) { return futureOptionOf(in, "INE"); }, false},
        {5006, FTOPT, "广期所期权", [](In in) { return futureOptionOf(in, "GFEX"); }, false},
        {5007, FTOPT, "商品期权", [](In in) { return futureOption(in) && futureExchangeOf(in.market) != "CFFEX"; }, false},
        {5008, FTOPT, "股指期权", [](In in) { return futureOptionOf(in, "CFFEX") && productIn(in, {"IO", "MO", "HO"}); }, false},
        {5050, FTOPT, "ETF期权", stockOption, false},
        // Forex (trader type 512): "USDCNY" spot, "USDCNY_1M" forward,
        // "USDCNY_SWP_1M" swap.
        {5500, FOREX, "全部外汇", [](In in) { return isForeignIBMarket(in.market); }, false},
        {5501, FOREX, "外汇即期", [](In in) { return isForeignIBMarket(in.market) && !in.codeHas(CodeMark::Underscore); }, false},
        {5502, FOREX, "外汇远期", [](In in) { return isForeignIBMarket(in.market) && in.codeHas(CodeMark::Underscore) && !in.codeHas(CodeMark::Swap); }, false},
        {5503, FOREX, "外汇掉期", [](In in) { return isForeignIBMarket(in.market) && in.codeHas(CodeMark::Swap); }, false},
        // OTC (trader type 2097152).
        {5601, OTC, "全部场外", [](In in) { return isOtcMarket(in.market); }, false},
        {5602, OTC, "非标债权", [](In in) { return in.market == "07"; }, false},
        {5603, OTC, "非标股权", [](In in) { return in.market == "08"; }, false},
        {5604, OTC, "非标信托", [](In in) { return in.market == "09"; }, false},
        {5605, OTC, "非标特定资产", [](In in) { return in.market == "11"; }, false},
        {5606, OTC, "场外基金", [](In in) { return in.market == "OTC"; }, false},
        // All repurchases.
        {102000, STOCK, "全部回购", [](In in) { return exchangeRepo(in) || bankRepo(in); }, false},
    };
    // Foreign futures, named alike for trader types 64 and 2.
    const SysCategoryEntry foreign[] = {
        {102001, 0, "全部外盘期货", allAbroad, false},
        {102002, 0, "芝加哥商业交易所", abroadIs<2>, true},
        {102003, 0, "纽约商品交易所", abroadIs<3>, true},
        {102004, 0, "纽约商业交易所", abroadIs<4>, true},
        {102005, 0, "芝加哥期货交易所", abroadIs<5>, true},
        {102006, 0, "洲际交易所", abroadIs<6>, true},
        {102007, 0, "伦敦金属交易所", abroadIs<7>, true},
        {102008, 0, "新加坡交易所", abroadIs<8>, true},
        {102009, 0, "大阪交易所", abroadIs<9>, true},
        {102010, 0, "欧洲期货交易所", abroadIs<10>, true},
    };
    // Each foreign category is entered twice, first under FOREIGN and then under FUTURE. The 0 in
    // the list above only holds the place of the trader type and never reaches the table.
    for (const SysCategoryEntry& e : foreign) {
        for (int traderType : {FOREIGN, FUTURE}) {
            SysCategoryEntry row = e;
            row.traderType = traderType;
            t.push_back(row);
        }
    }
    // findSysCategory needs ascending ids. The sort has to be stable because the foreign ids occur
    // twice: the FOREIGN row stays before the FUTURE row of the same id.
    std::stable_sort(t.begin(), t.end(), [](const SysCategoryEntry& a, const SysCategoryEntry& b) { return a.id < b.id; });
    return t;
}

}  // namespace

// ---- the declared fields of SysRuleInput ----

namespace {

// The position of a text is its bit number, so the order must follow the enum. "_SWP_" contains
// "_", which is why 5502 asks for the underscore and also for the absence of the swap mark.
const char* const kCodeMarkTexts[] = {"_", "_SWP_", "(T+D)"};  // by CodeMark
// "50ETF" also occurs inside "科创50ETF", so rule 1506 has to exclude names that carry the Star50
// mark. It does not occur in "500ETF", where a second 0 stands before the E.
const char* const kNameMarkTexts[] = {"购", "沽", "50ETF", "科创50", "300ETF", "500ETF", "创业板", "100ETF"};  // by NameMark

// Sets bit i when the text contains mark i anywhere. With the code marks "USDCNY_1M" gives 1,
// "USDCNY_SWP_1M" gives 1 + 2 = 3 and "Au(T+D)" gives 4.
unsigned marksOf(const std::string& text, const char* const* marks, std::size_t count) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (text.find(marks[i]) != std::string::npos) bits |= 1u << i;
    return bits;
}

// Fields go into the key as fixed-width bytes (texts after their length), so
// that no field runs into the next and nothing is formatted.
template <typename T>
void appendBytes(std::string& key, T value) {
    // Copies the value as it lies in memory, so the width and byte order are the machine's own. T
    // must be a plain number: the bytes of a string object would hold its pointer and not its
    // text.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// The length in front keeps neighbouring texts apart: "AB" then "C" and "A" then "BC" would
// otherwise both add "ABC". The overloads need a real std::string, because a bare const char*
// would convert to bool and add a single character.
void appendField(std::string& key, const std::string& value) {
    appendBytes(key, static_cast<uint32_t>(value.size()));
    key += value;
}
void appendField(std::string& key, std::size_t value) { appendBytes(key, value); }
void appendField(std::string& key, int value) { appendBytes(key, value); }
void appendField(std::string& key, unsigned value) { appendBytes(key, value); }
void appendField(std::string& key, bool value) { key += value ? '1' : '0'; }
// Written as an int, so that the width does not depend on the enum's underlying type.
void appendField(std::string& key, ECodeKind value) { appendBytes(key, static_cast<int>(value)); }

}  // namespace

ECodeKind SysRuleInput::kind() const {
    // A negative m_kind means that no kind was given. The kind is then worked out from market and
    // code, and the result is not stored, so each further call does the work again.
    return m_kind >= 0 ? static_cast<ECodeKind>(m_kind) : codeKindOf(market, m_code);
}
std::size_t SysRuleInput::codeLength() const { return m_code.size(); }
bool SysRuleInput::codeDigits() const {
    return std::all_of(m_code.begin(), m_code.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// A code shorter than kCodeLead is returned whole, and an empty one gives an empty text.
std::string SysRuleInput::codeLead() const { return m_code.substr(0, kCodeLead); }
unsigned SysRuleInput::codeMarks() const {
    return marksOf(m_code, kCodeMarkTexts, sizeof kCodeMarkTexts / sizeof kCodeMarkTexts[0]);
}
namespace {

// Instrument names are in the host's code page (GBK); the name marks are
// written in UTF-8 and looked for in GBK, character by character (bytes that
// span two characters are no match). One pass over the name's characters
// tries, at each, the marks that begin with its first byte.
struct GbkNameMarks {
    std::vector<std::string> texts;  // by NameMark
    unsigned empty = 0;              // marks of no bytes: held by every name
    unsigned char byFirstByte[256] = {};
};

const GbkNameMarks& gbkNameMarks() {
    // The marks are converted once, at the first call; the language makes other threads wait until
    // that is done. Afterwards the object is only read, so it can be shared without a lock.
    static const GbkNameMarks marks = [] {
        GbkNameMarks gbk;
        for (const char* mark : kNameMarkTexts) {
            std::string text = mark;
            utils::safeUtf82Gbk(text);
            // The number of texts stored so far is the index of this mark, so the bit must be
            // computed before push_back adds the text.
            const unsigned bit = 1u << gbk.texts.size();
            if (text.empty()) {
                gbk.empty |= bit;
            } else {
                // Several marks may share a first byte. For '5' these are "50ETF" at index 2 and
                // "500ETF" at index 5, so its entry becomes 4 + 32 = 36; most bytes keep 0 and
                // cost nameMarks a single lookup.
                gbk.byFirstByte[static_cast<unsigned char>(text[0])] |= static_cast<unsigned char>(bit);
            }
            gbk.texts.push_back(text);
        }
        return gbk;
    }();
    return marks;
}

}  // namespace

unsigned SysRuleInput::nameMarks() const {
    // With a ninth mark the cast to unsigned char would drop its bit without a word, and the mark
    // would never be found; byFirstByte needs a wider type first.
    static_assert(sizeof kNameMarkTexts / sizeof kNameMarkTexts[0] <= 8, "byFirstByte holds 8 marks");
    const GbkNameMarks& marks = gbkNameMarks();
    const char* const name = m_name.data();
    const std::size_t size = m_name.size();
    unsigned bits = marks.empty;
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // Marks already found are masked out, so each is compared only until its first match. The
        // loop takes the lowest set bit and then clears it; __builtin_ctz is undefined for 0,
        // which the loop condition keeps away from it.
        for (unsigned left = marks.byFirstByte[lead] & ~bits; left != 0; left &= left - 1) {
            const unsigned mark = static_cast<unsigned>(__builtin_ctz(left));
            const std::string& text = marks.texts[mark];
            // The length test comes first, so memcmp never reads past the end of the name when a
            // mark begins near it.
            if (i + text.size() <= size && std::memcmp(name + i, text.data(), text.size()) == 0) bits |= 1u << mark;
        }
        // 0x81 is the lowest first byte of a two-byte GBK character. Stepping over both bytes
        // matters because the second may equal a letter such as 'E' or the first byte of another
        // character. A first byte at the very end counts as one byte. The step is one character
        // even after a match, so overlapping marks are found: "科创50ETF" gives 8 for "科创50" and 4
        // for "50ETF", together 12.
        i += lead >= 0x81 && i + 1 < size ? 2 : 1;
    }
    return bits;
}
std::string SysRuleInput::product() const {
    // The record's own product code goes first. Without one, the letters at the start of the code
    // serve: "IF2406" gives "IF", and a code that starts with a digit gives an empty product.
    if (m_instrument != nullptr && !m_instrument->ProductCode.empty()) return m_instrument->ProductCode;
    size_t n = 0;
    while (n < m_code.size() && ((m_code[n] >= 'a' && m_code[n] <= 'z') || (m_code[n] >= 'A' && m_code[n] <= 'Z')))
        ++n;
    return m_code.substr(0, n);
}
bool SysRuleInput::hasRecord() const { return m_instrument != nullptr; }
int SysRuleInput::instrumentType() const { return m_instrument != nullptr ? m_instrument->InstrumentType : 0; }
std::string SysRuleInput::abroadExchange() const {
    // A market that is not foreign gives an empty text, which equals none of the exchange names in
    // the abroadIs rules.
    if (!isAbroadFutureMarket(market)) return std::string();
    // Apart from "OF", a foreign market's name is itself the exchange, so no record is needed.
    if (market != "OF") return market;
    // For "OF" only the record knows the exchange. Without a record the code is still held by
    // 102001, but by none of 102002 to 102010.
    return m_instrument ? m_instrument->AbroadExchangeID : std::string();
}
std::string SysRuleInput::goldCode() const { return isGoldMarket(market) ? m_code : std::string(); }
// Judged from the code alone; future and futureOption add the market test.
bool SysRuleInput::futureOptionCode() const { return isFutureOptionInstrument(m_code); }
bool SysRuleInput::bankBond() const { return isBankBondStock(market, m_code); }
std::string SysRuleInput::bankBondType() const {
    // The length is tested before the substring is taken, since substr throws when its start lies
    // beyond the end of the text. An empty result stands for no type.
    if (m_code.size() != 6 || !bankBond() || !codeDigits()) return std::string();
    return m_code.substr(2, 2);
}
bool SysRuleInput::ggtVirtualCode() const { return isGgtVirtualCode(m_code); }

// The market goes first and then every field of PQ_SYS_RULE_FIELDS in the order of that list.
// Equal keys thus mean equal answers for what is listed, so a rule that reads anything else could
// give different results for inputs with the same key.
void SysRuleInput::appendKey(std::string& key) const {
    appendField(key, market);
// Calls the method that has the field's name; the cast to the declared type picks the appendField
// overload and with it the width in the key.
#define PQ_SYS_RULE_FIELD_KEY(type, field) appendField(key, static_cast<type>(field()));
    PQ_SYS_RULE_FIELDS(PQ_SYS_RULE_FIELD_KEY)
#undef PQ_SYS_RULE_FIELD_KEY
}

const std::vector<SysCategoryEntry>& sysCategoryTable() {
    // Built at the first call and not changed afterwards, so the pointers that findSysCategory
    // returns stay valid while the program runs.
    static const std::vector<SysCategoryEntry> table = makeTable();
    return table;
}

const SysCategoryEntry* findSysCategory(int id) {
    const std::vector<SysCategoryEntry>& t = sysCategoryTable();
    // lower_bound stops at the first row whose id is not below the one sought. For a foreign id
    // such as 102002 that is the FOREIGN row; the FUTURE row comes right after it and is reached
    // only through the table itself.
    auto it = std::lower_bound(t.begin(), t.end(), id, [](const SysCategoryEntry& e, int v) { return e.id < v; });
    // The id is compared again because the search also stops at a larger one: 1023 has no row and
    // lands on 1055, so the result is null.
    return (it != t.end() && it->id == id) ? &*it : nullptr;
}

}  // namespace pqservice
