// The text-valued reference getters (ratings, dates, ids), the issue names
// found by getIssueData and the bond issuers by issuer id.
#include <boost/thread/locks.hpp>
#include <string>
#include <vector>

#include "host/utils/Text.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {
const char* const kOpGetIssueData = "pqservice::LuaCategory::getIssueData";
}  // namespace

bool LuaCategory::plainTextGetter(const script::LogSite& site, const char* scriptName, const std::string& market,
                                  const std::string& code, const int* type, TextAnswer answerKind,
                                  std::string& out) {
    std::string answer;
    const bool found = plainCall(site, script::genericFailure(), [&](lua_State* L) {
        std::string text = type != nullptr ? script::callResult<std::string>(L, scriptName, market, code, *type)
                                           : script::callResult<std::string>(L, scriptName, market, code);
        if (answerKind == TextAnswer::RatingLogged) {
            utils::logLine(utils::LOG_DEBUG, site.self, site.op, site.file, site.function, site.line,
                           "[HVOR_2221] query rating: %1%", text);
        }
        if (answerKind == TextAnswer::FromUtf8) utils::safeUtf82Gbk(text);
        if (isNoValue(text)) return false;
        answer.swap(text);
        return true;
    });
    if (found) out.swap(answer);
    return found;
}

bool LuaCategory::getStartTradeDate(const std::string& market, const std::string& code, std::string& out) {
    static const char* const kName = "getStartTradeDate";
    return cachedText(PQ_LOG_SITE("pqservice::LuaCategory::getStartTradeDate"), cachedFailure(kName),
                      valueCacheKey(kName, market, code), out, [&](lua_State* L, std::string& result) {
                          result = script::callResult<std::string>(L, kName, market, code);
                          return !isNoValue(result);
                      });
}

bool LuaCategory::getCorporateRating(const std::string& market, const std::string& code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getCorporateRating"), "getCompanyCredit", market,
                           code, kNoType, TextAnswer::RatingLogged, out);
}

bool LuaCategory::getFacilityRating(const std::string& market, const std::string& code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getFacilityRating"), "getBondCredit", market, code,
                           kNoType, TextAnswer::RatingLogged, out);
}

bool LuaCategory::getPreCorporateRating(const std::string& market, const std::string& code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getPreCorporateRating"), "getPreCompanyCredit",
                           market, code, kNoType, TextAnswer::AsGiven, out);
}

bool LuaCategory::getPreFacilityRating(const std::string& market, const std::string& code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getPreFacilityRating"), "getPreBondCredit", market,
                           code, kNoType, TextAnswer::AsGiven, out);
}

// The service script has no expiry-date function of its own: the expiry date
// is read with the previous-bond-rating call, so both members hand back the
// same text.
bool LuaCategory::getExpireDate(const std::string& market, const std::string& code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getExpireDate"), "getPreBondCredit", market, code,
                           kNoType, TextAnswer::AsGiven, out);
}

bool LuaCategory::getIssuerIdFromWind(std::string market, std::string code, std::string& out) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getIssuerIdFromWind"), "getIssueIdFromWind", market,
                           code, kNoType, TextAnswer::FromUtf8, out);
}

bool LuaCategory::getManagerID(const std::string& market, const std::string& code, std::string& out, int type) {
    return plainTextGetter(PQ_LOG_SITE("pqservice::LuaCategory::getManagerID"), "getMangerId", market, code, &type,
                           TextAnswer::AsGiven, out);
}

bool LuaCategory::getIssueData(const std::string& market, const std::string& code, std::string& issueId,
                               std::string& issueName) {
    const uint64_t keyId = valueCacheKey("getIssueId", market, code);
    const uint64_t keyName = valueCacheKey("getIssueName", market, code);
    uint64_t seen = 0;
    {
        SharedLock lock(m_stringCacheMutex);
        auto id = m_mapStringCache.find(keyId);
        if (id != m_mapStringCache.end()) {
            issueId = id->second;
            auto name = m_mapStringCache.find(keyName);
            if (name != m_mapStringCache.end()) {
                issueName = name->second;
                return true;
            }
        }
        seen = m_nStringCacheGeneration;
    }

    std::string foundId;
    std::string foundName;
    const script::LogSite site = PQ_LOG_SITE(kOpGetIssueData);
    const script::Failure failure = script::namedFailure("[lua] run lua func [getIssueData] error, %1%",
                                                         "[lua] run lua func [getIssueData] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        std::string id = script::callResult<std::string>(L, "getIssueId", market, code);
        std::string name = script::callResult<std::string>(L, "getIssueName", market, code);
        utils::safeUtf82Gbk(id);
        utils::safeUtf82Gbk(name);
        if (isNoValue(id) || isNoValue(name)) return false;
        foundId.swap(id);
        foundName.swap(name);
        return true;
    });
    if (outcome != ScriptOutcome::Done) return false;

    issueId = foundId;
    issueName = foundName;
    ExclusiveLock lock(m_stringCacheMutex);
    // A clear since the lookup wins over this answer in the cache; the issue
    // name map is never cleared and always learns the name.
    if (m_nStringCacheGeneration == seen) {
        m_mapStringCache[keyId] = foundId;
        m_mapStringCache[keyName] = foundName;
    }
    m_mapIssueId2Name[foundId] = foundName;
    return true;
}

bool LuaCategory::getIssueId2Name(const std::string& issueId, std::string& issueName) {
    SharedLock lock(m_stringCacheMutex);
    auto it = m_mapIssueId2Name.find(issueId);
    if (it == m_mapIssueId2Name.end()) return false;
    issueName = it->second;
    return true;
}

std::vector<boost::shared_ptr<CBondIssuerInfo>> LuaCategory::getBondIssuerInfoById(const std::string& issuerId) {
    SharedLock lock(m_bondIssuerMutex);
    auto it = m_mapBondIssuerInfos.find(issuerId);
    if (it == m_mapBondIssuerInfos.end()) return std::vector<boost::shared_ptr<CBondIssuerInfo>>();
    return it->second;
}

}  // namespace pqservice
