// The numeric reference getters: one script function each, called with
// (market, code), answered from the double cache after the first success.
#include <string>

#include "DoubleText.h"
#include "ScriptProcedures.h"

namespace pqservice {

bool LuaCategory::cachedNumberGetter(const script::LogSite& site, const char* scriptName, const std::string& market,
                                     const std::string& code, double& value) {
    const uint64_t key = valueCacheKey(scriptName, market, code);
    return cachedNumber(site, cachedFailure(scriptName), key, value, [&](lua_State* L, double& result) {
        const std::string text = script::callResult<std::string>(L, scriptName, market, code);
        if (isNoValue(text)) return false;
        // A text that holds no number is no value either: not 0, not cached.
        return luacategory::readLeadingNumber(text, result);
    });
}

// Each member builds its log site itself, so that its lines carry its own
// name and signature.
#define PQ_CACHED_NUMBER_GETTER(Member, ScriptName)                                                          \
    bool LuaCategory::Member(const std::string& market, const std::string& code, double& value) {            \
        return cachedNumberGetter(PQ_LOG_SITE("pqservice::LuaCategory::" #Member), ScriptName, market, code, \
                                  value);                                                                    \
    }

PQ_CACHED_NUMBER_GETTER(getRemainYear, "getBondRemainYear")
PQ_CACHED_NUMBER_GETTER(getModifiedduration, "getBondModifiedduration")
PQ_CACHED_NUMBER_GETTER(getPurchaseStartDate, "getPurchaseStartDate")
PQ_CACHED_NUMBER_GETTER(getDuration, "getDuration")
PQ_CACHED_NUMBER_GETTER(getBasisPointValue, "getBasisPointValue")
PQ_CACHED_NUMBER_GETTER(getBondPeriod, "getBondPeriod")
PQ_CACHED_NUMBER_GETTER(getSecuPrice, "getSecuPrice")
PQ_CACHED_NUMBER_GETTER(getClearPrice, "getClearPrice")
PQ_CACHED_NUMBER_GETTER(getDirtyPrice, "getDirtyPrice")
PQ_CACHED_NUMBER_GETTER(getExercisePeriod, "getExercisePeriod")
PQ_CACHED_NUMBER_GETTER(getFundShareScale, "getFundShareScale")
PQ_CACHED_NUMBER_GETTER(getFundCapitalScale, "getFundCapitalScale")
PQ_CACHED_NUMBER_GETTER(getIssueScale, "getIssueScale")
PQ_CACHED_NUMBER_GETTER(getFullDebtNetValuation, "getFullDebtNetValuation")
PQ_CACHED_NUMBER_GETTER(getFullSecuNetValuation, "getFullSecuNetValuation")
PQ_CACHED_NUMBER_GETTER(getPreDebtNetValuation, "getPreDebtNetValuation")
PQ_CACHED_NUMBER_GETTER(getPreSecuNetValuation, "getPreSecuNetValuation")
PQ_CACHED_NUMBER_GETTER(getRecentDisclosureNetValue, "getRecentDisclosureNetValue")
PQ_CACHED_NUMBER_GETTER(getBondIssueBalance, "getBondIssueBalance")
PQ_CACHED_NUMBER_GETTER(getPreQuarterAsset, "getPreQuarterAsset")

#undef PQ_CACHED_NUMBER_GETTER

// No cache: every call asks the script; no Lua state fails without a line.
bool LuaCategory::getIssueVolume(const std::string& market, const std::string& code, double& value) {
    double result = 0.0;
    const bool found = plainCall(PQ_LOG_SITE("pqservice::LuaCategory::getIssueVolume"), script::genericFailure(),
                                 [&](lua_State* L) {
                                     const std::string text =
                                         script::callResult<std::string>(L, "getIssueVolume", market, code);
                                     if (isNoValue(text)) return false;
                                     return luacategory::readLeadingNumber(text, result);
                                 });
    if (found) value = result;
    return found;
}

}  // namespace pqservice
