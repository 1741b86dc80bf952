#include "Markets.h"

#include <cstdint>
#include <string_view>

namespace utils {

namespace {

// Market properties; each predicate of Markets.h tests one of them.
enum MarketFlag : uint32_t {
    M_SHANGHAI = 1u << 0,
    M_SHENZHEN = 1u << 1,
    M_STOCK = 1u << 2,
    M_STOCK_OPTION = 1u << 3,
    M_NEW3BOARD = 1u << 4,
    M_BJ = 1u << 5,
    M_HGT = 1u << 6,
    M_SGT = 1u << 7,
    M_HK = 1u << 8,
    M_FUTURE = 1u << 9,
    M_FUTURE_OPTION = 1u << 10,
    M_ZHONGJIN = 1u << 11,
    M_ABROAD_FUTURE = 1u << 12,
    M_FOREIGN = 1u << 13,
    M_FOREIGN_IB = 1u << 14,
    M_GOLD = 1u << 15,
    M_BANK = 1u << 16,
    M_OTC = 1u << 17,
};

struct MarketRow {
    std::string_view code;
    uint32_t flags;
    std::string_view exchange;  // domestic futures exchange of futures markets
};

constexpr uint32_t ABROAD = M_ABROAD_FUTURE | M_FOREIGN;

// The market vocabulary: every market code the host knows and what it is.
constexpr MarketRow kMarkets[] = {
    // Exchange stock markets.
    {"SH", M_SHANGHAI | M_STOCK, ""},                  // Shanghai Stock Exchange
    {"SZ", M_SHENZHEN | M_STOCK, ""},                  // Shenzhen Stock Exchange
    {"BJ", M_BJ | M_STOCK, ""},                        // Beijing Stock Exchange
    {"NEEQ", M_NEW3BOARD, ""},                         // New Third Board
    // Stock options.
    {"SHO", M_STOCK_OPTION, ""},                       // Shanghai stock options
    {"SZO", M_STOCK_OPTION, ""},                       // Shenzhen stock options
    // Hong Kong and the connect markets.
    {"HGT", M_HGT, ""},                                // Shanghai-Hong Kong connect
    {"SGT", M_SGT, ""},                                // Shenzhen-Hong Kong connect
    {"HK", M_HK, ""},                                  // Hong Kong exchange
    // Domestic futures exchanges: each lists options too.
    {"SHFE", M_FUTURE | M_FUTURE_OPTION, "SHFE"},      // Shanghai Futures Exchange
    {"DCE", M_FUTURE | M_FUTURE_OPTION, "DCE"},        // Dalian Commodity Exchange
    {"CZCE", M_FUTURE | M_FUTURE_OPTION, "CZCE"},      // Zhengzhou Commodity Exchange
    {"CFFEX", M_FUTURE | M_FUTURE_OPTION | M_ZHONGJIN, "CFFEX"},  // China Financial Futures Exchange
    {"INE", M_FUTURE | M_FUTURE_OPTION, "INE"},        // Shanghai International Energy Exchange
    {"GFEX", M_FUTURE | M_FUTURE_OPTION, "GFEX"},      // Guangzhou Futures Exchange
    // Futures forms of the exchanges.
    {"SF", M_FUTURE, "SHFE"},
    {"DF", M_FUTURE, "DCE"},
    {"ZF", M_FUTURE, "CZCE"},
    {"IF", M_FUTURE | M_ZHONGJIN, "CFFEX"},
    {"GF", M_FUTURE, "GFEX"},
    // Option forms of the exchanges.
    {"SFO", M_FUTURE_OPTION, "SHFE"},
    {"DFO", M_FUTURE_OPTION, "DCE"},
    {"ZFO", M_FUTURE_OPTION, "CZCE"},
    {"IFO", M_FUTURE_OPTION | M_ZHONGJIN, "CFFEX"},
    {"GFO", M_FUTURE_OPTION, "GFEX"},
    // Abroad futures: the market of abroad futures instruments (their
    // AbroadExchangeID names the exchange) and the exchanges themselves.
    {"OF", ABROAD, ""},
    {"CME", ABROAD, ""},
    {"COMEX", ABROAD, ""},
    {"NYMEX", ABROAD, ""},
    {"CBOT", ABROAD, ""},
    {"ICE", ABROAD, ""},
    {"LME", ABROAD, ""},
    {"SGX", ABROAD, ""},
    {"OSE", ABROAD, ""},
    {"EUREX", ABROAD, ""},
    {"LPPM", ABROAD, ""},                              // London Platinum and Palladium Market
    {"CBF", ABROAD, ""},
    {"LBMA", ABROAD, ""},                              // London Bullion Market Association
    {"NYB", ABROAD, ""},                               // New York Board of Trade
    {"HKEX", ABROAD, ""},                              // Hong Kong futures (HKFE)
    // Foreign exchange (interbank foreign currency).
    {"CFETS", M_FOREIGN_IB, ""},                       // interbank foreign currency market
    {"FX", M_FOREIGN_IB, ""},                          // forex quotes
    // Gold, bank, OTC.
    {"SGE", M_GOLD, ""},                               // Shanghai Gold Exchange
    {"BANK", M_BANK, ""},                              // interbank bond market
    {"OTC", M_OTC, ""},                                // OTC funds and products
    {"07", M_OTC, ""},                                 // non-standard debt
    {"08", M_OTC, ""},                                 // non-standard equity
    {"09", M_OTC, ""},                                 // non-standard trust
    {"11", M_OTC, ""},                                 // non-standard specific assets
    // Known markets that no predicate accepts.
    {"WSS", 0, ""},                                    // all securities of the data vendor
    {"SOTC", 0, ""},                                   // securities-company OTC market
};

const MarketRow* findMarket(const std::string& market) {
    // Length and first byte before the bytes: most rows differ there.
    const std::size_t size = market.size();
    if (size == 0) return nullptr;
    const char first = market[0];
    for (const MarketRow& row : kMarkets)
        if (row.code.size() == size && row.code[0] == first && row.code == market) return &row;
    return nullptr;
}

bool hasFlag(const std::string& market, uint32_t flag) {
    const MarketRow* row = findMarket(market);
    return row != nullptr && (row->flags & flag) != 0;
}

struct CodeRow {
    std::string_view market;
    std::string_view prefix;
    unsigned length;  // whole code length; all digits
    ECodeKind kind;
};

// The code vocabulary of the exchange markets; the longest fitting prefix wins.
constexpr CodeRow kCodes[] = {
    {"SH", "600", 6, CK_A_SHARE}, {"SH", "601", 6, CK_A_SHARE}, {"SH", "603", 6, CK_A_SHARE},
    {"SH", "605", 6, CK_A_SHARE}, {"SH", "688", 6, CK_A_SHARE}, {"SH", "689", 6, CK_A_SHARE},
    {"SH", "900", 6, CK_B_SHARE},
    {"SH", "50", 6, CK_FUND}, {"SH", "51", 6, CK_FUND}, {"SH", "52", 6, CK_FUND},
    {"SH", "56", 6, CK_FUND}, {"SH", "58", 6, CK_FUND},
    {"SH", "010", 6, CK_TREASURY_BOND}, {"SH", "019", 6, CK_TREASURY_BOND}, {"SH", "020", 6, CK_TREASURY_BOND},
    {"SH", "12", 6, CK_CORPORATE_BOND}, {"SH", "13", 6, CK_CORPORATE_BOND}, {"SH", "14", 6, CK_CORPORATE_BOND},
    {"SH", "15", 6, CK_CORPORATE_BOND}, {"SH", "16", 6, CK_CORPORATE_BOND}, {"SH", "17", 6, CK_CORPORATE_BOND},
    {"SH", "18", 6, CK_CORPORATE_BOND},
    {"SH", "110", 6, CK_CONVERTIBLE_BOND}, {"SH", "111", 6, CK_CONVERTIBLE_BOND},
    {"SH", "113", 6, CK_CONVERTIBLE_BOND}, {"SH", "118", 6, CK_CONVERTIBLE_BOND},
    {"SH", "204", 6, CK_SH_PLEDGE_REPO}, {"SH", "205", 6, CK_SH_QUOTE_REPO},
    {"SH", "730", 6, CK_SH_IPO_SUB}, {"SH", "780", 6, CK_SH_IPO_SUB}, {"SH", "787", 6, CK_SH_IPO_SUB},
    {"SH", "700", 6, CK_SH_ALLOTMENT}, {"SH", "760", 6, CK_SH_ALLOTMENT},
    {"SH", "733", 6, CK_SH_CB_SUB}, {"SH", "754", 6, CK_SH_CB_SUB}, {"SH", "783", 6, CK_SH_CB_SUB},
    {"SH", "731", 6, CK_SH_ADD_ISSUE}, {"SH", "781", 6, CK_SH_ADD_ISSUE},
    {"SH", "751", 6, CK_SH_BOND_SUB},

    {"SZ", "000", 6, CK_A_SHARE}, {"SZ", "001", 6, CK_A_SHARE}, {"SZ", "002", 6, CK_A_SHARE},
    {"SZ", "003", 6, CK_A_SHARE}, {"SZ", "300", 6, CK_A_SHARE}, {"SZ", "301", 6, CK_A_SHARE},
    {"SZ", "200", 6, CK_B_SHARE},
    {"SZ", "15", 6, CK_FUND}, {"SZ", "16", 6, CK_FUND}, {"SZ", "18", 6, CK_FUND},
    {"SZ", "10", 6, CK_TREASURY_BOND},
    {"SZ", "111", 6, CK_CORPORATE_BOND}, {"SZ", "112", 6, CK_CORPORATE_BOND}, {"SZ", "114", 6, CK_CORPORATE_BOND},
    {"SZ", "133", 6, CK_CORPORATE_BOND}, {"SZ", "134", 6, CK_CORPORATE_BOND}, {"SZ", "148", 6, CK_CORPORATE_BOND},
    {"SZ", "149", 6, CK_CORPORATE_BOND},
    {"SZ", "123", 6, CK_CONVERTIBLE_BOND}, {"SZ", "127", 6, CK_CONVERTIBLE_BOND},
    {"SZ", "128", 6, CK_CONVERTIBLE_BOND},
    {"SZ", "1318", 6, CK_SZ_PLEDGE_REPO}, {"SZ", "1199", 6, CK_SZ_QUOTE_REPO},
    {"SZ", "080", 6, CK_SZ_ALLOTMENT}, {"SZ", "380", 6, CK_SZ_ALLOTMENT},
    {"SZ", "070", 6, CK_SZ_CB_SUB}, {"SZ", "370", 6, CK_SZ_CB_SUB},
    {"SZ", "1016", 6, CK_SZ_BOND_SUB},

    {"BJ", "43", 6, CK_A_SHARE}, {"BJ", "83", 6, CK_A_SHARE}, {"BJ", "87", 6, CK_A_SHARE},
    {"BJ", "920", 6, CK_A_SHARE}, {"BJ", "889", 6, CK_BJ_IPO_SUB},

    {"NEEQ", "43", 6, CK_NEEQ_STOCK}, {"NEEQ", "83", 6, CK_NEEQ_STOCK}, {"NEEQ", "87", 6, CK_NEEQ_STOCK},
    {"NEEQ", "400", 6, CK_NEEQ_DELISTED}, {"NEEQ", "420", 6, CK_NEEQ_DELISTED},
};

bool allDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether text begins with head, byte by byte: the texts of the code table
// are a few bytes long.
bool startsWith(const std::string& text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (text[i] != head[i]) return false;
    return true;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isShanghaiMarket(const std::string& m) { return hasFlag(m, M_SHANGHAI); }
bool isShenzhenMarket(const std::string& m) { return hasFlag(m, M_SHENZHEN); }
bool isStockMarket(const std::string& m) { return hasFlag(m, M_STOCK); }
bool isStockOptionMarket(const std::string& m) { return hasFlag(m, M_STOCK_OPTION); }
bool isNew3BoardMarket(const std::string& m) { return hasFlag(m, M_NEW3BOARD); }
bool isBJMarket(const std::string& m) { return hasFlag(m, M_BJ); }
bool isHGTMarket(const std::string& m) { return hasFlag(m, M_HGT); }
bool isSGTMarket(const std::string& m) { return hasFlag(m, M_SGT); }
bool isHKMarket(const std::string& m) { return hasFlag(m, M_HK); }
bool isFutureMarket(const std::string& m) { return hasFlag(m, M_FUTURE); }
bool isFutureOptionMarket(const std::string& m) { return hasFlag(m, M_FUTURE_OPTION); }
bool isZhongjinFuture(const std::string& m) { return hasFlag(m, M_ZHONGJIN); }
bool isAbroadFutureMarket(const std::string& m) { return hasFlag(m, M_ABROAD_FUTURE); }
bool isForeignMarket(const std::string& m) { return hasFlag(m, M_FOREIGN); }
bool isForeignIBMarket(const std::string& m) { return hasFlag(m, M_FOREIGN_IB); }
bool isGoldMarket(const std::string& m) { return hasFlag(m, M_GOLD); }
bool isBankMarket(const std::string& m) { return hasFlag(m, M_BANK); }
bool isOtcMarket(const std::string& m) { return hasFlag(m, M_OTC); }

std::string futureExchangeOf(const std::string& market) {
    const MarketRow* row = findMarket(market);
    return row ? std::string(row->exchange) : std::string();
}

bool isFutureOptionInstrument(const std::string& code) {
    size_t i = 0, n = code.size();
    size_t letters = 0;
    while (i < n && isLetter(code[i])) ++i, ++letters;
    if (letters < 1 || letters > 2) return false;
    size_t month = 0;
    while (i < n && isDigit(code[i])) ++i, ++month;
    if (month < 3 || month > 4) return false;
    if (i < n && code[i] == '-') ++i;
    if (i >= n || (code[i] != 'C' && code[i] != 'P')) return false;
    ++i;
    if (i < n && code[i] == '-') ++i;
    size_t strike = 0;
    while (i < n && isDigit(code[i])) ++i, ++strike;
    if (strike == 0) return false;
    if (i < n && code[i] == '.') {
        ++i;
        size_t decimals = 0;
        while (i < n && isDigit(code[i])) ++i, ++decimals;
        if (decimals == 0) return false;
    }
    return i == n;
}

namespace {

constexpr std::size_t kCodeRowCount = sizeof kCodes / sizeof kCodes[0];

// The rows of one market stand together in kCodes, and no prefix is empty:
// codeKindOf reads a market's rows as one run and tests a prefix's first
// digit before the rest.
constexpr bool codeRowsOfAMarketStandTogether() {
    for (std::size_t i = 0; i < kCodeRowCount; ++i) {
        if (kCodes[i].prefix.empty()) return false;
        for (std::size_t j = i + 1; j < kCodeRowCount; ++j)
            if (kCodes[j].market == kCodes[i].market && kCodes[j - 1].market != kCodes[i].market) return false;
    }
    return true;
}
static_assert(codeRowsOfAMarketStandTogether(), "the code rows of a market stand together, each with a prefix");

// The run of kCodes rows of each market, in table order.
struct CodeMarket {
    std::string_view market;
    std::size_t begin, end;
};

constexpr std::size_t codeMarketCount() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kCodeRowCount; ++i)
        if (i == 0 || kCodes[i].market != kCodes[i - 1].market) ++n;
    return n;
}

struct CodeMarkets {
    CodeMarket runs[codeMarketCount()];
};

constexpr CodeMarkets makeCodeMarkets() {
    CodeMarkets m{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kCodeRowCount; ++i) {
        if (i == 0 || kCodes[i].market != kCodes[i - 1].market) m.runs[n++] = CodeMarket{kCodes[i].market, i, i};
        m.runs[n - 1].end = i + 1;
    }
    return m;
}

constexpr CodeMarkets kCodeMarkets = makeCodeMarkets();

}  // namespace

ECodeKind codeKindOf(const std::string& market, const std::string& code) {
    if (code.empty() || !allDigits(code)) return CK_NONE;
    const std::string_view wanted(market);
    for (const CodeMarket& run : kCodeMarkets.runs) {
        if (run.market != wanted) continue;
        const CodeRow* best = nullptr;
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const CodeRow& row = kCodes[i];
            if (row.length != code.size() || row.prefix[0] != code[0]) continue;
            if (!startsWith(code, row.prefix)) continue;
            if (best == nullptr || row.prefix.size() > best->prefix.size()) best = &row;
        }
        return best ? best->kind : CK_NONE;
    }
    return CK_NONE;
}

bool isStock(const std::string& market, const std::string& code) { return codeKindOf(market, code) == CK_A_SHARE; }

bool isShanghaiQuotationRepurchase(const std::string& market, const std::string& code) {
    return codeKindOf(market, code) == CK_SH_QUOTE_REPO;
}

bool isShenzhenQuotationRepurchase(const std::string& market, const std::string& code) {
    return codeKindOf(market, code) == CK_SZ_QUOTE_REPO;
}

bool isSZPledgeRepurchase(const std::string& market, const std::string& code) {
    return codeKindOf(market, code) == CK_SZ_PLEDGE_REPO;
}

bool isSHPledgeRepurchase(const std::string& market, const std::string& code) {
    return codeKindOf(market, code) == CK_SH_PLEDGE_REPO;
}

bool isBankBondStock(const std::string& market, const std::string& code) {
    return isBankMarket(market) && !code.empty() && isDigit(code[0]);
}

bool isFiccBondStock(const std::string& market, const std::string& code, int mode) {
    ECodeKind kind = codeKindOf(market, code);
    if (kind == CK_TREASURY_BOND || kind == CK_CORPORATE_BOND) return true;
    return mode != 0 && kind == CK_CONVERTIBLE_BOND;
}

}  // namespace utils
