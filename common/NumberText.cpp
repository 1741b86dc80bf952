/*
 * Reads integers digit by digit into a long long, so that values just past the int range can be
 * recognised before the result is narrowed. One reader refuses such values, the other clamps them,
 * and the trade-type reader builds on the clamping one.
 */
#include "NumberText.h"

#include <climits>

#include "EnumValues.h"

namespace pqservice {

bool parseStrictInt(const std::string& text, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches the empty text and a lone sign.
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // The limit is INT_MAX + 1 because the sign is applied later: "-2147483648" must get
        // through as 2147483648. Stopping here also keeps a long digit run from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

int leadingInt(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once past the limit, further digits are consumed but not added, so value cannot overflow
        // and still clamps correctly.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

EZvCategoryTradeType tradeTypeOfText(const std::string& text) {
    return tradeTypeOrStock(leadingInt(text));
}

}  // namespace pqservice
