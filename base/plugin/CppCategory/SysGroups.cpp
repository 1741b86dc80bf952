// The fixed system categories: ids, trade types and names from the host's
// enum registry.
#include <cstddef>
#include <string>

#include "host/idata/TypeManager.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kCategoryEnum = "pqservice::EZVRcCategoryID";
// The name of category 1.
const char* const kAllSecuritiesAndFuturesName = "所有证券和期货";

// One step of the loader: either the listed ids (in their order) or the
// range first..last upward minus the skipped ids. A tested step adds an id
// only when Name(id, testTraderType) is not empty; an untested step
// (testTraderType 0) adds it even with an empty name.
struct SysGroupStep {
    int first;
    int last;
    const int* ids;  // listed ids; null for a range
    std::size_t idCount;
    const int* skipped;
    std::size_t skippedCount;
    int nameTraderType;
    int testTraderType;
    int tradeType;
    // Ids of the step with another trade type (null when none).
    const int* otherTradeTypeIds;
    std::size_t otherTradeTypeCount;
    int otherTradeType;
};

const int kBankStockIds[] = {1235, 1236, 1242};
const int kNew3BoardIds[] = {1601, 1603, 1604};
const int kNew3BoardStockIds[] = {1611};
const int kBeijingIds[] = {1608, 1605, 1607};
const int kHgtIds[] = {1701};
const int kSgtIds[] = {1901};
const int kHgtAllIds[] = {1751};
const int kSgtMoreIds[] = {1851, 1902};
const int kBankIds[] = {1990, 1992, 1993, 1995};
const int kRepurchaseIds[] = {1156, 1157, 102000, 1175, 1176};
const int kStockAgainIds[] = {1177, 1178};
const int kFutureSkipped[] = {2101, 2151, 2201, 2251, 2351};
const int kNewFutureSkipped[] = {60001, 61001, 62001, 63001, 64001, 65001};
const int kFutureOptionSkipped[] = {4101, 4201, 4301, 4401};

#define PQ_IDS(a) a, sizeof(a) / sizeof((a)[0])
#define PQ_NONE nullptr, 0

const SysGroupStep kSteps[] = {
    // first, last, ids, skipped, name trader type, test trader type, trade type[, other trade type ids, type]
    {1001, 1273, PQ_NONE, PQ_NONE, ZV_TT_STOCK, 0, ZV_CTT_STOCK, PQ_IDS(kBankStockIds), ZV_CTT_BANK},
    {1501, 1515, PQ_NONE, PQ_NONE, ZV_TT_STOCK_OPTION, 0, ZV_CTT_STOCK_OPTION, PQ_NONE, 0},
    {0, 0, PQ_IDS(kNew3BoardIds), PQ_NONE, ZV_TT_NEW3BOARD, 0, ZV_CTT_NEW3BOARD, PQ_NONE, 0},
    {0, 0, PQ_IDS(kNew3BoardStockIds), PQ_NONE, ZV_TT_NEW3BOARD, 0, ZV_CTT_STOCK, PQ_NONE, 0},
    {0, 0, PQ_IDS(kBeijingIds), PQ_NONE, ZV_TT_NEW3BOARD, 0, ZV_CTT_STOCK, PQ_NONE, 0},
    {0, 0, PQ_IDS(kHgtIds), PQ_NONE, ZV_TT_HGT, 0, ZV_CTT_HGT, PQ_NONE, 0},
    {0, 0, PQ_IDS(kSgtIds), PQ_NONE, ZV_TT_SGT, 0, ZV_CTT_SGT, PQ_NONE, 0},
    {0, 0, PQ_IDS(kHgtAllIds), PQ_NONE, ZV_TT_HGT, 0, ZV_CTT_HGT, PQ_NONE, 0},
    {0, 0, PQ_IDS(kSgtMoreIds), PQ_NONE, ZV_TT_SGT, 0, ZV_CTT_SGT, PQ_NONE, 0},
    {0, 0, PQ_IDS(kBankIds), PQ_NONE, ZV_TT_STOCK, 0, ZV_CTT_BANK, PQ_NONE, 0},
    {0, 0, PQ_IDS(kRepurchaseIds), PQ_NONE, ZV_TT_STOCK, 0, ZV_CTT_REPURCHASE, PQ_NONE, 0},
    {0, 0, PQ_IDS(kStockAgainIds), PQ_NONE, ZV_TT_STOCK, 0, ZV_CTT_STOCK, PQ_NONE, 0},
    {1213, 1222, PQ_NONE, PQ_NONE, ZV_TT_STOCK, 0, ZV_CTT_STOCK, PQ_NONE, 0},
    {2001, 2498, PQ_NONE, PQ_IDS(kFutureSkipped), ZV_TT_FUTURE, ZV_TT_FUTURE, ZV_CTT_FUTURE, PQ_NONE, 0},
    {60001, 65999, PQ_NONE, PQ_IDS(kNewFutureSkipped), ZV_TT_FUTURE, ZV_TT_FUTURE, ZV_CTT_FUTURE, PQ_NONE, 0},
    {1801, 1807, PQ_NONE, PQ_NONE, ZV_TT_GOLD, 0, ZV_CTT_GOLD, PQ_NONE, 0},
    {4001, 4998, PQ_NONE, PQ_IDS(kFutureOptionSkipped), ZV_TT_FUTURE_OPTION, ZV_TT_FUTURE_OPTION, ZV_CTT_FUTURE_OPTION, PQ_NONE, 0},
    {5000, 5098, PQ_NONE, PQ_NONE, ZV_TT_FUTURE_OPTION, ZV_TT_FUTURE_OPTION, ZV_CTT_FUTURE_OPTION, PQ_NONE, 0},
    {5500, 5599, PQ_NONE, PQ_NONE, ZV_TT_FOREX, ZV_TT_FOREX, ZV_CTT_FOREX, PQ_NONE, 0},
    {5601, 5699, PQ_NONE, PQ_NONE, ZV_TT_OTC, ZV_TT_OTC, ZV_CTT_OTC, PQ_NONE, 0},
    {102001, 102499, PQ_NONE, PQ_NONE, ZV_TT_FUTURE, ZV_TT_FOREIGN_FUTURE, ZV_CTT_FUTURE, PQ_NONE, 0},
};

#undef PQ_IDS
#undef PQ_NONE

bool contains(const int* ids, std::size_t count, int id) {
    for (std::size_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

int tradeTypeOf(const SysGroupStep& step, int id) {
    return contains(step.otherTradeTypeIds, step.otherTradeTypeCount, id) ? step.otherTradeType : step.tradeType;
}

}  // namespace

void CppCategory::initSysGroups() {
    TypeManager* registry = TypeManager::instance();
    const std::string enumName(kCategoryEnum);

    addCategory(1, kAllSecuritiesAndFuturesName, std::string(), ZV_CST_SYSTEM, ZV_CTT_ALL, -1);

    for (const SysGroupStep& step : kSteps) {
        auto addOne = [&](int id) {
            if (step.testTraderType != 0 && registry->getEnumItemName(enumName, id, step.testTraderType).empty()) {
                return;
            }
            addCategory(id, registry->getEnumItemName(enumName, id, step.nameTraderType), std::string(),
                        ZV_CST_SYSTEM, static_cast<EZvCategoryTradeType>(tradeTypeOf(step, id)), -1);
        };
        if (step.ids != nullptr) {
            for (std::size_t i = 0; i < step.idCount; ++i) addOne(step.ids[i]);
        } else {
            for (int id = step.first; id <= step.last; ++id) {
                if (!contains(step.skipped, step.skippedCount, id)) addOne(id);
            }
        }
    }
}

}  // namespace pqservice
