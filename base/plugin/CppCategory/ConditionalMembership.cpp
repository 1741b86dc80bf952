// Membership of conditional categories: the scope test, then one measured
// value of the instrument compared with the category's range.
//
// The record is taken from the conditional store under m_conditionalMutex
// and read without a lock afterwards (records are replaced whole, never
// changed in place). The measured values come from the host's data centre
// and market data, from the script category service's reference getters
// (each under that service's own lock) and, for one type, from the custom
// item lists (under m_customItemsMutex, shared). A scope or a value that
// could not be read makes the answer unknown (not memoised), apart from a
// scope or a getter that answers no. The test never recurses
// into another user category: a scope is tested with the base or the
// scripted-category test only, so no walk over nested definitions happens
// here and a cycle among conditional scopes cannot recurse.
#include <boost/thread/locks.hpp>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "../../../host/records/ConditionalRecords.h"
#include "../../../host/utils/Log.h"
#include "../../../host/utils/Markets.h"
#include "../../../host/utils/Time.h"
#include "../../../host/vkbase/TraderCenter.h"
#include "../../../host/vkbase/ValueRange.h"
#include "../../../host/vkbase/VkBase.h"
#include "../LuaCategory/LuaCategory.h"
#include "CppCategory.h"

#include "../../../common/NumberText.h"

namespace pqservice {

namespace {

inline bool inRange(int id, int first, int last) { return id >= first && id <= last; }

const int kSecondsPerDay = 86400;
// Quote types of the latest snapshot: the exchanges' own quotes and those of
// the two Hong Kong connect markets.
const int kQuoteExchange = 10000;
const int kQuoteHGT = 10003;
const int kQuoteSGT = 10004;
// Numeric attributes of the data centre measured by types 2911 and 2904.
const int kAttributeSeven = 7;
const int kAttributeEight = 8;
// The data centre's run mode in which type 2910 averages deal amounts.
const int kRunModeAverage = 2;

// Markets of set E: the stock, stock option, NEEQ and connect markets.
bool isEquityMarket(const std::string& m) {
    return utils::isStockMarket(m) || utils::isStockOptionMarket(m) || utils::isNew3BoardMarket(m) ||
           utils::isHGTMarket(m) || utils::isSGTMarket(m);
}

// Markets of set F: the futures, stock option and futures option markets.
bool isDerivativeMarket(const std::string& m) {
    return utils::isFutureMarket(m) || utils::isStockOptionMarket(m) || utils::isFutureOptionMarket(m);
}

// Price times volume by the latest snapshot, PreClose times volume when the
// snapshot is missing, not available or (within 0.00001 of) zero.
double marketValue(int quoteType, const std::string& market, const std::string& code, double volume,
                   double preClose) {
    CQuoteSnapshotPtr snapshot = TraderCenter::instance()->getPrimitive()->getSnapshot(quoteType, market, code);
    if (snapshot) {
        const double price = snapshot->m_dLastPrice;
        if (price != DBL_MAX && std::fabs(price) > 0.00001) return price * volume;
    }
    return volume * preClose;
}

// A yyyymmdd number with a month and a day of the calendar's ranges.
bool isDate8(int date) {
    const int month = date / 100 % 100;
    const int day = date % 100;
    return date > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Whole days from the market's trading day to the expiry date (negative when
// the instrument expired), with 64-bit seconds; 0 when either date is not a
// date (an instrument without expiry, a market without trading day).
double daysToExpiry(const CDataCenter& dataCenter, const std::string& market, const CInstrumentDetail& instrument) {
    std::string expire = instrument.ExpireDate;
    expire.erase(std::remove(expire.begin(), expire.end(), '-'), expire.end());
    expire.erase(std::remove(expire.begin(), expire.end(), ' '), expire.end());
    const int expireDate = std::atoi(expire.c_str());
    const int tradingDay = std::atoi(dataCenter.getTradingDay(market).c_str());
    if (!isDate8(expireDate) || !isDate8(tradingDay)) return 0.0;
    const int midnight = 0;
    const int64_t seconds =
        utils::d8_datetimeToSecond(expireDate, midnight) - utils::d8_datetimeToSecond(tradingDay, midnight);
    return static_cast<double>(seconds / kSecondsPerDay);
}

// The issuer records of a bond (getIssuerIdFromWind, then the issuer's
// records in the order the service holds them). False when the bond has no
// issuer id.
bool issuerRecordsOf(LuaCategory& service, const std::string& market, const std::string& code,
                     std::vector<boost::shared_ptr<CBondIssuerInfo>>& out) {
    std::string issuerId;
    if (!service.getIssuerIdFromWind(market, code, issuerId)) return false;
    out = service.getBondIssuerInfoById(issuerId);
    return true;
}

// Type 2915: one of the first min(n, count) records has its debt ratio in range.
bool isRecentIssuerRecordInRange(const std::vector<boost::shared_ptr<CBondIssuerInfo>>& records, int count,
                                 const CValueRange& range) {
    const int n = static_cast<int>(std::min<size_t>(records.size(), INT_MAX));
    if (n < 1) return false;
    const int m = std::min(n, count);
    if (m <= 0) return false;
    for (int i = 0; i < m; ++i)
        if (records[i] && isValueInRange(records[i]->m_dDebtRatio, &range)) return true;
    return false;
}

// Type 2914: within the first min(n, count) records every run of `limit`
// consecutive records holds at least one whose net profit is in range.
bool isEveryIssuerWindowInRange(const std::vector<boost::shared_ptr<CBondIssuerInfo>>& records, int count, int limit,
                                const CValueRange& range) {
    const int n = static_cast<int>(std::min<size_t>(records.size(), INT_MAX));
    if (n < 1) return false;
    const int a = std::min(n, count);
    const int width = std::min(a, limit);
    if (width <= 0) return false;
    // Records in range within the current window [k, k + width).
    int hits = 0;
    std::vector<bool> in(static_cast<size_t>(a));
    for (int j = 0; j < a; ++j) in[j] = records[j] && isValueInRange(records[j]->m_dNetProfit, &range);
    for (int j = 0; j < width; ++j) hits += in[j] ? 1 : 0;
    for (int k = 0;; ++k) {
        if (hits == 0) return false;
        if (k + width >= a) return true;
        hits += (in[k + width] ? 1 : 0) - (in[k] ? 1 : 0);
    }
}

}  // namespace

bool CppCategory::isStockInConditionalCategory(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    return conditionalAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::conditionalAnswer(const std::string& market, const std::string& code,
                                                const std::string& name, int id) const {
    if (!inRange(id, 50001, 59998)) return MembershipAnswer::No;
    boost::shared_ptr<CConditionalCategory> record;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_conditionalMutex);
        auto it = m_mapConditionalCategories.find(id);
        if (it != m_mapConditionalCategories.end()) record = it->second;
    }
    if (!record) return MembershipAnswer::No;
    CInstrumentDetailPtr instrument = TraderCenter::instance()->getDataCenter()->getInstrument(market, code);
    const MembershipAnswer scope =
        conditionalScopeAnswer(market, code, name, instrument != nullptr, record->m_nScopeCategoryId);
    if (scope != MembershipAnswer::Yes) return scope;
    // A getter that could not read its value (a failed read of the script
    // category service, logged there) makes the answer unknown; a getter
    // without a value is a no.
    const uint64_t failedBefore = LuaCategory::failedReadCount();
    if (isConditionMet(market, code, id, *record, instrument)) return MembershipAnswer::Yes;
    return LuaCategory::failedReadCount() != failedBefore ? MembershipAnswer::Unknown : MembershipAnswer::No;
}

MembershipAnswer CppCategory::conditionalScopeAnswer(const std::string& market, const std::string& code,
                                                     const std::string& name, bool instrumentExists,
                                                     int scopeId) const {
    const bool otc = utils::isOtcMarket(market);
    if (!otc && instrumentExists) {
        MembershipAnswer answer = MembershipAnswer::No;
        if (inRange(scopeId, 1, 3000) || inRange(scopeId, 160001, 170000)) {
            answer = baseAnswer(market, code, name, scopeId);
        } else if (inRange(scopeId, 10001, 40000)) {
            answer = utils::CSingletonT<LuaCategory>::instance()->luaCategoryAnswer(market, code, name, scopeId);
        }
        // Not an OTC market: the rule below could not pass it either.
        if (answer != MembershipAnswer::No) return answer;
    }
    // OTC instruments are not in the data centre: their scope categories
    // (5500 to 5599) are taken as they stand.
    return membershipOf(otc && inRange(scopeId, 5500, 5599));
}

bool CppCategory::isConditionMet(const std::string& market, const std::string& code, int id,
                                 const CConditionalCategory& condition, const CInstrumentDetailPtr& instrument) const {
    const CValueRange& range = condition.m_valueRange;
    const bool equity = instrument && isEquityMarket(market);
    const bool derivative = isDerivativeMarket(market);
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    LuaCategory& service = *utils::CSingletonT<LuaCategory>::instance();

    double value = 0.0;
    switch (condition.m_nConditionType) {
        case 2001:
            if (equity) value = instrument->FloatVolumn;
            break;
        case 2002:
            if (equity) value = instrument->TotalVolumn;
            break;
        case 2004:
            if (equity)
                value = marketValue(kQuoteExchange, market, code, instrument->FloatVolumn, instrument->PreClose);
            break;
        case 2005:
            if (equity)
                value = marketValue(kQuoteExchange, market, code, instrument->TotalVolumn, instrument->PreClose);
            break;
        case 2006:
            if (instrument && (utils::isHGTMarket(market) || utils::isSGTMarket(market))) {
                const int quoteType = utils::isHGTMarket(market) ? kQuoteHGT : kQuoteSGT;
                value = marketValue(quoteType, market, code, instrument->TotalVolumn, instrument->PreClose);
            }
            break;
        case 2901:
            if (equity) value = static_cast<double>(instrument->DayCountFromIPO);
            break;
        case 2902:
            if (instrument && (utils::isFutureMarket(market) || utils::isStockOptionMarket(market)))
                value = daysToExpiry(*dataCenter, market, *instrument);
            break;
        case 2903:
            if (utils::isFutureMarket(market) || !service.getRemainYear(market, code, value)) return false;
            break;
        case 2904:
            // Range-tested even when the data centre has no value (the largest double).
            if (utils::isFutureMarket(market)) return false;
            value = dataCenter->getAttribute(market, code, kAttributeEight);
            break;
        case 2908: {
            if (derivative) return false;
            std::string issueId;
            std::string issueName;
            if (!service.getIssueData(market, code, issueId, issueName)) return false;
            if (!issueName.empty() && issueName == condition.m_strValue) return true;
            if (issueId.empty()) return false;
            return issueId == condition.m_strValue || issueId == std::to_string(condition.m_nValue);
        }
        case 2909:
            if (derivative || !service.getPurchaseStartDate(market, code, value)) return false;
            break;
        case 2910: {
            if (dataCenter->getRunMode() == kRunModeAverage) {
                value = getAverageDealAmount(market, code, condition.m_nCount);
                break;
            }
            boost::shared_lock<boost::shared_mutex> lock(m_customItemsMutex);
            auto category = m_mapCustomCategoryItems.find(id);
            if (category == m_mapCustomCategoryItems.end()) return false;
            auto codes = category->second.find(market);
            return codes != category->second.end() && codes->second.count(code) > 0;
        }
        case 2911: {
            const double v = dataCenter->getAttribute(market, code, kAttributeSeven);
            if (v == DBL_MAX) return false;
            if (!utils::isBankMarket(market) && !utils::isZhongjinFuture(market) && derivative) return false;
            value = v;
            break;
        }
        case 2912:
            if (derivative && !utils::isZhongjinFuture(market)) return false;
            if (!service.getBasisPointValue(market, code, value)) return false;
            break;
        case 2913:
            if (derivative || !service.getBondPeriod(market, code, value)) return false;
            break;
        case 2914: {
            // The window width: an optional sign and decimal digits, the
            // empty text standing for no limit; any other text is no value.
            int limit = INT_MAX;
            if (!condition.m_strValue.empty() && !parseStrictInt(condition.m_strValue, limit)) return false;
            if (condition.m_nCount < limit) return false;
            if (derivative) return false;
            std::vector<boost::shared_ptr<CBondIssuerInfo>> records;
            if (!issuerRecordsOf(service, market, code, records)) return false;
            return isEveryIssuerWindowInRange(records, condition.m_nCount, limit, range);
        }
        case 2915: {
            if (derivative) return false;
            std::vector<boost::shared_ptr<CBondIssuerInfo>> records;
            if (!issuerRecordsOf(service, market, code, records)) return false;
            return isRecentIssuerRecordInRange(records, condition.m_nCount, range);
        }
        case 3055:
            if (derivative || !service.getRecentDisclosureNetValue(market, code, value)) return false;
            break;
        case 3056:
        case 3057:
        case 3058:
        case 3059: {
            if (!utils::isOtcMarket(market)) return false;
            std::string managerId;
            if (!service.getManagerID(market, code, managerId, condition.m_nConditionType)) return false;
            if (condition.m_nConditionType == 3059) return managerId == condition.m_strValue + condition.m_strValue2;
            return managerId == condition.m_strValue;
        }
        case 4001:
        case 4002: {
            if (derivative) return false;
            std::string rating;
            const bool found = condition.m_nConditionType == 4001 ? service.getCorporateRating(market, code, rating)
                                                                  : service.getFacilityRating(market, code, rating);
            if (!found) return false;
            return isStringValueInRange(rating, &range, &compareBondRating);
        }
        case 18001: {
            std::string date;
            if (derivative || !service.getStartTradeDate(market, code, date)) return false;
            value = static_cast<double>(utils::dateToSeconds(date));
            break;
        }
        case 18002:
            if (derivative || !service.getExercisePeriod(market, code, value)) return false;
            break;
        default:
            // Nothing is measured: the range decides on 0.
            break;
    }
    return isValueInRange(value, &range);
}

double CppCategory::getAverageDealAmount(const std::string& market, const std::string& code, int nDur) const {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    std::map<int, CDayDealInfoPtr> deals = center->getDataCenter()->getDayDeals(market, code);
    const int64_t now = center->getPrimitive()->getCurrentTime();
    const int from = utils::secondsToDate(now - (static_cast<int64_t>(nDur) + 1) * kSecondsPerDay);
    const int to = utils::secondsToDate(now - kSecondsPerDay);

    double sum = 0.0;
    int count = 0;
    for (auto it = deals.lower_bound(from); it != deals.end() && it->first <= to; ++it) {
        if (!it->second) continue;
        sum += it->second->m_dDealAmount;
        ++count;
    }
    const double average = count > 0 ? sum / count : 0.0;
    PQ_LOG(utils::LOG_DEBUG, "pqservice::CppCategory::getAverageDealAmount",
           "market: %1%, stock: %2%, nDur: %3%, average: %4%", market, code, nDur, average);
    return average;
}

}  // namespace pqservice
