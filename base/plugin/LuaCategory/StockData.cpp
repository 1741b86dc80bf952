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

struct LuaCategory::AHLoad {
    const char* script;
    const char* onLuaError;
    const char* onOther;
    const char* firstField;
    const char* secondField;
};

namespace {

void readFlatField(const bson::BSONObj& obj, const char* name, std::map<std::string, std::string>& out) {
    luacategory::readFlatTextField(obj, name, out);
}
void readFlatField(const bson::BSONObj& obj, const char* name, std::map<std::string, double>& out) {
    luacategory::readFlatNumberField(obj, name, out);
}

}  // namespace

template <typename V>
LuaCategory::ScriptOutcome LuaCategory::readAHFields(const script::LogSite& site, const AHLoad& load,
                                                     std::map<std::string, V>& first,
                                                     std::map<std::string, V>& second) {
    const script::Failure failure = script::namedFailure(load.onLuaError, load.onOther);
    std::string text;
    const ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        text = script::callResult<std::string>(L, load.script, dbParam());
        return true;
    });
    if (outcome != ScriptOutcome::Done) return outcome;
    try {
        bson::BSONObj obj = utils::utf8StringToBson(text);
        readFlatField(obj, load.firstField, first);
        readFlatField(obj, load.secondField, second);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return ScriptOutcome::Failed;
    }
    return ScriptOutcome::Done;
}

// With no Lua state there is nothing new to read and the maps stay; a text
// that is not JSON is logged and changes nothing.
bool LuaCategory::updateAHVersusStock() {
    static const AHLoad kAHPairs = {"queryHGTVersusStock", "[lua] run lua func [queryHGTVersusStock] error, %1%",
                                    "[lua] run lua func [queryHGTVersusStock] unknown error", "AtoH", "HtoA"};
    std::map<std::string, std::string> atoh;
    std::map<std::string, std::string> htoa;
    const ScriptOutcome outcome = readAHFields(PQ_LOG_SITE(kOpUpdateAHVersusStock), kAHPairs, atoh, htoa);
    if (outcome != ScriptOutcome::Done) return outcome == ScriptOutcome::NoState;
    ExclusiveLock lock(m_ahMutex);
    m_mapAtoH.swap(atoh);
    m_mapHtoA.swap(htoa);
    return true;
}

bool LuaCategory::updateAHStockInfo() {
    static const AHLoad kAHVolumes = {"queryAHShareInfo", "[lua] run lua func [queryAHShareInfo] error, %1%",
                                      "[lua] run lua func [queryAHShareInfo] unknown error", "AHStockFloatVol",
                                      "AHStockTotalVol"};
    std::map<std::string, double> floatVol;
    std::map<std::string, double> totalVol;
    const ScriptOutcome outcome = readAHFields(PQ_LOG_SITE(kOpUpdateAHStockInfo), kAHVolumes, floatVol, totalVol);
    if (outcome != ScriptOutcome::Done) return outcome == ScriptOutcome::NoState;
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
    // Read outside every lock; a text that cannot be read is skipped.
    std::vector<CStockDetailPtr> details;
    if (!readTextList(site, failure, "queryStockDetails", &readStockDetail, details)) return;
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
