#pragma once
#include <string>

// Market classification. Every predicate reads the one market table of
// Markets.cpp; a market text not in the table is refused by all of them.
// Codes are matched whole and case-sensitively ("sh" is no market).
namespace utils {

bool isShanghaiMarket(const std::string& market);      // SH
bool isShenzhenMarket(const std::string& market);      // SZ
bool isStockMarket(const std::string& market);         // SH, SZ, BJ
bool isStockOptionMarket(const std::string& market);   // SHO, SZO
bool isNew3BoardMarket(const std::string& market);     // NEEQ
bool isBJMarket(const std::string& market);            // BJ
bool isHGTMarket(const std::string& market);           // HGT
bool isSGTMarket(const std::string& market);           // SGT
bool isHKMarket(const std::string& market);            // HK
// Domestic futures exchanges and their futures forms.
bool isFutureMarket(const std::string& market);
// The option forms and the domestic exchanges that list options.
bool isFutureOptionMarket(const std::string& market);
bool isZhongjinFuture(const std::string& market);      // CFFEX, IF, IFO
// Abroad futures exchanges (every foreign exchange of the catalogue's futures
// base map, and HKEX) and the abroad futures market "OF".
bool isAbroadFutureMarket(const std::string& market);
bool isForeignMarket(const std::string& market);       // the abroad futures markets
bool isForeignIBMarket(const std::string& market);     // CFETS, FX
bool isGoldMarket(const std::string& market);          // SGE
bool isBankMarket(const std::string& market);          // BANK
bool isOtcMarket(const std::string& market);           // OTC, 07, 08, 09, 11 (not SOTC)

// The domestic futures exchange of a futures or futures-option market
// ("SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX"; "SF" and "SFO" give "SHFE"),
// the empty text for any other market.
std::string futureExchangeOf(const std::string& market);

// Code rules.
// A futures option code: product letters (one or two), the delivery month
// (three or four digits), an optional '-', 'C' or 'P', an optional '-', the
// strike (digits, optionally with a decimal part): "cu2406C70000",
// "m2409-P-3000", "SR409C5000", "IO2406-C-3500".
bool isFutureOptionInstrument(const std::string& code);

// Kinds of exchange codes, from the one code table of Markets.cpp (market,
// code prefix, code length). Codes of SH, SZ and BJ are six digits.
enum ECodeKind {
    CK_NONE = 0,
    CK_A_SHARE,            // SH 600 601 603 605 688 689; SZ 000 001 002 003 300 301; BJ 43 83 87 920
    CK_B_SHARE,            // SH 900; SZ 200
    CK_FUND,               // SH 50 51 52 56 58; SZ 15 16 18
    CK_TREASURY_BOND,      // SH 010 019 020; SZ 10
    CK_CORPORATE_BOND,     // SH 12 13 14 15 16 17 18; SZ 111 112 114 133 134 148 149
    CK_CONVERTIBLE_BOND,   // SH 110 111 113 118; SZ 123 127 128
    CK_SH_PLEDGE_REPO,     // SH 204
    CK_SH_QUOTE_REPO,      // SH 205
    CK_SZ_PLEDGE_REPO,     // SZ 1318
    CK_SZ_QUOTE_REPO,      // SZ 1199
    CK_SH_IPO_SUB,         // SH 730 780 787 (new share subscription)
    CK_SH_ALLOTMENT,       // SH 700 760 (rights issue)
    CK_SH_CB_SUB,          // SH 733 754 783 (convertible bond subscription)
    CK_SH_ADD_ISSUE,       // SH 731 781 (additional issue)
    CK_SH_BOND_SUB,        // SH 751 (bond subscription)
    CK_SZ_ALLOTMENT,       // SZ 080 380
    CK_SZ_CB_SUB,          // SZ 070 370
    CK_SZ_BOND_SUB,        // SZ 1016
    CK_BJ_IPO_SUB,         // BJ 889
    CK_NEEQ_STOCK,         // NEEQ 43 83 87
    CK_NEEQ_DELISTED,      // NEEQ 400 420 (delisted board)
};
// The kind of a code on its market (CK_NONE when no rule of the table fits).
ECodeKind codeKindOf(const std::string& market, const std::string& code);

// A shares by code prefix per market (SH, SZ, BJ).
bool isStock(const std::string& market, const std::string& code);
// Shanghai quotation repurchase: SH 205xxx.
bool isShanghaiQuotationRepurchase(const std::string& market, const std::string& code);
// Shenzhen quotation repurchase: SZ 1199xx.
bool isShenzhenQuotationRepurchase(const std::string& market, const std::string& code);
// Shenzhen pledge repurchase: SZ 1318xx (R-001 is 131810).
bool isSZPledgeRepurchase(const std::string& market, const std::string& code);
// Shanghai pledge repurchase: SH 204xxx (GC001 is 204001).
bool isSHPledgeRepurchase(const std::string& market, const std::string& code);
// An interbank bond: a BANK code that begins with a digit (interbank
// repurchases and lendings, "R001", "DR007", "OR007", "IBO001", do not).
bool isBankBondStock(const std::string& market, const std::string& code);
// A bond of the exchanges' fixed-income trading: mode 0 the interest-bearing
// bonds (treasury, local government, corporate), any other mode also the
// convertible bonds.
bool isFiccBondStock(const std::string& market, const std::string& code, int mode);

}  // namespace utils
