// The Wind industry categories and the bond rating categories, read from the
// catalogue's script and registered in the catalogue; the rating categories
// are also handed to the host's data centre, whose maps the rating
// membership test reads.
//
// Locks: each script call holds m_luaMutex for that call only; addCategory
// takes m_categoryMutex for its store; no lock of the catalogue is held
// across a data centre call.
#include <boost/thread/locks.hpp>
#include <climits>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Log.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ReadAhead.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

#include "common/NumberText.h"

namespace pqservice {

namespace {

const char* const kOpWind = "pqservice::CppCategory::initWindCategories";
const char* const kOpBondLevel = "pqservice::CppCategory::initBondLevelCategories";

// The three rating kinds, in the order a category name is classified.
struct RatingKind {
    const char* prefix;  // UTF-8; the category name is prefix + rating text
    int firstId;         // the first id of a new category of the kind
};
enum { kFacility = 0, kIssuer = 1, kGuarantor = 2, kKindCount = 3 };
const RatingKind kRatingKinds[kKindCount] = {
    {"债项评级", categoryids::kFacilityRatings.first},
    {"主体评级", categoryids::kIssuerRatings.first},
    {"担保人评级", categoryids::kGuarantorRatings.first},
};

// The markets whose instruments' ratings are collected.
bool isRatedMarket(const std::string& market) { return market == "SH" || market == "SZ" || market == "BANK"; }

}  // namespace

bool CppCategory::readCategoryTradeType(const char* op, int id, EZvCategoryTradeType& out) {
    const script::LogSite site{this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    const script::Failure failure = script::namedFailure("[cpp] run lua func [queryCategoryType] error, %1%",
                                                         "[cpp] run lua func [queryCategoryType] unknown error");
    std::string text;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
            text = script::callResult<std::string>(L, "queryCategoryType", std::to_string(id), m_mysqlConf.toParam());
        }))
        return false;
    out = tradeTypeOfText(text);
    return true;
}

void CppCategory::initWindCategories() {
    const script::LogSite site = PQ_LOG_SITE(kOpWind);
    const script::Failure failure = script::namedFailure("[cpp] run lua func [queryWindCategories] error, %1%",
                                                         "[cpp] run lua func [queryWindCategories] unknown error");
    const double t0 = utils::clockMSec();
    std::string text;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
            text = script::callResult<std::string>(L, "queryWindCategories", m_mysqlConf.toParam());
        }))
        return;
    PQ_LOG(utils::LOG_INFO, kOpWind, "[cpp] init wind category success in [%1%] msec", utils::clockMSec() - t0);

    std::vector<CCategoryInfoPtr> records;
    try {
        CppCategory::readContentArray(utils::utf8StringToBsonEx(text), records);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return;
    }
    for (const CCategoryInfoPtr& record : records) {
        if (!record) continue;
        EZvCategoryTradeType tradeType = ZV_CTT_STOCK;
        if (!readCategoryTradeType(kOpWind, record->m_nCategoryId, tradeType)) continue;
        addCategory(record->m_nCategoryId, record->m_strName, std::string(), ZV_CST_INDUSTRY, tradeType, -1);
    }
}

void CppCategory::initBondLevelCategories() {
    const script::LogSite site = PQ_LOG_SITE(kOpBondLevel);
    const script::Failure failure = script::namedFailure(
        "[cpp] run lua func [queryBondLevelCategories] error, %1%",
        "[cpp] run lua func [queryBondLevelCategories] unknown error");

    // 1. The rating texts the data centre reports for the bonds of the rated
    // markets, per kind.
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    InstrumentMap instruments;
    if (dataCenter) dataCenter->getAllInstruments(instruments);
    PQ_LOG(utils::LOG_INFO, kOpBondLevel, "start parse instruments for categorys, size = %1%", instruments.size());
    std::set<std::string> seen[kKindCount];
    if (dataCenter) {
        std::string facility, issuer;  // reused: a rating text fits their room
        // The records are spread over the heap: the one kReadAhead entries
        // ahead is asked for early.
        auto ahead = instruments.begin();
        for (std::size_t k = 0; k < kReadAhead && ahead != instruments.end(); ++k) ++ahead;
        for (const auto& entry : instruments) {
            if (ahead != instruments.end()) {
                if (ahead->second) readAhead(ahead->second.get());
                ++ahead;
            }
            const CInstrumentDetailPtr& inst = entry.second;
            if (!inst || !isRatedMarket(inst->ExchangeID)) continue;
            // A code the data centre has no ratings for has no guarantor
            // rating either: most instruments cost one look-up.
            if (!dataCenter->getBondRating(inst->InstrumentID, facility, issuer)) continue;
            const std::string guarantor = dataCenter->getGuarantorRating(inst->InstrumentID);
            if (!facility.empty()) seen[kFacility].insert(facility);
            if (!issuer.empty()) seen[kIssuer].insert(issuer);
            if (!guarantor.empty()) seen[kGuarantor].insert(guarantor);
        }
    }

    // 2. The rating categories the database has.
    std::vector<CCategoryInfoPtr> records;
    {
        const double t0 = utils::clockMSec();
        std::string text;
        if (script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
                text = script::callResult<std::string>(L, "queryBondLevelCategories", m_mysqlConf.toParam());
            })) {
            PQ_LOG(utils::LOG_INFO, kOpBondLevel, "[cpp] init bondlevel category success in [%1%] msec",
                   utils::clockMSec() - t0);
            try {
                CppCategory::readContentArray(utils::utf8StringToBsonEx(text), records);
            } catch (...) {
                script::logCause(site);
                records.clear();
                script::logOther(site, failure);
            }
        }
    }

    // 3. Register them and sort them into the kinds by their names.
    std::map<int, std::string> byId[kKindCount];
    for (const CCategoryInfoPtr& record : records) {
        if (!record) continue;
        EZvCategoryTradeType tradeType = ZV_CTT_STOCK;
        if (!readCategoryTradeType(kOpBondLevel, record->m_nCategoryId, tradeType)) continue;
        addCategory(record->m_nCategoryId, record->m_strName, std::string(), ZV_CST_SYSTEM, tradeType, -1);
        for (int kind = 0; kind < kKindCount; ++kind) {
            const std::string prefix = kRatingKinds[kind].prefix;
            if (record->m_strName.find(prefix) == std::string::npos) continue;
            // The name less its first prefix-length bytes, wherever the prefix stood.
            const std::string rating = record->m_strName.substr(prefix.size());
            byId[kind][record->m_nCategoryId] = rating;
            seen[kind].erase(rating);
            break;
        }
    }

    // 4. A new category for every rating text seen that has none, then the
    // maps to the data centre.
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (seen[kind].empty()) continue;
        int next = byId[kind].empty() ? kRatingKinds[kind].firstId : byId[kind].rbegin()->first + 1;
        for (const std::string& rating : seen[kind]) {
            // A new id never replaces a category that is registered already.
            while (getCategory(next)) ++next;
            addCategory(next, kRatingKinds[kind].prefix + rating, std::string(), ZV_CST_SYSTEM, ZV_CTT_STOCK, -1);
            byId[kind][next] = rating;
            ++next;
        }
    }
    // A kind with nothing hands nothing over: the data centre keeps its map.
    if (!dataCenter) return;
    if (!byId[kFacility].empty()) dataCenter->setFacilityRatingCategoryMap(byId[kFacility]);
    if (!byId[kIssuer].empty()) dataCenter->setIssuerRatingCategoryMap(byId[kIssuer]);
    if (!byId[kGuarantor].empty()) dataCenter->setGuarantorRatingCategoryMap(byId[kGuarantor]);
}

}  // namespace pqservice
