#pragma once
// Category-id ranges: which kind of category an id names. The catalogue, the
// script category service, the item centre and the example host test ids
// here and nowhere else.
//
// Every bound is inclusive. Several stop short of the next hundred or
// thousand and stay so: conditional ids end at 59998, the second logic range
// at 131999, the old INE futures range at 2498, the foreign futures range at
// 109998.
//
// Where one place reads a kind with other bounds than the rest, the variant
// has a name of its own under the range it differs from, and its comment
// says which place reads it and why. A variant is never folded into the
// common range.
//
// Constants and pure predicates only: no state, no lock.

namespace pqservice {
namespace categoryids {

// An inclusive range of category ids.
struct IdRange {
    int first;
    int last;
    constexpr bool contains(int id) const { return id >= first && id <= last; }
};

// System categories whose members the host hands in.
constexpr int kAbShare = 1253;
constexpr IdRange kComponentStocks{1254, 1257};

// System categories of one Hong Kong connect market.
constexpr IdRange kHgtConnect{1701, 1900};
constexpr int kSgtConnect = 1901;

// Futures product categories: the old ones (bases SHFE 2100, CFFEX 2150, DCE
// 2200, CZCE 2250; INE 2350 in its own range), the futures-option ones, the
// new ones of the six domestic exchanges, the two ranges that come only from
// outside (no catalogue operation makes them) and the foreign exchanges'.
constexpr IdRange kOldFtProducts{2101, 2300};
constexpr IdRange kOldIneFtProducts{2351, 2498};
constexpr IdRange kFtOptionProducts{4101, 4998};
constexpr IdRange kNewFtProducts{60001, 65999};
constexpr IdRange kOutsideFtProducts{80101, 81200};
constexpr IdRange kOutsideFtProductsSecond{90101, 90200};
constexpr IdRange kForeignFtProducts{103001, 109998};

// Script-defined categories, the custom categories among them.
constexpr IdRange kScriptDefined{10001, 40000};
constexpr IdRange kCustom{10001, 20000};
// Variant: the group-description test (isStockInGroupCategory) takes 20001,
// the first script-defined id, as a custom id too: it is tested on its custom
// code list, not by the script category. Stored group descriptions may name
// 20001 and rely on that answer, so the bound stays one past kCustom.
constexpr IdRange kGroupDescriptionCustom{10001, 20001};

// User categories built over other categories.
constexpr IdRange kGroups{40001, 50000};
constexpr IdRange kConditional{50001, 59998};
// Variant: the connect-market purity test looks a conditional record up up
// to 70000; an id past 59998 has no record and so answers false there.
constexpr IdRange kPurityConditional{50001, 70000};
constexpr IdRange kLogicGroups{70001, 80000};
constexpr IdRange kLogicGroupsSecond{131000, 131999};

// Categories whose members the catalogue takes from elsewhere.
constexpr IdRange kIndustries{100001, 100999};
constexpr IdRange kIssuers{120001, 130999};
// The issuer ids and the second logic range as one: a third-party candidate
// of a logic definition, and the ids whose logic-group rows have no
// instrument pass.
constexpr IdRange kIssuersAndSecondLogic{120001, 131999};

// Rating categories, and the three kinds by the rating they compare.
constexpr IdRange kRatings{160001, 170000};
constexpr IdRange kFacilityRatings{160001, 163000};
constexpr IdRange kIssuerRatings{163001, 166000};
constexpr IdRange kGuarantorRatings{166001, 170000};

// Scopes of a conditional category that the conditional test itself answers:
// system ids through the base path, and the forex categories of the OTC
// instruments (which are not in the data centre).
constexpr IdRange kSystemScopes{1, 3000};
constexpr IdRange kForexScopes{5500, 5599};

// Stock-option categories that the futures-option trade type accepts; the
// system groups register 5000 to 5098 of them.
constexpr IdRange kStockOptionCategories{5000, 5099};

// The third categories that the script category service reloads at init.
// Variant: the reload asks up to 40001, one past the script-defined range.
constexpr IdRange kThirdCategoryReload{20001, 40001};
// The system type a third category takes by its id.
constexpr IdRange kThirdTypeA{20001, 21000};
constexpr IdRange kThirdTypeASecond{30001, 32000};
constexpr IdRange kThirdTypeB{21001, 30000};
constexpr IdRange kThirdIndustry{35000, 38000};

inline bool isLogicGroup(int id) { return kLogicGroups.contains(id) || kLogicGroupsSecond.contains(id); }

// The categories that may name other categories of these kinds.
inline bool isNest(int id) { return isLogicGroup(id) || kConditional.contains(id); }

// An operand of a logic definition that is not a system category.
inline bool isThirdPartyCandidate(int id) {
    return kScriptDefined.contains(id) || kIssuersAndSecondLogic.contains(id) || kConditional.contains(id) ||
           kLogicGroups.contains(id);
}

// The futures product ranges that the catalogue's own loaders fill.
inline bool isNativeFtProduct(int id) {
    return kOldFtProducts.contains(id) || kOldIneFtProducts.contains(id) || kNewFtProducts.contains(id);
}

inline bool isFtProduct(int id) {
    return kOutsideFtProducts.contains(id) || kOutsideFtProductsSecond.contains(id) ||
           kFtOptionProducts.contains(id) || isNativeFtProduct(id) || kForeignFtProducts.contains(id);
}

inline bool isRating(int id) { return kRatings.contains(id); }

}  // namespace categoryids
}  // namespace pqservice
