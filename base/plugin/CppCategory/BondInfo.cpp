// Bond reference data through the catalogue's script: the bond query hand
// over, the memoised text pairs of one bond, and the bond valuation records.
#include <boost/thread/locks.hpp>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Log.h"
#include "host/utils/Time.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kOpQueryBondInfo = "pqservice::CppCategory::queryBondInfo";
const char* const kOpGetBondInfo = "pqservice::CppCategory::getBondInfo";
const char* const kOpValuations = "pqservice::CppCategory::queryBondValuationDatas";

// A value counts when it is above 1e-5 and is not the largest finite double
// (which stands for no value); NaN does not count.
bool usableValuation(double value) { return value > 1e-5 && value != std::numeric_limits<double>::max(); }

}  // namespace

void CppCategory::queryBondInfo(const std::string& json) {
    const script::LogSite site = PQ_LOG_SITE(kOpQueryBondInfo);
    const script::Failure failure = script::genericFailure();
    // One lock over both steps: the call reads the flag just set in the same
    // state. Each step logs its own failure; a failed assignment makes no call.
    script::lockedRun(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
        // An ordinary assignment: a metatable on the script's globals sees it.
        if (!script::ScriptGuard::setGlobal(L, site, failure, "g_bAutoUpdateBond", true)) return;
        script::ScriptGuard::runNoResult(L, site, failure, "queryBondInfo", m_mysqlConf.toParam(), json);
    });
}

std::vector<std::pair<std::string, std::string>> CppCategory::getBondInfo(const std::string& market,
                                                                           const std::string& code) {
    typedef std::vector<std::pair<std::string, std::string>> Pairs;
    const std::string key = market + "_" + code;
    {
        SharedLock lock(m_bondInfoMutex);
        auto it = m_mapBondInfos.find(key);
        if (it != m_mapBondInfos.end()) return it->second;
    }

    Pairs pairs;
    const bool read = script::lockedCall(
        m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpGetBondInfo), script::genericFailure(), [&](lua_State* L) {
            const std::string text = script::callResult<std::string>(L, "getBondInfo", market, code);
            if (text.empty()) {
                PQ_LOG(utils::LOG_INFO, kOpGetBondInfo, "market = %1%, code = %2%, result is empty", market, code);
                return;
            }
            bson::BSONObj obj = utils::readJson(text);
            bson::BSONElement content = obj.getField("content");
            if (!content.eoo()) bsonArrayToStringPairs(content, pairs);
        });
    // A failed read is not an answer: it is not kept, so the next call asks again.
    if (!read) return Pairs();

    ExclusiveLock lock(m_bondInfoMutex);
    m_mapBondInfos[key] = pairs;
    return pairs;
}

void CppCategory::queryBondValuationDatas(std::vector<boost::shared_ptr<IData>>& out) {
    const double t0 = utils::clockMSec();
    std::vector<bson::BSONObj> objects;
    script::lockedCall(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpValuations), script::shortFailure(), [&](lua_State* L) {
        objects = script::callResult<std::vector<bson::BSONObj>>(L, "queryBondValuationDatasBson",
                                                                 m_mysqlConf.toParam());
    });

    for (const bson::BSONObj& obj : objects) {
        try {
            boost::shared_ptr<CBondValuationInfoDetail> valuation = makeBondValuationInfoDetail();
            // The record reads its three candidates ("ValuationFirst",
            // "ValuationSecond", "ValuationFallback": any BSON number, 0 when
            // absent or of another type).
            valuation->bsonValueFromObj(obj, true, nullptr);
            const double first = valuation->m_dValuationFirst;
            const double second = valuation->m_dValuationSecond;
            valuation->m_dValuation =
                usableValuation(first) ? first : usableValuation(second) ? second : valuation->m_dValuationFallback;
            out.push_back(valuation);
        } catch (...) {
            PQ_LOG_CAUSE(kOpValuations);
            PQ_LOG(utils::LOG_ERROR, kOpValuations, "execute function run unknown error when luabind");
        }
    }
    PQ_LOG(utils::LOG_INFO, kOpValuations, "End data size : %1%, time : %2%", out.size(),
           static_cast<long long>(utils::clockMSec() - t0));
}

}  // namespace pqservice
