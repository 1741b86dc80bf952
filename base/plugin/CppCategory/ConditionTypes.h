#pragma once
// The condition types of a conditional category (the record's
// m_nConditionType): what the conditional test measures of an instrument.
// Any other number measures nothing (the range decides on 0).
namespace pqservice {
namespace conditiontype {

// Measured, then range-tested.
const int kFloatVolume = 2001;            // FloatVolumn, equity markets
const int kTotalVolume = 2002;            // TotalVolumn, equity markets
const int kFloatMarketValue = 2004;       // price times FloatVolumn
const int kTotalMarketValue = 2005;       // price times TotalVolumn
const int kConnectMarketValue = 2006;     // the same on the connect markets' quotes
const int kDaysFromIpo = 2901;            // DayCountFromIPO
const int kDaysToExpiry = 2902;           // trading day to ExpireDate
const int kRemainYears = 2903;            // the service's remaining years
const int kDataAttribute8 = 2904;         // the data centre's attribute 8
const int kPurchaseStartDate = 2909;      // the service's purchase start date
const int kDataAttribute7 = 2911;         // the data centre's attribute 7
const int kBasisPointValue = 2912;        // the service's basis point value
const int kBondPeriod = 2913;             // the service's bond period
const int kRecentNetValue = 3055;         // the service's recent disclosed net value
const int kStartTradeDate = 18001;        // the service's start trade date, in seconds
const int kExercisePeriod = 18002;        // the service's exercise period

// Measured in one run mode of the data centre (the average deal amount),
// else decided by the category's own item list.
const int kDealAmountOrItemList = 2910;

// Decided directly, without the range test (apart from the ratings, which
// compare a text with the range).
const int kIssueMatch = 2908;             // issue id or name
const int kIssuerProfitWindows = 2914;    // issuer records, every window
const int kIssuerRecentDebtRatio = 2915;  // issuer records, the recent ones
const int kFirstManagerMatch = 3056;      // 3056 to 3059: the manager id
const int kLastManagerMatch = 3059;       // the last one matches two texts
const int kCorporateRating = 4001;        // rating text against the range
const int kFacilityRating = 4002;

}  // namespace conditiontype
}  // namespace pqservice
