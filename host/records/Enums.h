#pragma once

namespace pqservice {

// Who defines a category.
enum EZvCategorySysType {
    ZV_CST_CUSTOM = 0,
    ZV_CST_SYSTEM = 1,
    ZV_CST_THIRD_A = 2,
    ZV_CST_THIRD_B = 3,
    ZV_CST_CONDITIONAL = 6,
    ZV_CST_GROUPING = 8,
    ZV_CST_INDUSTRY = 12,
};

// The trade type whose instruments a category holds (-1 all).
enum EZvCategoryTradeType {
    ZV_CTT_ALL = -1,
    ZV_CTT_STOCK = 0,
    ZV_CTT_FUTURE = 1,
    ZV_CTT_STOCK_OPTION = 3,
    ZV_CTT_NEW3BOARD = 4,
    ZV_CTT_HGT = 7,
    ZV_CTT_GOLD = 8,
    ZV_CTT_FOREIGN = 9,
    ZV_CTT_SGT = 10,
    ZV_CTT_FOREIGN_IB = 12,
    ZV_CTT_FUTURE_OPTION = 13,
    ZV_CTT_BANK = 16,
    ZV_CTT_REPURCHASE = 17,
    ZV_CTT_FOREX = 20,
    ZV_CTT_OTC = 24,
};

}  // namespace pqservice
