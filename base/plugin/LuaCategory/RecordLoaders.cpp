// Reference record loaders: OTC fund plans and off-exchange issuance records
// for the instrument centre, interbank bonds for the data centre's bank
// market, bond issuers and interbank extra information kept here; and the
// trading day passed to the script.
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Hash.h"
#include "host/utils/Markets.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/CppCategory/ResultReaders.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

const char* const kBankMarket = "BANK";

boost::shared_ptr<CDataCenter> dataCenter() { return TraderCenter::instance()->getDataCenter(); }
boost::shared_ptr<CInstCenter> instCenter() { return TraderCenter::instance()->getInstCenter(); }

// The second argument selects the overload: an int level comes here, while a format text goes to
// the template below, which logs at LOG_INFO and takes the format's arguments.
void logInfo(const script::LogSite& site, int level, const char* fmt) {
    utils::logLine(level, site.self, site.op, site.file, site.function, site.line, fmt);
}
template <typename... A>
void logInfo(const script::LogSite& site, const char* fmt, const A&... args) {
    utils::logLine(utils::LOG_INFO, site.self, site.op, site.file, site.function, site.line, fmt, args...);
}

// Keeps the order and shares the records: only the pointers are copied.
template <typename T>
std::vector<boost::shared_ptr<T>> withoutNulls(const std::vector<boost::shared_ptr<T>>& records) {
    std::vector<boost::shared_ptr<T>> out;
    out.reserve(records.size());
    for (const boost::shared_ptr<T>& r : records) {
        if (r) out.push_back(r);
    }
    return out;
}

}  // namespace

// For loads where an empty text means nothing to do: own is not called and what was stored before
// stays.
template <typename T, typename Own, typename... A>
void LuaCategory::loadTextRecords(const script::LogSite& site, const script::Failure& failure, const char* name,
                                  Own&& own, const A&... args) {
    loadTextRecordsOrEmpty<T>(site, failure, name, std::forward<Own>(own), [] {}, args...);
}

// Calls the script function name with args and parses its text into records of T. At most one
// callback runs: onEmpty for an empty text, own for a parsed one, neither when there is no Lua
// state or the call fails. Callers rely on that to keep their old data after a failed load.
template <typename T, typename Own, typename OnEmpty, typename... A>
void LuaCategory::loadTextRecordsOrEmpty(const script::LogSite& site, const script::Failure& failure,
                                         const char* name, Own&& own, OnEmpty&& onEmpty, const A&... args) {
    // Held until the function returns, so own and onEmpty run under it too. Any mutex they take,
    // such as m_ibankExtraMutex, is therefore locked after m_luaMutex; taking the two in the
    // opposite order elsewhere could deadlock.
    ExclusiveLock lua(m_luaMutex);
    lua_State* L = m_pLuaState;
    if (L == nullptr) return;
    std::string text;
    if (!script::ScriptGuard::run(L, site, failure, [&] { text = script::callResult<std::string>(L, name, args...); }))
        return;
    try {
        if (text.empty()) {
            onEmpty();
            return;
        }
        bson::BSONObj obj = utils::utf8StringToBson(text);
        std::vector<boost::shared_ptr<T>> records;
        bson::BSONElement data = obj.getField("data");
        // A text without a "data" array still reaches own, with an empty list, unlike an empty
        // text, which goes to onEmpty.
        if (data.type() == bson::Array) bsonArrayToRecords(data, records);
        // An exception from own is logged below and not passed on; whatever own had already stored
        // stays stored.
        own(records);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, script::genericFailure());
    }
}

// The BSON counterpart of the text loader: the script returns a list of objects, and each is read
// into its own record. It hands own two clock readings, t0 before the script call and t1 after it,
// so that the caller can log the costs. The Lua mutex is held during own here as well.
template <typename T, typename Own, typename... A>
void LuaCategory::loadBsonRecords(const script::LogSite& site, const script::Failure& failure, int emptyLevel,
                                  const char* name, Own&& own, const A&... args) {
    ExclusiveLock lua(m_luaMutex);
    lua_State* L = m_pLuaState;
    if (L == nullptr) return;
    // Read after the lock is taken, so time spent waiting for the mutex is not counted as query
    // cost.
    const double t0 = utils::clockMSec();
    std::vector<bson::BSONObj> list;
    if (!script::ScriptGuard::run(L, site, failure,
                                  [&] { list = script::callResult<std::vector<bson::BSONObj>>(L, name, args...); }))
        return;
    // An empty answer never reaches own, so stored data stays. The caller picks the level of this
    // line: LOG_INFO for fund plans, LOG_WARN for bonds.
    if (list.empty()) {
        logInfo(site, emptyLevel, "vBson empty");
        return;
    }
    const double t1 = utils::clockMSec();
    std::vector<boost::shared_ptr<T>> records;
    records.reserve(list.size());
    for (const bson::BSONObj& obj : list) {
        // The try is inside the loop so that one bad object costs only its own record. With three
        // objects of which the second throws, own gets two records; if all throw, it gets an empty
        // list.
        try {
            boost::shared_ptr<T> record = boost::make_shared<T>();
            record->bsonValueFromObj(obj, true, nullptr);
            // Appended only after the read succeeded, so no half-read record and no null pointer
            // gets into the list.
            records.push_back(record);
        } catch (...) {
            script::logCause(site);
            script::logOther(site, script::genericFailure());
        }
    }
    try {
        own(records, t0, t1);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, script::genericFailure());
    }
}

// The bank market's trading day from the data centre, or the date of the current clock time when
// there is no data centre or it returns an empty day.
std::string LuaCategory::tradingDay() {
    boost::shared_ptr<CDataCenter> centre = dataCenter();
    std::string day = centre ? centre->getTradingDay(kBankMarket) : std::string();
    if (!day.empty()) return day;
    return std::to_string(utils::d8_secondToDate(static_cast<int64_t>(std::time(nullptr))));
}

void LuaCategory::initOTCFundPlanInfo() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::initOTCFundPlanInfo");
    loadTextRecords<COTCFundPlanInfo>(
        site, script::genericFailure(), "queryOTCFundPlanInfo",
        [&](const std::vector<COTCFundPlanInfoPtr>& plans) {
            // Null entries are dropped before the hand-over, but the size logged next still counts
            // them.
            instCenter()->setOtcInstruments(withoutNulls(plans));
            logInfo(site, "otcfundinfos size = %1%", plans.size());
        },
        dbParam());
}

void LuaCategory::initBondIssuerInfos() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::initBondIssuerInfos");
    loadTextRecords<CBondIssuerInfo>(
        site, script::shortFailure(), "queryBondIssuerInfos",
        [&](const std::vector<CBondIssuerInfoPtr>& issuers) {
            {
                // Each load appends: the map is never emptied.
                ExclusiveLock lock(m_bondIssuerMutex);
                // Records are grouped by issuer id, and those with the same id stay in the order
                // in which they were loaded.
                for (const CBondIssuerInfoPtr& issuer : issuers) {
                    if (issuer) m_mapBondIssuerInfos[issuer->m_strIssuerId].push_back(issuer);
                }
            }
            logInfo(site, "the bondIssuerInfos size = %1%", issuers.size());
        },
        dbParam());
}

void LuaCategory::initOffIPOIssuanceInfos() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::initOffIPOIssuanceInfos");
    const std::string day = tradingDay();
    loadTextRecords<COTCSecuritiesIssuanceInfo>(
        site, script::shortFailure(), "queryOffIPOIssuanceinfo",
        [&](const std::vector<COTCSecuritiesIssuanceInfoPtr>& infos) {
            // The instrument centre keeps the records by their key.
            std::map<std::string, COTCSecuritiesIssuanceInfoPtr> byKey;
            for (const COTCSecuritiesIssuanceInfoPtr& info : infos) {
                // A later record with the same key replaces an earlier one. The logged size counts
                // the records received, so five records of which two share a key log 5 while four
                // are stored.
                if (info) byKey[info->getKey()] = info;
            }
            instCenter()->setIssuanceInfos(byKey);
            logInfo(site, "the issuance info size = %1%", infos.size());
        },
        dbParam(), day);
}

// The order matters: the bond load copies its extra values out of the map that the first call
// fills. Reversed, the bonds would get the values of the previous load, or none on the first one.
void LuaCategory::initBondInfoDetail() {
    queryIBankExtraInfos();
    queryIBankBondInfoDetails();
}

// The map is rebuilt from each load that the script answered (an empty text
// answers that there is no extra information, and leaves the map empty); a
// failed load keeps the information of the one before.
void LuaCategory::queryIBankExtraInfos() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::queryIBankExtraInfos");
    typedef boost::unordered_map<std::string, CBondExtraDetailPtr> ExtraMap;
    // The lock covers only the swap. The old contents move into the caller's map and are destroyed
    // there, after the lock is released, so readers wait as briefly as possible.
    auto replace = [&](ExtraMap& byCode) {
        ExclusiveLock lock(m_ibankExtraMutex);
        m_mapIBankExtraInfos.swap(byCode);
    };
    auto emptyMap = [] {
        ExtraMap map(16);
        map.max_load_factor(1.0f);
        return map;
    };
    loadTextRecordsOrEmpty<CBondExtraDetail>(
        site, script::shortFailure(), "queryIBankExtraInfos",
        [&](const std::vector<CBondExtraDetailPtr>& extras) {
            ExtraMap byCode = emptyMap();
            for (const CBondExtraDetailPtr& extra : extras) {
                if (extra) byCode[extra->m_strBondCode] = extra;  // a later record of a code wins
            }
            // Must be read before replace: after the swap byCode holds the previous load's
            // entries.
            std::size_t size = byCode.size();
            replace(byCode);
            logInfo(site, "the ibankExtraInfos size = %1%", size);
        },
        [&] {
            ExtraMap none = emptyMap();
            replace(none);
        },
        dbParam());
}

void LuaCategory::queryIBankBondInfoDetails() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::queryIBankBondInfoDetails");
    // Fetched before the loader runs, so the data centre is asked without the Lua mutex held by
    // this call.
    const std::string day = tradingDay();
    loadTextRecords<CInstrumentDetail>(
        site, script::shortFailure(), "queryBondInfoDetail",
        [&](const std::vector<CInstrumentDetailPtr>& bonds) {
            std::vector<CInstrumentDetailPtr> merged;
            merged.reserve(bonds.size());
            std::set<std::string> keys;
            {
                // A shared lock is enough, as the map is only read. Its block ends before the
                // calls to the data centre, so they do not run under this mutex.
                SharedLock lock(m_ibankExtraMutex);
                for (const CInstrumentDetailPtr& bond : bonds) {
                    if (!bond) continue;
                    // Joined by code alone: the bond's InstrumentID against the m_strBondCode of
                    // the extra record. A bond without a match keeps the IBankExtraValue it was
                    // loaded with.
                    auto extra = m_mapIBankExtraInfos.find(bond->InstrumentID);
                    if (extra != m_mapIBankExtraInfos.end() && extra->second) {
                        bond->IBankExtraValue = extra->second->m_nExtraValue;
                    }
                }
            }
            for (const CInstrumentDetailPtr& bond : bonds) {
                merged.push_back(bond);
                if (bond) keys.insert(utils::zvStockKey(bond->ExchangeID, bond->InstrumentID));
            }
            // The bank-market instruments held before follow the new bonds;
            // one that a new bond replaces is not kept.
            boost::shared_ptr<CDataCenter> centre = dataCenter();
            InstrumentMap all;
            centre->getAllInstruments(all);
            for (const auto& entry : all) {
                const CInstrumentDetailPtr& inst = entry.second;
                if (!inst || !utils::isBankMarket(inst->ExchangeID)) continue;
                // The key combines market and instrument, and keys holds only the new bonds. With
                // new bonds B and C and earlier bank instruments A and B, merged becomes B, C, A.
                if (keys.count(utils::zvStockKey(inst->ExchangeID, inst->InstrumentID)) != 0) continue;
                merged.push_back(inst);
            }
            centre->updateInstruments(std::vector<std::string>(1, kBankMarket), merged);
            logInfo(site, "the ibank instruments size = %1%", merged.size());
        },
        dbParam(), day);
}

void LuaCategory::initOTCFundPlanInfoBson() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::initOTCFundPlanInfoBson");
    loadBsonRecords<COTCFundPlanInfo>(
        site, script::genericFailure(), utils::LOG_INFO, "queryOTCFundPlanInfoBson",
        [&](const std::vector<COTCFundPlanInfoPtr>& plans, double t0, double t1) {
            // Read before the plans are stored, so the logged parse cost covers building the
            // records and not the hand-over to the instrument centre.
            const double t2 = utils::clockMSec();
            instCenter()->setOtcInstruments(plans);
            logInfo(site, "init otc fundplaninfo success, size = %1%, query cost = %2%, parse cost = %3%",
                    plans.size(), t1 - t0, t2 - t1);
        },
        dbParam());
}

void LuaCategory::initBondInfoDetailBson() {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::initBondInfoDetailBson");
    const std::string day = tradingDay();
    loadBsonRecords<CInstrumentDetail>(
        site, script::shortFailure(), utils::LOG_WARN, "queryBondInfoDetailBson",
        [&](const std::vector<CInstrumentDetailPtr>& bonds, double t0, double t1) {
            std::size_t mergeSize = 0;
            // The list can be empty here although the script returned objects, when none of them
            // could be read. The bank market is then left as it was and mergesize is logged as 0.
            if (!bonds.empty()) {
                // The bank bonds of the previous load are replaced; every other
                // bank-market instrument stays.
                std::vector<CInstrumentDetailPtr> merged = bonds;
                for (const CInstrumentDetailPtr& inst : instCenter()->getMarketInstruments(kBankMarket)) {
                    // With three new bonds, and a market holding two earlier bank bonds and one
                    // other instrument, merged has four entries. An earlier bond missing from the
                    // new load is not carried over, whereas queryIBankBondInfoDetails does carry
                    // it over.
                    if (inst && !utils::isBankBondStock(inst->ExchangeID, inst->InstrumentID)) merged.push_back(inst);
                }
                dataCenter()->updateInstruments(std::vector<std::string>(1, kBankMarket), merged);
                mergeSize = merged.size();
            }
            // Read after the update, so the last cost logged here includes merging and storing as
            // well as parsing.
            const double t2 = utils::clockMSec();
            logInfo(site, "initBondInfoDetail success, dbsize = %1%, mergesize = %2%, query cost = %3%, parse cost = %4%",
                    bonds.size(), mergeSize, t1 - t0, t2 - t1);
        },
        dbParam(), day);
}

}  // namespace pqservice
