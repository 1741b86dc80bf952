#pragma once
// A number read into one of the category enums.
//
// An enum holds the numbers of its enumerators' span (EZvCategorySysType
// 0..15, EZvCategoryTradeType -32..31: fields::EnumRange, the span the record
// reader checks too); a number outside it is no value of the enum. Each
// reader takes a named substitute for such a number:
//   - enumValueOr: the fallback its caller gives (the futures records, whose
//     fields default to a futures category of the system);
//   - tradeTypeOrStock: ZV_CTT_STOCK, the 0 that a text without digits also
//     gives (the scripts' trade-type texts);
//   - the record reader (host/records/RecordFields.h): the record's default,
//     as for a field of the wrong type.
#include "host/records/Enums.h"
#include "host/records/RecordFields.h"

namespace pqservice {

// True when the enum E holds `value`.
template <typename E>
bool enumHolds(int value) {
    return value >= fields::EnumRange<E>::lo && value <= fields::EnumRange<E>::hi;
}

// `value` as E; a number E cannot hold gives `fallback`.
template <typename E>
E enumValueOr(int value, E fallback) {
    return enumHolds<E>(value) ? static_cast<E>(value) : fallback;
}

// `value` as a trade type; a number the trade type cannot hold gives
// ZV_CTT_STOCK (0).
inline EZvCategoryTradeType tradeTypeOrStock(int value) { return enumValueOr(value, ZV_CTT_STOCK); }

}  // namespace pqservice
