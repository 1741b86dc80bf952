// A/H share pairs and volumes, stock details with their industry names, and
// the strategy ids: reference data that the script loads and the getters
// answer from memory.
#include <boost/thread/locks.hpp>
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Text.h"
#include "ReferenceReaders.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

const char* const kOpUpdateAHVersusStock = "pqservice::LuaCategory::updateAHVersusStock";
const char* const kOpUpdateAHStockInfo = "pqservice::LuaCategory::updateAHStockInfo";
const char* const kOpSetStockDetails = "pqservice::LuaCategory::setStockDetails";
const char* const kOpGetStrategyId = "pqservice::LuaCategory::getStrategyId";

const int kFloatVolume = 2007;
const int kTotalVolume = 2009;

// The volume key: "HGT" and "SGT" are kept under "HK".
std::string volumeMarket(const std::string& market) {
    return (market == "HGT" || market == "SGT") ? std::string("HK") : market;
}

// The stock detail of one script text, or null when it has no industry id.
CStockDetailPtr readStockDetail(const std::string& text) {
    bson::BSONObj obj = utils::utf8StringToBsonEx(text);
    CStockDetailPtr detail(new CStockDetail());
    detail->bsonValueFromObj(obj, true, nullptr);
    if (detail->m_strIndustryId.empty()) return CStockDetailPtr();
    return detail;
}

}  // namespace

// With no Lua state there is nothing new to read and the pairs stay; a text
// that is not JSON is logged and changes nothing.
bool LuaCategory::updateAHVersusStock() {
    const script::LogSite site = PQ_LOG_SITE(kOpUpdateAHVersusStock);
    const script::Failure failure = script::namedFailure("[lua] run lua func [queryHGTVersusStock] error, %1%",
                                                         "[lua] run lua func [queryHGTVersusStock] unknown error");
    std::string text;
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        text = script::callResult<std::string>(L, "queryHGTVersusStock", dbParam());
        return true;
    });
    if (outcome == ScriptOutcome::NoState) return true;
    if (outcome != ScriptOutcome::Done) return false;

    std::map<std::string, std::string> atoh;
    std::map<std::string, std::string> htoa;
    try {
        bson::BSONObj obj = utils::utf8StringToBson(text);
        luacategory::readFlatTextField(obj, "AtoH", atoh);
        luacategory::readFlatTextField(obj, "HtoA", htoa);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return false;
    }
    ExclusiveLock lock(m_ahMutex);
    m_mapAtoH.swap(atoh);
    m_mapHtoA.swap(htoa);
    return true;
}

bool LuaCategory::updateAHStockInfo() {
    const script::LogSite site = PQ_LOG_SITE(kOpUpdateAHStockInfo);
    const script::Failure failure = script::namedFailure("[lua] run lua func [queryAHShareInfo] error, %1%",
                                                         "[lua] run lua func [queryAHShareInfo] unknown error");
    std::string text;
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        text = script::callResult<std::string>(L, "queryAHShareInfo", dbParam());
        return true;
    });
    if (outcome == ScriptOutcome::NoState) return true;
    if (outcome != ScriptOutcome::Done) return false;

    std::map<std::string, double> floatVol;
    std::map<std::string, double> totalVol;
    try {
        bson::BSONObj obj = utils::utf8StringToBson(text);
        luacategory::readFlatNumberField(obj, "AHStockFloatVol", floatVol);
        luacategory::readFlatNumberField(obj, "AHStockTotalVol", totalVol);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return false;
    }
    // Only new keys are added: a key keeps the volume of its first load.
    ExclusiveLock lock(m_ahMutex);
    m_mapAHStockFloatVol.insert(floatVol.begin(), floatVol.end());
    m_mapAHStockTotalVol.insert(totalVol.begin(), totalVol.end());
    return true;
}

bool LuaCategory::getAHVersusStock(const std::string& key, std::string& market, std::string& code) {
    const std::string prefix = key.substr(0, 2);
    const bool aShare = prefix == "SH" || prefix == "SZ";
    std::string partner;
    {
        SharedLock lock(m_ahMutex);
        const std::map<std::string, std::string>& pairs = aShare ? m_mapAtoH : m_mapHtoA;
        auto it = pairs.find(key);
        if (it == pairs.end()) return false;
        partner = it->second;
    }
    std::vector<std::string> parts = utils::split(partner, KEY_SPLITTER);
    if (parts.size() < 2) return false;
    if (aShare && parts[0] == "HK") {
        market = prefix == "SH" ? "HGT" : "SGT";
    } else {
        market = parts[0];
    }
    code = parts[1];
    return true;
}

bool LuaCategory::getAtoHStockVolume(const std::string& market, const std::string& code, int type, double& value) {
    const std::string key = volumeMarket(market) + code;
    value = 0.0;
    SharedLock lock(m_ahMutex);
    const std::map<std::string, double>* volumes = nullptr;
    if (type == kFloatVolume) {
        volumes = &m_mapAHStockFloatVol;
    } else if (type == kTotalVolume) {
        volumes = &m_mapAHStockTotalVol;
    } else {
        return false;
    }
    auto it = volumes->find(key);
    if (it == volumes->end()) return false;
    value = it->second;
    return true;
}

void LuaCategory::setStockDetails() {
    const script::LogSite site = PQ_LOG_SITE(kOpSetStockDetails);
    const script::Failure failure = script::namedFailure("[lua] run lua func [queryStockDetails] error, %1%",
                                                         "[lua] run lua func [queryStockDetails] unknown error");
    std::vector<std::string> texts;
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        texts = script::callResult<std::vector<std::string>>(L, "queryStockDetails", dbParam());
        return true;
    });
    if (outcome != ScriptOutcome::Done) return;

    // Read outside every lock; a text that cannot be read is skipped.
    std::vector<CStockDetailPtr> details;
    details.reserve(texts.size());
    for (const std::string& text : texts) {
        try {
            CStockDetailPtr detail = readStockDetail(text);
            if (detail) details.push_back(detail);
        } catch (...) {
            script::logCause(site);  // the text is skipped
        }
    }
    ExclusiveLock lock(m_stockDetailMutex);
    for (const CStockDetailPtr& detail : details) {
        m_mapStockDetails[stockDetailKey(detail->m_strMarket, detail->m_strCode)] = detail;
        m_mapIndustryInfos[detail->m_strIndustryId] = detail->m_strIndustryName;
    }
}

void LuaCategory::updateIndustyInfos(const std::map<std::string, std::string>& industries,
                                     const std::map<std::string, boost::shared_ptr<CStockDetail>>& details) {
    std::map<uint64_t, CStockDetailPtr> byKey;
    for (const auto& entry : details) {
        const CStockDetailPtr& detail = entry.second;
        if (detail) byKey[stockDetailKey(detail->m_strMarket, detail->m_strCode)] = detail;  // a later one wins
    }
    ExclusiveLock lock(m_stockDetailMutex);
    if (&industries != &m_mapIndustryInfos) m_mapIndustryInfos = industries;
    m_mapStockDetails.swap(byKey);
}

boost::shared_ptr<CStockDetail> LuaCategory::getStockDetail(const std::string& market, const std::string& code) {
    const uint64_t key = stockDetailKey(market, code);
    {
        SharedLock lock(m_stockDetailMutex);
        auto it = m_mapStockDetails.find(key);
        if (it != m_mapStockDetails.end()) return it->second;
    }
    return CStockDetailPtr(new CStockDetail());
}

std::string LuaCategory::getIndustryNameById(const std::string& id) {
    if (id.empty()) return std::string();
    SharedLock lock(m_stockDetailMutex);
    auto it = m_mapIndustryInfos.find(id);
    return it == m_mapIndustryInfos.end() ? std::string() : it->second;
}

bool LuaCategory::getStrategyId(int number, std::string& text) {
    {
        SharedLock lock(m_strategyMutex);
        auto it = m_mapStrategyIds.find(number);
        if (it != m_mapStrategyIds.end()) {
            text = it->second;
            return !text.empty();
        }
    }
    const script::LogSite site = PQ_LOG_SITE(kOpGetStrategyId);
    const script::Failure failure = script::namedFailure("[lua] run lua func [getStrategyId] error, %1%",
                                                         "[lua] run lua func [getStrategyId] unknown error");
    std::string found;
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        found = script::callResult<std::string>(L, "getStrategyId", number);
        utils::safeUtf82Gbk(found);
        return true;
    });
    if (outcome != ScriptOutcome::Done) return false;
    text = found;
    if (found.empty()) return false;  // not stored: the next call asks again
    ExclusiveLock lock(m_strategyMutex);
    m_mapStrategyIds[number] = found;
    return true;
}

std::string LuaCategory::getStrategyNameById(const std::string& id) {
    (void)id;
    return std::string();
}

}  // namespace pqservice
