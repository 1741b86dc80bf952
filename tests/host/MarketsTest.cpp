/*
 * Checks by tables how utils classifies markets and security codes. Market predicates are run
 * against whole rows, so one that accepts too much fails just like one that refuses too much.
 * Further tests cover the exchange behind a short futures market name, the kind of a security from
 * market and code, the repurchase and bond rules, and the shape of futures option codes. A new
 * market needs a row in kCases; a new predicate needs an entry in kPredicates and its name in each
 * row that it accepts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/utils/Markets.h"

namespace {

using Predicate = bool (*)(const std::string&);

struct NamedPredicate {
    const char* name;
    Predicate test;
};

// The rows of kCases refer to these entries by name. A misspelt name there matches nothing, so the
// predicate that does accept the market is expected to refuse it and the check fails.
const NamedPredicate kPredicates[] = {
    {"Shanghai", utils::isShanghaiMarket},       {"Shenzhen", utils::isShenzhenMarket},
    {"Stock", utils::isStockMarket},             {"StockOption", utils::isStockOptionMarket},
    {"New3Board", utils::isNew3BoardMarket},     {"BJ", utils::isBJMarket},
    {"HGT", utils::isHGTMarket},                 {"SGT", utils::isSGTMarket},
    {"HK", utils::isHKMarket},                   {"Future", utils::isFutureMarket},
    {"FutureOption", utils::isFutureOptionMarket}, {"Zhongjin", utils::isZhongjinFuture},
    {"AbroadFuture", utils::isAbroadFutureMarket}, {"Foreign", utils::isForeignMarket},
    {"ForeignIB", utils::isForeignIBMarket},     {"Gold", utils::isGoldMarket},
    {"Bank", utils::isBankMarket},               {"Otc", utils::isOtcMarket},
};

struct MarketCase {
    const char* market;
    std::vector<std::string> accepted;  // names of the predicates that accept it; all others refuse
};

// Full names of domestic exchanges count as Future and FutureOption at once, while the short forms
// split: SF is Future only, SFO is FutureOption only. Zhongjin goes with CFFEX, IF and IFO. Texts
// are matched whole and by case, so "sh" and "SHX" are refused, and "7" is not "07".
const MarketCase kCases[] = {
    {"SH", {"Shanghai", "Stock"}},
    {"SZ", {"Shenzhen", "Stock"}},
    {"BJ", {"BJ", "Stock"}},
    {"NEEQ", {"New3Board"}},
    {"SHO", {"StockOption"}},
    {"SZO", {"StockOption"}},
    {"HGT", {"HGT"}},
    {"SGT", {"SGT"}},
    {"HK", {"HK"}},
    {"SHFE", {"Future", "FutureOption"}},
    {"DCE", {"Future", "FutureOption"}},
    {"CZCE", {"Future", "FutureOption"}},
    {"INE", {"Future", "FutureOption"}},
    {"GFEX", {"Future", "FutureOption"}},
    {"CFFEX", {"Future", "FutureOption", "Zhongjin"}},
    {"SF", {"Future"}},
    {"DF", {"Future"}},
    {"ZF", {"Future"}},
    {"GF", {"Future"}},
    {"IF", {"Future", "Zhongjin"}},
    {"SFO", {"FutureOption"}},
    {"IFO", {"FutureOption", "Zhongjin"}},
    {"GFO", {"FutureOption"}},
    {"CME", {"AbroadFuture", "Foreign"}},
    {"LME", {"AbroadFuture", "Foreign"}},
    {"HKEX", {"AbroadFuture", "Foreign"}},
    {"OF", {"AbroadFuture", "Foreign"}},
    {"CFETS", {"ForeignIB"}},
    {"SGE", {"Gold"}},
    {"BANK", {"Bank"}},
    {"OTC", {"Otc"}},
    {"07", {"Otc"}},
    {"11", {"Otc"}},
    // Known but accepted by no predicate, and texts that are no market.
    {"SOTC", {}},
    {"WSS", {}},
    {"sh", {}},
    {"SHX", {}},
    {"S", {}},
    {"", {}},
    {"7", {}},
};

TEST(Markets, EveryMarketIsAcceptedByExactlyItsPredicates) {
    for (const MarketCase& c : kCases) {
        for (const NamedPredicate& p : kPredicates) {
            bool expected = false;
            // An empty list leaves expected false, so such a market must be refused by every
            // predicate. For SF only Future turns it true. The comparison is by content, as the
            // left side is a std::string.
            for (const std::string& name : c.accepted) expected = expected || name == p.name;
            EXPECT_EQ(expected, p.test(c.market)) << "market \"" << c.market << "\" predicate " << p.name;
        }
    }
}

// The exchanges of the catalogue's futures base map: the domestic six are
// futures exchanges that list options, every other one a foreign (abroad)
// futures exchange, each with no other kind.
TEST(Markets, EveryExchangeOfTheFuturesBaseMapHasItsKind) {
    const std::vector<std::string> foreign = {"OSE",   "LPPM", "CBF", "LBMA", "NYB", "EUREX", "COMEX",
                                              "CME",   "ICE",  "CBOT", "SGX", "LME", "NYMEX"};
    // CFFEX is left out because it also answers to Zhongjin; it has its own check at the end of
    // the loop.
    const std::vector<std::string> domestic = {"SHFE", "DCE", "CZCE", "INE", "GFEX"};
    for (const NamedPredicate& p : kPredicates) {
        // Made a std::string so that == below compares characters and not pointers.
        const std::string name = p.name;
        for (const std::string& market : foreign)
            EXPECT_EQ(name == "AbroadFuture" || name == "Foreign", p.test(market)) << market << " " << name;
        for (const std::string& market : domestic)
            EXPECT_EQ(name == "Future" || name == "FutureOption", p.test(market)) << market << " " << name;
        EXPECT_EQ(name == "Future" || name == "FutureOption" || name == "Zhongjin", p.test("CFFEX")) << name;
    }
}

TEST(Markets, FutureExchangeOfForms) {
    // The futures form, the option form and the full name all lead to the full exchange name: SF
    // and SFO give SHFE, GFEX gives itself.
    EXPECT_EQ("SHFE", utils::futureExchangeOf("SF"));
    EXPECT_EQ("SHFE", utils::futureExchangeOf("SFO"));
    EXPECT_EQ("CFFEX", utils::futureExchangeOf("IF"));
    EXPECT_EQ("GFEX", utils::futureExchangeOf("GFEX"));
    EXPECT_EQ("", utils::futureExchangeOf("SH"));
    // Foreign exchanges give the empty text as well, though CME counts as a futures market in the
    // table above.
    EXPECT_EQ("", utils::futureExchangeOf("CME"));
}

struct CodeCase {
    const char* market;
    const char* code;
    utils::ECodeKind kind;
};

// The kind depends on market and code together: 600000 is an A share under SH and nothing under
// SZ, and 430017 is an A share under BJ but a NEEQ stock under NEEQ. What fits no row gives
// CK_NONE.
TEST(Markets, CodeTableKinds) {
    const CodeCase cases[] = {
        {"SH", "600000", utils::CK_A_SHARE},       {"SH", "688981", utils::CK_A_SHARE},
        {"SZ", "000001", utils::CK_A_SHARE},       {"SZ", "300750", utils::CK_A_SHARE},
        {"BJ", "830799", utils::CK_A_SHARE},       {"BJ", "920002", utils::CK_A_SHARE},
        {"SH", "900901", utils::CK_B_SHARE},       {"SZ", "200002", utils::CK_B_SHARE},
        {"SH", "510300", utils::CK_FUND},          {"SZ", "159919", utils::CK_FUND},
        {"SH", "019547", utils::CK_TREASURY_BOND}, {"SZ", "101901", utils::CK_TREASURY_BOND},
        {"SH", "113050", utils::CK_CONVERTIBLE_BOND}, {"SZ", "128136", utils::CK_CONVERTIBLE_BOND},
        {"SH", "204001", utils::CK_SH_PLEDGE_REPO}, {"SH", "205001", utils::CK_SH_QUOTE_REPO},
        {"SZ", "131810", utils::CK_SZ_PLEDGE_REPO}, {"SZ", "119901", utils::CK_SZ_QUOTE_REPO},
        {"SZ", "149999", utils::CK_CORPORATE_BOND},
        // The longest prefix wins: SZ 1016 before SZ 10.
        {"SZ", "101603", utils::CK_SZ_BOND_SUB},
        // Wrong market, wrong length, not digits.
        {"SZ", "600000", utils::CK_NONE},          {"SH", "60000", utils::CK_NONE},
        {"SH", "6000001", utils::CK_NONE},         {"SH", "60000a", utils::CK_NONE},
        {"HGT", "00700", utils::CK_NONE},          {"SH", "", utils::CK_NONE},
        // The first and last rows of each market's table; a code whose first
        // digit alone fits; markets of a code market's length and first letter.
        {"SH", "751001", utils::CK_SH_BOND_SUB},  {"SZ", "000002", utils::CK_A_SHARE},
        {"BJ", "430017", utils::CK_A_SHARE},       {"BJ", "889001", utils::CK_BJ_IPO_SUB},
        {"NEEQ", "430017", utils::CK_NEEQ_STOCK},  {"NEEQ", "420001", utils::CK_NEEQ_DELISTED},
        {"SH", "609000", utils::CK_NONE},          {"SX", "600000", utils::CK_NONE},
        {"NEEX", "430017", utils::CK_NONE},        {"S", "600000", utils::CK_NONE},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(c.kind, utils::codeKindOf(c.market, c.code)) << c.market << " " << c.code;
}

TEST(Markets, RepurchaseAndBondRules) {
    EXPECT_TRUE(utils::isStock("SH", "600000"));
    EXPECT_FALSE(utils::isStock("SH", "510300"));
    // The same code is an A share under BJ in the code table; under NEEQ it is no stock in this
    // sense.
    EXPECT_FALSE(utils::isStock("NEEQ", "830799"));
    EXPECT_TRUE(utils::isSHPledgeRepurchase("SH", "204001"));
    EXPECT_FALSE(utils::isSHPledgeRepurchase("SZ", "204001"));
    EXPECT_TRUE(utils::isShanghaiQuotationRepurchase("SH", "205001"));
    // The two Shanghai repurchase kinds exclude each other: 204001 is a pledge repurchase, 205001
    // a quotation one.
    EXPECT_FALSE(utils::isShanghaiQuotationRepurchase("SH", "204001"));
    EXPECT_TRUE(utils::isSZPledgeRepurchase("SZ", "131810"));
    EXPECT_TRUE(utils::isShenzhenQuotationRepurchase("SZ", "119901"));
    EXPECT_FALSE(utils::isShenzhenQuotationRepurchase("SZ", "131810"));

    EXPECT_TRUE(utils::isBankBondStock("BANK", "230004"));
    // Being in the BANK market is not enough: R001, IBO001 and an empty code are refused. Nor is
    // the code enough, as 230004 under SH shows.
    EXPECT_FALSE(utils::isBankBondStock("BANK", "R001"));
    EXPECT_FALSE(utils::isBankBondStock("BANK", "IBO001"));
    EXPECT_FALSE(utils::isBankBondStock("BANK", ""));
    EXPECT_FALSE(utils::isBankBondStock("SH", "230004"));

    // The last argument is the mode. Mode 1 takes in the convertible bond 113050, which mode 0
    // refuses, but a share such as 600000 stays out even then.
    EXPECT_TRUE(utils::isFiccBondStock("SH", "019547", 0));
    EXPECT_TRUE(utils::isFiccBondStock("SZ", "149999", 0));
    EXPECT_FALSE(utils::isFiccBondStock("SH", "113050", 0));  // convertible: not in mode 0
    EXPECT_TRUE(utils::isFiccBondStock("SH", "113050", 1));
    EXPECT_FALSE(utils::isFiccBondStock("SH", "600000", 1));
}

TEST(Markets, FutureOptionCodes) {
    // These have one or two letters, three or four digits, C or P with a hyphen on both sides or
    // on neither, and a strike that may have a fraction. SR409C5000 splits into SR, 409, C, 5000,
    // and sc2407P600.5 into sc, 2407, P, 600.5.
    for (const char* code : {"cu2406C70000", "m2409-P-3000", "SR409C5000", "IO2406-C-3500", "MO2406-P-5000",
                             "au2412C560", "sc2407P600.5", "i2409-C-800"})
        EXPECT_TRUE(utils::isFutureOptionInstrument(code)) << code;
    // Near misses: no option part (cu2406), no product and month (C70000), two month digits
    // (cu24C7), three letters (abc), a letter other than C or P, no strike, text after the strike,
    // a doubled hyphen, and a point with no digits after it. Codes of digits alone are refused
    // too.
    for (const char* code : {"cu2406", "IF2406", "", "C70000", "cu24C7", "abc2406C100", "cu2406X100", "cu2406C",
                             "cu2406C70000x", "cu2406--C100", "cu2406C1.", "600000", "10004578"})
        EXPECT_FALSE(utils::isFutureOptionInstrument(code)) << code;
}

}  // namespace
