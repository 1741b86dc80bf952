// Construction, start-up and the small maintenance operations of the catalogue.
#include <boost/thread/locks.hpp>
#include <exception>

#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/vkbase/VkBase.h"
#include "CppCategory.h"

namespace pqservice {

CppCategory::CppCategory() {
    m_mapFtExchangeBaseId = {
        {"SHFE", 2100},    {"CFFEX", 2150},   {"DCE", 2200},     {"CZCE", 2250},    {"INE", 2350},
        {"GFEX", 2029},    {"OSE", 103000},   {"LPPM", 103500},  {"CBF", 104000},   {"LBMA", 104500},
        {"NYB", 105000},   {"EUREX", 105500}, {"COMEX", 106000}, {"CME", 106500},   {"ICE", 107000},
        {"CBOT", 107500},  {"SGX", 108000},   {"LME", 108500},   {"NYMEX", 109000},
    };
    m_mapFtOptionExchangeBaseId = {
        {"SHFE", 4100}, {"CFFEX", 4200}, {"DCE", 4300}, {"CZCE", 4400}, {"INE", 4500}, {"GFEX", 4600},
    };
}

// The Lua state is not closed here: it stays with the process.
CppCategory::~CppCategory() {}

void CppCategory::init(utils::CMySQLConf conf, int bjMarketMode, int sysCodeGroupMode) {
    // Every step catches and logs its own failures; the guard below only
    // makes sure that a step which throws regardless cannot stop the rest.
    auto step = [this](const char* name, void (CppCategory::*fn)()) {
        try {
            (this->*fn)();
        } catch (const std::exception& e) {
            PQ_LOG_CAUSE("pqservice::CppCategory::init");
            PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::init", "[cpp] init step [%1%] error, %2%", name,
                   e.what());
        } catch (...) {
            PQ_LOG_CAUSE("pqservice::CppCategory::init");
            PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::init", "[cpp] init step [%1%] unknown error", name);
        }
    };

    // 1. the two modes
    m_nBjMarketMode = bjMarketMode;
    m_nSysCodeGroupMode = sysCodeGroupMode;
    // 2. the database settings
    m_mysqlConf = conf;
    // 3. the Lua state and the catalogue script
    step("initLuaState", &CppCategory::initLuaState);
    // 4. the system categories
    step("initSysGroups", &CppCategory::initSysGroups);
    // 5. the bond rating categories
    step("initBondLevelCategories", &CppCategory::initBondLevelCategories);
    // 6. the old futures product categories
    step("initOldFutureCategorys", &CppCategory::initOldFutureCategorys);
    // 7. the domestic bases of the new futures categories
    step("initNewEnum", &CppCategory::initNewEnum);
    // 8. the new futures product categories
    step("initNewFutureCategorys", &CppCategory::initNewFutureCategorys);
    // 9. the futures-option product categories
    step("initOldFutureOptionCategorys", &CppCategory::initOldFutureOptionCategorys);
    // 10. the product categories of the futures exchanges' instruments
    step("adjustFtProductCategorys", &CppCategory::adjustFtProductCategorys);
    // 11. the id list of what the steps above registered
    step("genCategoryIdList", &CppCategory::genCategoryIdList);
    // 12. the custom categories
    step("updateCustomCategory", &CppCategory::updateCustomCategory);
    // 13. the industry categories
    step("initWindCategories", &CppCategory::initWindCategories);
}

void CppCategory::updateCategory(const boost::shared_ptr<CCategoryInfo>& category) {
    if (!category) return;
    ExclusiveLock lock(m_categoryMutex);
    m_mapCategories[category->m_nCategoryId] = category;
}

void CppCategory::updateMaxTradeDay(const std::string& /*day*/) {}

void CppCategory::updateInstrumentList(const std::string& market,
                                       const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments) {
    // The memo first, on its own: the two locks are never held together.
    m_mapCategoryCache.clearAll();

    {
        ExclusiveLock lock(m_categoryMutex);
        const bool abroad = utils::isAbroadFutureMarket(market);

        for (const boost::shared_ptr<CInstrumentDetail>& inst : instruments) {
            if (!inst) continue;
            const std::string& product = inst->ProductCode;
            const bool optionCode = isFutureOptionCode(inst);

            // Option step: a futures-option product not known yet.
            if (optionCode && m_mapFtProductCategoryId.find(product) == m_mapFtProductCategoryId.end()) {
                int id = nextFtCategoryId(m_mapFtOptionExchangeMaxId, m_mapFtOptionExchangeBaseId, market);
                addCategory(id, product, product, ZV_CST_SYSTEM, ZV_CTT_FUTURE_OPTION, -1);
                m_mapFtProductCategoryId[product] = id;
                m_mapFtOptionExchangeMaxId[market] = id;
            }

            // Futures step: a futures product without a new category yet.
            if (optionCode) continue;
            addNewFtProductCategory(abroad ? inst->AbroadExchangeID : market, *inst);
        }
    }
    // Again once the categories are there: a question answered meanwhile
    // (false for a product whose category did not exist yet) is not kept.
    m_mapCategoryCache.clearAll();
}

void CppCategory::genCategoryIdList() {
    ExclusiveLock lock(m_categoryMutex);
    std::vector<int> ids;
    ids.reserve(m_mapCategories.size());
    for (const auto& entry : m_mapCategories) ids.push_back(entry.first);
    m_vecCategoryIdList.swap(ids);
}

bool CppCategory::getAllStockMergeHGTAndSGT() { return true; }

}  // namespace pqservice
