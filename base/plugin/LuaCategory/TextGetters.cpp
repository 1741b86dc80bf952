// The text-valued reference getters (ratings, dates, ids), the issue names
// found by getIssueData and the bond issuers by issuer id.
#include <boost/thread/locks.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/utils/Text.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {
const char* const kOpGetIssueData = "pqservice::LuaCategory::getIssueData";
const char* const kOpGetCorporateRating = "pqservice::LuaCategory::getCorporateRating";
const char* const kOpGetFacilityRating = "pqservice::LuaCategory::getFacilityRating";
const char* const kOpGetManagerID = "pqservice::LuaCategory::getManagerID";

typedef HeldReferenceTexts::Getter Getter;

// The batch function of a held getter and the operation its failures are
// logged at.
struct BatchGetter {
    const char* op;
    const char* batch;
};

// By Getter.
const BatchGetter kBatchGetters[] = {
    {kOpGetCorporateRating, "getCompanyCredits"},
    {kOpGetFacilityRating, "getBondCredits"},
    {kOpGetManagerID, "getMangerIds"},
};

const BatchGetter& batchGetterOf(Getter getter) { return kBatchGetters[static_cast<int>(getter)]; }

// The held text of (market, code) when `held` holds the texts of this
// getter (and manager type).
const std::string* heldText(const HeldReferenceTexts* held, Getter getter, int type, const std::string& market,
                            const std::string& code) {
    if (held == nullptr || held->getter() != getter || (getter == Getter::ManagerId && held->type() != type))
        return nullptr;
    return held->find(market, code);
}
}  // namespace

bool LuaCategory::plainTextGetter(const script::LogSite& site, const char* scriptName, const std::string& market,
                                  const std::string& code, const int* type, TextAnswer answerKind,
                                  std::string& out, const std::string* held) {
    std::string answer;
    // What is done with the script's text, whether called now or held.
    auto read = [&](std::string text) {
        if (answerKind == TextAnswer::RatingLogged) {
            utils::logLine(utils::LOG_DEBUG, site.self, site.op, site.file, site.function, site.line,
                           "[HVOR_2221] query rating: %1%", text);
        }
        if (answerKind == TextAnswer::FromUtf8) utils::safeUtf82Gbk(text);
        if (isNoValue(text)) return false;
        answer.swap(text);
        return true;
    };
    const bool found = held != nullptr ? read(*held) : plainCall(site, script::genericFailure(), [&](lua_State* L) {
        return read(type != nullptr ? script::callResult<std::string>(L, scriptName, market, code, *type)
                                    : script::callResult<std::string>(L, scriptName, market, code));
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
    return getCorporateRating(market, code, out, nullptr);
}

bool LuaCategory::getCorporateRating(const std::string& market, const std::string& code, std::string& out,
                                     const HeldReferenceTexts* held) {
    return plainTextGetter(PQ_LOG_SITE(kOpGetCorporateRating), "getCompanyCredit", market, code, kNoType,
                           TextAnswer::RatingLogged, out, heldText(held, Getter::CorporateRating, 0, market, code));
}

bool LuaCategory::getFacilityRating(const std::string& market, const std::string& code, std::string& out) {
    return getFacilityRating(market, code, out, nullptr);
}

bool LuaCategory::getFacilityRating(const std::string& market, const std::string& code, std::string& out,
                                    const HeldReferenceTexts* held) {
    return plainTextGetter(PQ_LOG_SITE(kOpGetFacilityRating), "getBondCredit", market, code, kNoType,
                           TextAnswer::RatingLogged, out, heldText(held, Getter::FacilityRating, 0, market, code));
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
    return getManagerID(market, code, out, type, nullptr);
}

bool LuaCategory::getManagerID(const std::string& market, const std::string& code, std::string& out, int type,
                               const HeldReferenceTexts* held) {
    return plainTextGetter(PQ_LOG_SITE(kOpGetManagerID), "getMangerId", market, code, &type, TextAnswer::AsGiven,
                           out, heldText(held, Getter::ManagerId, type, market, code));
}

std::string HeldReferenceTexts::keyOf(const std::string& market, const std::string& code) {
    std::string key;
    key.reserve(market.size() + code.size() + 1);
    key += market;
    key += '\0';
    key += code;
    return key;
}

const std::string* HeldReferenceTexts::find(const std::string& market, const std::string& code) const {
    // A market text holds no NUL byte where a key is made of it.
    if (m_texts.empty() || !luacategory::batchable(market)) return nullptr;
    auto it = m_texts.find(keyOf(market, code));
    return it != m_texts.end() ? &it->second : nullptr;
}

void HeldReferenceTexts::add(const std::string& market, const std::string& code, std::string text) {
    if (!luacategory::batchable(market)) return;
    m_texts[keyOf(market, code)] = std::move(text);
}

bool LuaCategory::askHeldTexts(HeldReferenceTexts& held, const std::string& market,
                               const std::vector<const std::string*>& codes) {
    const BatchGetter& getter = batchGetterOf(held.getter());
    // The codes a batch can carry: it ends each with a NUL byte.
    std::vector<const std::string*> asked;
    asked.reserve(codes.size());
    for (const std::string* code : codes)
        if (luacategory::batchable(*code)) asked.push_back(code);
    if (asked.empty() || !luacategory::batchable(market)) return true;
    const std::string joined =
        luacategory::batchTexts(asked.size(), [&](std::size_t i) -> const std::string& { return *asked[i]; });
    const int count = static_cast<int>(asked.size());
    std::vector<std::string> answers;
    bool batched = false;
    const bool ran = plainCall(PQ_LOG_SITE(getter.op), script::genericFailure(), [&](lua_State* L) {
        batched = held.getter() == Getter::ManagerId
                      ? script::callResultIfDefined(L, getter.batch, answers, market, held.type(), count, joined)
                      : script::callResultIfDefined(L, getter.batch, answers, market, count, joined);
        if (batched && answers.size() != asked.size())
            throw std::runtime_error(std::string(getter.batch) + " did not answer one text per code");
        return true;
    });
    if (!ran) return false;
    for (std::size_t i = 0; batched && i < asked.size(); ++i) held.add(market, *asked[i], std::move(answers[i]));
    return true;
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
