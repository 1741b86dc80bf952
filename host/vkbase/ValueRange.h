#pragma once
// Range tests of the base library: whether a measured number or text lies in
// a CValueRange (records/ConditionalRecords.h). No state, no lock, no log.
#include <string>

#include "host/records/ConditionalRecords.h"

namespace pqservice {

// Three-way order of two texts (negative, 0, positive), such as
// compareBondRating (VkBase.h).
typedef int (*StringValueComparator)(const std::string&, const std::string&);

// True when value satisfies both ends of the range: an end without bound
// always holds, an inclusive end holds for value >= m_dLower (<= m_dUpper),
// an exclusive end for value > m_dLower (< m_dUpper). False for a null
// range, a NaN value and an end of any other bound type.
bool isValueInRange(double value, const CValueRange* range);

// The same over the text bounds m_strLower and m_strUpper, ordered by
// `compare` (compare(value, bound) against 0). False for a null range or a
// null comparator.
bool isStringValueInRange(const std::string& value, const CValueRange* range, StringValueComparator compare);

}  // namespace pqservice
