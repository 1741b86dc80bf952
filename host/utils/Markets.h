#pragma once
#include <string>

// Market classification. Every predicate reads the one market table of
// Markets.cpp; a market text not in the table is refused by all of them.
namespace utils {

bool isShanghaiMarket(const std::string& market);
bool isShenzhenMarket(const std::string& market);
bool isStockMarket(const std::string& market);         // SH, SZ, BJ
bool isStockOptionMarket(const std::string& market);
bool isNew3BoardMarket(const std::string& market);
bool isBJMarket(const std::string& market);
bool isHGTMarket(const std::string& market);
bool isSGTMarket(const std::string& market);
bool isHKMarket(const std::string& market);
bool isFutureMarket(const std::string& market);
bool isFutureOptionMarket(const std::string& market);
bool isZhongjinFuture(const std::string& market);
bool isAbroadFutureMarket(const std::string& market);
bool isForeignMarket(const std::string& market);
bool isForeignIBMarket(const std::string& market);
bool isGoldMarket(const std::string& market);
bool isBankMarket(const std::string& market);
bool isOtcMarket(const std::string& market);

// Code rules.
bool isFutureOptionInstrument(const std::string& code);
bool isStock(const std::string& market, const std::string& code);
bool isShanghaiQuotationRepurchase(const std::string& market, const std::string& code);
bool isShenzhenQuotationRepurchase(const std::string& market, const std::string& code);
bool isSZPledgeRepurchase(const std::string& market, const std::string& code);
bool isSHPledgeRepurchase(const std::string& market, const std::string& code);
bool isBankBondStock(const std::string& market, const std::string& code);
bool isFiccBondStock(const std::string& market, const std::string& code, int mode);

}  // namespace utils
