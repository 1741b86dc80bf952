/*
 * Reduces the comparison of a number or a text with each end of a range to a sign, then lets one
 * shared helper judge that sign against the end's bound type. Both ends must hold, and the lower
 * one is tested first.
 */
#include "ValueRange.h"

#include <cmath>

namespace pqservice {

namespace {

// Whether an end holds, given the sign of (value - bound) as `order`; for the
// lower end `lower` is true.
bool endHolds(int type, int order, bool lower) {
    switch (type) {
        case VALUE_BOUND_NONE:
            return true;
        case VALUE_BOUND_INCLUSIVE:
            return lower ? order >= 0 : order <= 0;
        case VALUE_BOUND_EXCLUSIVE:
            return lower ? order > 0 : order < 0;
        default:
            return false;
    }
}

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Gives 0 when either operand is NaN, which an inclusive end would accept as equal; the caller
// therefore screens out NaN first.
int orderOf(double value, double bound) { return value < bound ? -1 : (value > bound ? 1 : 0); }

}  // namespace

bool isValueInRange(double value, const CValueRange* range) {
    if (range == nullptr || std::isnan(value)) return false;
    // A NaN bound rejects the value only on an end that is in use; an open end ignores its stored
    // number.
    if (range->m_nLowerType != VALUE_BOUND_NONE && std::isnan(range->m_dLower)) return false;
    if (range->m_nUpperType != VALUE_BOUND_NONE && std::isnan(range->m_dUpper)) return false;
    return endHolds(range->m_nLowerType, orderOf(value, range->m_dLower), true) &&
           endHolds(range->m_nUpperType, orderOf(value, range->m_dUpper), false);
}

bool isStringValueInRange(const std::string& value, const CValueRange* range, StringValueComparator compare) {
    if (range == nullptr || compare == nullptr) return false;
    // The comparator is not called for an open end, so that end's text is never read.
    int lowerOrder = range->m_nLowerType == VALUE_BOUND_NONE ? 0 : sign(compare(value, range->m_strLower));
    if (!endHolds(range->m_nLowerType, lowerOrder, true)) return false;
    int upperOrder = range->m_nUpperType == VALUE_BOUND_NONE ? 0 : sign(compare(value, range->m_strUpper));
    return endHolds(range->m_nUpperType, upperOrder, false);
}

}  // namespace pqservice
