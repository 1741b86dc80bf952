// The futures product categories: the old futures and futures-option
// categories, the new futures categories of the six domestic exchanges, the
// categories made for products the database does not know yet, and the hand
// over of every futures exchange's instruments to updateInstrumentList.
//
// Locks: a script call holds m_luaMutex for the call alone; what it returned
// is stored afterwards under m_categoryMutex, taken briefly per record. The
// two are never held together.
#include <boost/thread/locks.hpp>
#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/EnumValues.h"
#include "common/JsonList.h"
#include "host/utils/Bson.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kOpOldFutures = "pqservice::CppCategory::initOldFutureCategorys";
const char* const kOpOldOptions = "pqservice::CppCategory::initOldFutureOptionCategorys";
const char* const kOpNewFutures = "pqservice::CppCategory::initNewFutureCategorys";

// Ids read per exchange by the old loaders: base .. base + span.
const int kDomesticSpan = 49;
const int kAbroadSpan = 499;
// Ids read per exchange by the new loader: first .. first + span.
const int kNewFtSpan = 999;
// From this id on a product's category is a new futures (or foreign, or
// base-less) category and is left alone.
const int kFirstNewFtCategoryId = categoryids::kNewFtProducts.first;
// Base id of an exchange that has no entry in either id map.
const int kDefaultFtBaseId = 100000;

// The new futures bases, in the order initNewEnum sets them.
struct ExchangeId {
    const char* exchange;
    int id;
};
const ExchangeId kNewFtBases[] = {{"CFFEX", 61000}, {"CZCE", 63000}, {"DCE", 62000},
                                  {"INE", 64000},   {"SHFE", 60000}, {"GFEX", 65000}};
// The exchanges the new loader reads, in its order, with the first id of each.
const ExchangeId kNewFtFirstIds[] = {{"SHFE", 60001}, {"CFFEX", 61001}, {"CZCE", 63001},
                                     {"DCE", 62001},  {"INE", 64001},   {"GFEX", 65001}};
// The exchanges whose instruments adjustFtProductCategorys hands over.
const char* const kAdjustExchanges[] = {"WP", "SHFE", "CFFEX", "DCE", "CZCE", "INE", "GFEX"};

script::Failure oldFtFailure() {
    return script::namedFailure("run lua func [queryFtCategories] error, %1%",
                                "run lua func [queryFtCategories] unknown error", utils::LOG_INFO);
}

script::Failure newFtFailure() {
    return script::namedFailure("[cpp] run lua func [queryFtNewCategories] error, %1%",
                                "[cpp] run lua func [queryFtNewCategories] unknown error", utils::LOG_ERROR);
}

// The value of map[key], or `fallback` when there is none (no insertion).
int valueOr(const std::map<std::string, int>& map, const std::string& key, int fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

std::string CppCategory::ftDescriptionText(const std::string& oldIdText, const std::string& product) {
    std::string text;
    text.reserve(48 + oldIdText.size() + product.size());
    text += "{\"description\" : {\"oldID\" : ";
    appendJsonQuoted(text, oldIdText);
    text += ",\"property\":";
    appendJsonQuoted(text, product);
    text += "}}";
    return text;
}

void CppCategory::initOldFutureCategorys() { loadOldFtCategories(kOpOldFutures, FtKind::Futures); }

void CppCategory::initOldFutureOptionCategorys() { loadOldFtCategories(kOpOldOptions, FtKind::FutureOptions); }

void CppCategory::loadOldFtCategories(const char* op, FtKind kind) {
    const bool option = kind == FtKind::FutureOptions;
    const script::LogSite site{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    const script::Failure failure = oldFtFailure();

    std::map<std::string, int> bases;
    {
        ExclusiveLock lock(m_categoryMutex);
        bases = option ? m_mapFtOptionExchangeBaseId : m_mapFtExchangeBaseId;
    }
    std::map<std::string, int>& maxIds = option ? m_mapFtOptionExchangeMaxId : m_mapFtExchangeMaxId;

    for (const auto& entry : bases) {
        const std::string& exchange = entry.first;
        const int base = entry.second;
        {
            ExclusiveLock lock(m_categoryMutex);
            maxIds[exchange] = base;
        }
        const int span = (!option && utils::isAbroadFutureMarket(exchange)) ? kAbroadSpan : kDomesticSpan;

        std::string text;
        if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
                text = script::callResult<std::string>(L, "queryFtCategories", m_mysqlConf.toParam(), base,
                                                       base + span);
            }))
            continue;

        try {
            // Everything is read before anything is stored: a text that does
            // not parse leaves the catalogue as it was.
            std::vector<CCategoryInfoPtr> records;
            bson::BSONObj obj = utils::utf8StringToBson(text);
            bsonElementToRecords(obj.getField("content"), records);
            for (const CCategoryInfoPtr& record : records) {
                if (!record) continue;
                updateCategory(record);
                {
                    ExclusiveLock lock(m_categoryMutex);
                    if (!option) m_mapFtProductOldId[record->m_strDescription] = record->m_nCategoryId;
                    int& maxId = maxIds[exchange];
                    maxId = std::max(maxId, record->m_nCategoryId);
                    m_mapFtProductCategoryId[record->m_strDescription] = record->m_nCategoryId;
                }
                utils::logLine(utils::LOG_DEBUG, this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__,
                               "read: id:%1%, product:%2% %3%", record->m_nCategoryId, record->m_strDescription,
                               record->m_strName);
            }
        } catch (...) {
            script::logCause(site);
            script::logOther(site, failure);
        }
    }
}

void CppCategory::initNewEnum() {
    ExclusiveLock lock(m_categoryMutex);
    for (const ExchangeId& base : kNewFtBases) {
        m_mapFtExchangeBaseId[base.exchange] = base.id;
        m_mapFtExchangeMaxId[base.exchange] = base.id;
    }
}

void CppCategory::initNewFutureCategorys() {
    const script::LogSite site = PQ_LOG_SITE(kOpNewFutures);
    const script::Failure failure = newFtFailure();

    // Exchanges without new categories in the database: their products get
    // new categories from the instrument list.
    std::set<std::string> missing;
    for (const ExchangeId& first : kNewFtFirstIds) {
        const std::string exchange = first.exchange;
        std::string text;
        if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
                text = script::callResult<std::string>(L, "queryFtNewCategories", m_mysqlConf.toParam(), first.id,
                                                       first.id + kNewFtSpan);
            }))
            continue;
        if (text.empty()) {
            missing.insert(exchange);
            continue;
        }

        try {
            std::vector<boost::shared_ptr<NewFtInfo>> list;
            CppCategory::readContentArray(utils::utf8StringToBson(text), list);
            for (const boost::shared_ptr<NewFtInfo>& info : list) {
                if (!info) continue;
                CCategoryInfoPtr category = makeCategoryInfo();
                category->m_nCategoryId = info->m_nCategoryId;
                category->m_nInstitution = info->m_nInstitution;
                // A number the enum cannot hold gives the futures default.
                category->m_eTradeType = enumValueOr(info->m_nTradeType, ZV_CTT_FUTURE);
                category->m_eSysType = enumValueOr(info->m_nSysType, ZV_CST_SYSTEM);
                category->m_strName = info->m_strName;
                category->m_strDescription = info->m_strProperty;
                category->m_strExtra = info->m_strExtra;
                {
                    ExclusiveLock lock(m_categoryMutex);
                    m_mapNewFtCategoryDesc[category->m_nCategoryId] =
                        ftDescriptionText(info->m_strOldId, info->m_strProperty);
                }
                updateCategory(category);
                {
                    ExclusiveLock lock(m_categoryMutex);
                    int& maxId = m_mapFtExchangeMaxId[exchange];
                    maxId = std::max(maxId, category->m_nCategoryId);
                    m_mapFtProductCategoryId[info->m_strProperty] = category->m_nCategoryId;
                }
            }
        } catch (...) {
            script::logCause(site);
            script::logOther(site, failure);
        }
    }
    if (!missing.empty()) addNewCategoryProducts(missing);
}

void CppCategory::addNewCategoryProducts(const std::set<std::string>& exchanges) {
    ExclusiveLock lock(m_categoryMutex);
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    if (!dataCenter) return;

    for (const std::string& exchange : exchanges) {
        InstrumentMap instruments;
        dataCenter->getExchangeInstruments(exchange, instruments);
        for (const auto& entry : instruments) {
            const CInstrumentDetailPtr& inst = entry.second;
            if (!inst) continue;
            if (isFutureOptionCode(inst)) continue;
            addNewFtProductCategory(exchange, *inst);
        }
    }
}

int CppCategory::nextFtCategoryId(const std::map<std::string, int>& maxIds, const std::map<std::string, int>& bases,
                                  const std::string& exchange) const {
    int id = valueOr(maxIds, exchange, valueOr(bases, exchange, kDefaultFtBaseId)) + 1;
    // A new id never replaces a category that is registered already.
    while (m_mapCategories.count(id) != 0) ++id;
    return id;
}

void CppCategory::addNewFtProductCategory(const std::string& exchange, const CInstrumentDetail& inst) {
    const std::string& product = inst.ProductCode;
    auto known = m_mapFtProductCategoryId.find(product);
    if (known != m_mapFtProductCategoryId.end() && known->second >= kFirstNewFtCategoryId) return;

    const int id = nextFtCategoryId(m_mapFtExchangeMaxId, m_mapFtExchangeBaseId, exchange);
    int oldId = m_mapFtProductOldId[product];
    if (oldId == 0) oldId = -1;
    m_mapNewFtCategoryDesc[id] = ftDescriptionText(std::to_string(oldId), product);
    const std::string& name = inst.ProductName.empty() ? product : inst.ProductName;
    addCategory(id, name, product, ZV_CST_SYSTEM, ZV_CTT_FUTURE, -1);
    addNewFtCategory(id);
    m_mapFtProductCategoryId[product] = id;
    m_mapFtExchangeMaxId[exchange] = id;
}

void CppCategory::adjustFtProductCategorys() {
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    if (!dataCenter) return;
    const std::set<std::string> exchanges(std::begin(kAdjustExchanges), std::end(kAdjustExchanges));
    for (const std::string& exchange : exchanges) {
        InstrumentMap instruments;
        dataCenter->getExchangeInstruments(exchange, instruments);
        std::vector<CInstrumentDetailPtr> list;
        list.reserve(instruments.size());
        for (const auto& entry : instruments) list.push_back(entry.second);
        updateInstrumentList(exchange, list);
    }
}

}  // namespace pqservice
