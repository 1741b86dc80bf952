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

#include "host/records/ConditionalRecords.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/ValueRange.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "ConditionTypes.h"
#include "CppCategory.h"

#include "common/NumberText.h"

namespace pqservice {

namespace {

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
    const int expireDate = leadingInt(expire);
    const int tradingDay = leadingInt(dataCenter.getTradingDay(market));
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

// What one conditional test reads, gathered once per test.
struct ConditionInput {
    const std::string& market;
    const std::string& code;
    const CConditionalCategory& condition;
    const CInstrumentDetailPtr& instrument;
    const boost::shared_ptr<CDataCenter> dataCenter;
    LuaCategory& service;
    const bool equity;      // the instrument is known and its market is in set E
    const bool derivative;  // the market is in set F
    const HeldReferenceTexts* held;  // the getter's texts asked ahead, or null
};

// The value of a type that is measured and then range-tested. False when
// the type cannot be measured for the instrument (the answer is then false,
// without the range test); the value stays 0 where the type's markets do
// not apply, and for a type that measures nothing.
bool measuredValue(const ConditionInput& in, double& value) {
    const std::string& market = in.market;
    const std::string& code = in.code;
    const CInstrumentDetailPtr& instrument = in.instrument;
    LuaCategory& service = in.service;
    switch (in.condition.m_nConditionType) {
        case conditiontype::kFloatVolume:
            if (in.equity) value = instrument->FloatVolumn;
            return true;
        case conditiontype::kTotalVolume:
            if (in.equity) value = instrument->TotalVolumn;
            return true;
        case conditiontype::kFloatMarketValue:
            if (in.equity)
                value = marketValue(kQuoteExchange, market, code, instrument->FloatVolumn, instrument->PreClose);
            return true;
        case conditiontype::kTotalMarketValue:
            if (in.equity)
                value = marketValue(kQuoteExchange, market, code, instrument->TotalVolumn, instrument->PreClose);
            return true;
        case conditiontype::kConnectMarketValue:
            if (instrument && (utils::isHGTMarket(market) || utils::isSGTMarket(market))) {
                const int quoteType = utils::isHGTMarket(market) ? kQuoteHGT : kQuoteSGT;
                value = marketValue(quoteType, market, code, instrument->TotalVolumn, instrument->PreClose);
            }
            return true;
        case conditiontype::kDaysFromIpo:
            if (in.equity) value = static_cast<double>(instrument->DayCountFromIPO);
            return true;
        case conditiontype::kDaysToExpiry:
            if (instrument && (utils::isFutureMarket(market) || utils::isStockOptionMarket(market)))
                value = daysToExpiry(*in.dataCenter, market, *instrument);
            return true;
        case conditiontype::kRemainYears:
            return !utils::isFutureMarket(market) && service.getRemainYear(market, code, value);
        case conditiontype::kDataAttribute8:
            // Range-tested even when the data centre has no value (the largest double).
            if (utils::isFutureMarket(market)) return false;
            value = in.dataCenter->getAttribute(market, code, kAttributeEight);
            return true;
        case conditiontype::kPurchaseStartDate:
            return !in.derivative && service.getPurchaseStartDate(market, code, value);
        case conditiontype::kDataAttribute7: {
            const double v = in.dataCenter->getAttribute(market, code, kAttributeSeven);
            if (v == DBL_MAX) return false;
            if (!utils::isBankMarket(market) && !utils::isZhongjinFuture(market) && in.derivative) return false;
            value = v;
            return true;
        }
        case conditiontype::kBasisPointValue:
            if (in.derivative && !utils::isZhongjinFuture(market)) return false;
            return service.getBasisPointValue(market, code, value);
        case conditiontype::kBondPeriod:
            return !in.derivative && service.getBondPeriod(market, code, value);
        case conditiontype::kRecentNetValue:
            return !in.derivative && service.getRecentDisclosureNetValue(market, code, value);
        case conditiontype::kStartTradeDate: {
            std::string date;
            if (in.derivative || !service.getStartTradeDate(market, code, date)) return false;
            value = static_cast<double>(utils::dateToSeconds(date));
            return true;
        }
        case conditiontype::kExercisePeriod:
            return !in.derivative && service.getExercisePeriod(market, code, value);
        default:
            // Nothing is measured: the range decides on 0.
            return true;
    }
}

// Type 2908: the issue name, else the issue id (as text or as the number).
bool isIssueMatch(const ConditionInput& in) {
    const CConditionalCategory& c = in.condition;
    std::string issueId;
    std::string issueName;
    if (!in.service.getIssueData(in.market, in.code, issueId, issueName)) return false;
    if (!issueName.empty() && issueName == c.m_strValue) return true;
    if (issueId.empty()) return false;
    return issueId == c.m_strValue || issueId == std::to_string(c.m_nValue);
}

// Type 2914: the window width comes first. An optional sign and decimal
// digits, the empty text standing for no limit; any other text is no value.
bool isIssuerProfitWindowMatch(const ConditionInput& in) {
    const CConditionalCategory& c = in.condition;
    int limit = INT_MAX;
    if (!c.m_strValue.empty() && !parseStrictInt(c.m_strValue, limit)) return false;
    if (c.m_nCount < limit) return false;
    if (in.derivative) return false;
    std::vector<boost::shared_ptr<CBondIssuerInfo>> records;
    if (!issuerRecordsOf(in.service, in.market, in.code, records)) return false;
    return isEveryIssuerWindowInRange(records, c.m_nCount, limit, c.m_valueRange);
}

// Type 2915.
bool isIssuerRecentDebtRatioMatch(const ConditionInput& in) {
    if (in.derivative) return false;
    std::vector<boost::shared_ptr<CBondIssuerInfo>> records;
    if (!issuerRecordsOf(in.service, in.market, in.code, records)) return false;
    return isRecentIssuerRecordInRange(records, in.condition.m_nCount, in.condition.m_valueRange);
}

// Types 3056 to 3059: the manager id, of the type itself; the last type
// matches the two texts written together.
bool isManagerMatch(const ConditionInput& in) {
    const CConditionalCategory& c = in.condition;
    if (!utils::isOtcMarket(in.market)) return false;
    std::string managerId;
    if (!in.service.getManagerID(in.market, in.code, managerId, c.m_nConditionType, in.held)) return false;
    if (c.m_nConditionType == conditiontype::kLastManagerMatch) return managerId == c.m_strValue + c.m_strValue2;
    return managerId == c.m_strValue;
}

// Types 4001 and 4002: the rating text compared with the range.
bool isRatingInRange(const ConditionInput& in) {
    if (in.derivative) return false;
    std::string rating;
    const bool found = in.condition.m_nConditionType == conditiontype::kCorporateRating
                           ? in.service.getCorporateRating(in.market, in.code, rating, in.held)
                           : in.service.getFacilityRating(in.market, in.code, rating, in.held);
    if (!found) return false;
    return isStringValueInRange(rating, &in.condition.m_valueRange, &compareBondRating);
}

// The answer of a type that is decided directly (true, with `answer`);
// false for a type that is measured and range-tested.
bool decidedAnswer(const ConditionInput& in, bool& answer) {
    const int type = in.condition.m_nConditionType;
    switch (type) {
        case conditiontype::kIssueMatch:
            answer = !in.derivative && isIssueMatch(in);
            return true;
        case conditiontype::kIssuerProfitWindows:
            answer = isIssuerProfitWindowMatch(in);
            return true;
        case conditiontype::kIssuerRecentDebtRatio:
            answer = isIssuerRecentDebtRatioMatch(in);
            return true;
        case conditiontype::kCorporateRating:
        case conditiontype::kFacilityRating:
            answer = isRatingInRange(in);
            return true;
        default:
            if (type < conditiontype::kFirstManagerMatch || type > conditiontype::kLastManagerMatch) return false;
            answer = isManagerMatch(in);
            return true;
    }
}

}  // namespace

bool CppCategory::isStockInConditionalCategory(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    return conditionalAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::conditionalAnswer(const std::string& market, const std::string& code,
                                                const std::string& name, int id) const {
    if (!categoryids::kConditional.contains(id)) return MembershipAnswer::No;
    boost::shared_ptr<CConditionalCategory> record;
    {
        ExclusiveLock lock(m_conditionalMutex);
        auto it = m_mapConditionalCategories.find(id);
        if (it != m_mapConditionalCategories.end()) record = it->second;
    }
    if (!record) return MembershipAnswer::No;
    CInstrumentDetailPtr instrument = TraderCenter::instance()->getDataCenter()->getInstrument(market, code);
    return conditionalAnswer(*record, market, code, name, id, instrument, utils::isOtcMarket(market));
}

MembershipAnswer CppCategory::conditionalAnswer(const CConditionalCategory& record, const std::string& market,
                                                const std::string& code, const std::string& name, int id,
                                                const CInstrumentDetailPtr& instrument, bool otcMarket) const {
    const MembershipAnswer scope =
        conditionalScopeAnswer(market, code, name, instrument != nullptr, otcMarket, record.m_nScopeCategoryId);
    if (scope != MembershipAnswer::Yes) return scope;
    return conditionAnswer(record, market, code, id, instrument, nullptr);
}

MembershipAnswer CppCategory::conditionAnswer(const CConditionalCategory& record, const std::string& market,
                                              const std::string& code, int id,
                                              const CInstrumentDetailPtr& instrument,
                                              const HeldReferenceTexts* held) const {
    // A getter that could not read its value (a failed read of the script
    // category service, logged there) makes the answer unknown; a getter
    // without a value is a no.
    const uint64_t failedBefore = LuaCategory::failedReadCount();
    if (isConditionMet(market, code, id, record, instrument, held)) return MembershipAnswer::Yes;
    return LuaCategory::failedReadCount() != failedBefore ? MembershipAnswer::Unknown : MembershipAnswer::No;
}

bool CppCategory::heldTextGetterOf(const CConditionalCategory& record, HeldReferenceTexts::Getter& getter) {
    const int type = record.m_nConditionType;
    if (type == conditiontype::kCorporateRating) {
        getter = HeldReferenceTexts::Getter::CorporateRating;
    } else if (type == conditiontype::kFacilityRating) {
        getter = HeldReferenceTexts::Getter::FacilityRating;
    } else if (type >= conditiontype::kFirstManagerMatch && type <= conditiontype::kLastManagerMatch) {
        getter = HeldReferenceTexts::Getter::ManagerId;
    } else {
        return false;
    }
    return true;
}

bool CppCategory::conditionAsksHeldText(const CConditionalCategory& record, const std::string& market) {
    HeldReferenceTexts::Getter getter;
    if (!heldTextGetterOf(record, getter)) return false;
    // The markets on which isRatingInRange and isManagerMatch call their getter.
    return getter == HeldReferenceTexts::Getter::ManagerId ? utils::isOtcMarket(market) : !isDerivativeMarket(market);
}

MembershipAnswer CppCategory::conditionalScopeAnswer(const std::string& market, const std::string& code,
                                                     const std::string& name, bool instrumentExists,
                                                     bool otcMarket, int scopeId) const {
    if (!otcMarket && instrumentExists) {
        MembershipAnswer answer = MembershipAnswer::No;
        if (categoryids::kSystemScopes.contains(scopeId) || categoryids::isRating(scopeId)) {
            answer = baseAnswer(market, code, name, scopeId);
        } else if (categoryids::kScriptDefined.contains(scopeId)) {
            answer = utils::CSingletonT<LuaCategory>::instance()->luaCategoryAnswer(market, code, name, scopeId);
        }
        // Not an OTC market: the rule below could not pass it either.
        if (answer != MembershipAnswer::No) return answer;
    }
    // OTC instruments are not in the data centre: their scope categories
    // (5500 to 5599) are taken as they stand.
    return membershipOf(otcMarket && categoryids::kForexScopes.contains(scopeId));
}

bool CppCategory::isConditionMet(const std::string& market, const std::string& code, int id,
                                 const CConditionalCategory& condition, const CInstrumentDetailPtr& instrument,
                                 const HeldReferenceTexts* held) const {
    const ConditionInput in{market,
                            code,
                            condition,
                            instrument,
                            TraderCenter::instance()->getDataCenter(),
                            *utils::CSingletonT<LuaCategory>::instance(),
                            instrument && isEquityMarket(market),
                            isDerivativeMarket(market),
                            held};

    // Type 2910: the average deal amount, range-tested, in one run mode of
    // the data centre; else whether the category's item list holds the code.
    if (condition.m_nConditionType == conditiontype::kDealAmountOrItemList) {
        if (in.dataCenter->getRunMode() == kRunModeAverage)
            return isValueInRange(getAverageDealAmount(market, code, condition.m_nCount), &condition.m_valueRange);
        SharedLock lock(m_customItemsMutex);
        auto category = m_mapCustomCategoryItems.find(id);
        if (category == m_mapCustomCategoryItems.end()) return false;
        auto codes = category->second.find(market);
        return codes != category->second.end() && codes->second.count(code) > 0;
    }
    // Every other type is decided directly, or measured and range-tested.
    bool answer = false;
    if (decidedAnswer(in, answer)) return answer;
    double value = 0.0;
    if (!measuredValue(in, value)) return false;
    return isValueInRange(value, &condition.m_valueRange);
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
