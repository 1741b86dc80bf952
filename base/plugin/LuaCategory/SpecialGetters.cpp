// Numeric getters with calls or checks of their own: a product of two script
// values, a key with a third text, strict conversions, the interbank
// previous price and the list of rating downgrades.
#include <boost/lexical_cast.hpp>
#include <string>
#include <vector>

#include "host/utils/Hash.h"
#include "DoubleText.h"
#include "ScriptProcedures.h"

namespace pqservice {

bool LuaCategory::getAfloatAndRatePDayRY(const std::string& market, const std::string& code, double& value) {
    const uint64_t key = valueCacheKey("getAfloatAndRatePDayRY", market, code);
    const CachedFailure failure =
        cachedNamedFailure("[lua] run lua func [getAfloatAndRatePDayRY] error, %1%",
                           "[lua] run lua func [getAfloatAndRatePDayRY] unknown error");
    return cachedNumber(PQ_LOG_SITE("pqservice::LuaCategory::getAfloatAndRatePDayRY"), failure, key, value,
                        [&](lua_State* L, double& result) {
                            // Both are asked before either answer is looked at.
                            const std::string afloats = script::callResult<std::string>(L, "getAfloats", market, code);
                            const std::string rate =
                                script::callResult<std::string>(L, "getTurnoverRatePDayRY", market, code);
                            if (isNoValue(afloats) || isNoValue(rate)) return false;
                            double a = 0.0;
                            double t = 0.0;
                            if (!luacategory::readLeadingNumber(afloats, a)) return false;
                            if (!luacategory::readLeadingNumber(rate, t)) return false;
                            result = t * a;
                            return true;
                        });
}

bool LuaCategory::getVOL_AVG(const std::string& market, const std::string& code, double& value,
                             const std::string& param) {
    const uint64_t key = utils::crc64Text(valueCacheKey("getVOL_AVG", market, code), param);
    const CachedFailure failure = cachedNamedFailure("[lua] run lua func [getVOL_AVG] error, %1%",
                                                     "[lua] run lua func [getVOL_AVG] unknown error");
    return cachedNumber(PQ_LOG_SITE("pqservice::LuaCategory::getVOL_AVG"), failure, key, value,
                        [&](lua_State* L, double& result) {
                            const std::string text =
                                script::callResult<std::string>(L, "getVOL_AVG", market, code, param);
                            if (isNoValue(text)) return false;
                            return luacategory::readLeadingNumber(text, result);
                        });
}

// A text that is not one number as a whole fails the conversion and is
// logged as any other exception.
bool LuaCategory::getValuationPrice(const std::string& market, const std::string& code, double& value,
                                    const std::string& param) {
    double result = 0.0;
    const bool found = plainCall(PQ_LOG_SITE("pqservice::LuaCategory::getValuationPrice"), script::genericFailure(),
                                 [&](lua_State* L) {
                                     const std::string text =
                                         script::callResult<std::string>(L, "getValuationPrice", market, code, param);
                                     if (isNoValue(text)) return false;
                                     result = luacategory::readStrictNumber(text);
                                     return true;
                                 });
    if (found) value = result;
    return found;
}

bool LuaCategory::getSpecialModifiedDuration(const std::string& market, const std::string& code, int param,
                                             double& value) {
    const script::LogSite site = PQ_LOG_SITE("pqservice::LuaCategory::getSpecialModifiedDuration");
    double result = 0.0;
    const bool found = plainCall(site, script::genericFailure(), [&](lua_State* L) {
        const std::string text =
            script::callResult<std::string>(L, "getSpecialModifiedDuration", market, code, param);
        if (isNoValue(text)) return false;
        try {
            result = luacategory::readStrictNumber(text);
        } catch (const boost::bad_lexical_cast& e) {
            utils::logLine(utils::LOG_ERROR, site.self, site.op, site.file, site.function, site.line,
                           "lexical cast error:%1%", e.what());
            return false;
        }
        return true;
    });
    if (found) value = result;
    return found;
}

// "null" is not a marker here: it fails the strict conversion. A price
// within 0.00001 of 0 is handed back and reported as no price.
bool LuaCategory::getIbankPrePrice(std::string code, double& value) {
    bool converted = false;
    double price = 0.0;
    plainCall(PQ_LOG_SITE("pqservice::LuaCategory::getIbankPrePrice"), script::genericFailure(), [&](lua_State* L) {
        const std::string text = script::callResult<std::string>(L, "queryIbankPrePrice", code, dbParam());
        if (text.empty()) return false;
        price = luacategory::readStrictNumber(text);
        converted = true;
        return true;
    });
    if (!converted) return false;
    value = price;
    return !luacategory::nearlyEqual(price, 0.0);
}

std::vector<std::string> LuaCategory::getBondReduceScalesData() {
    std::vector<std::string> texts;
    const bool ran = plainCall(PQ_LOG_SITE("pqservice::LuaCategory::getBondReduceScalesData"),
                               script::genericFailure(), [&](lua_State* L) {
                                   texts = script::callResult<std::vector<std::string>>(L, "getDeGradeInfo");
                                   return true;
                               });
    if (!ran) texts.clear();
    return texts;
}

}  // namespace pqservice
