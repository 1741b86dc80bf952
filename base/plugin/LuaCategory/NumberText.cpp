// Locale-independent readers of the number texts that the script returns.
#include "NumberText.h"

#include <boost/lexical_cast.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <typeinfo>

namespace pqservice {
namespace luacategory {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(const char* begin, const char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end - begin) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(begin[i]) != word[i]) return false;
    }
    return true;
}

[[noreturn]] void badCast() { throw boost::bad_lexical_cast(typeid(std::string), typeid(double)); }

}  // namespace

bool readLeadingNumber(const std::string& text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || *p == '+' || *p == '-') return false;
    double parsed = 0.0;
    std::from_chars_result r{p, std::errc()};
    if (end - p > 2 && p[0] == '0' && lower(p[1]) == 'x') {
        r = std::from_chars(p + 2, end, parsed, std::chars_format::hex);
        if (r.ptr == p + 2) {  // "0x" without hex digits reads as 0
            parsed = 0.0;
            r.ptr = p + 1;
            r.ec = std::errc();
        }
    } else {
        r = std::from_chars(p, end, parsed, std::chars_format::general);
        if (r.ptr == p) return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // atof gives +-HUGE_VAL on overflow and 0 (or a denormal) on underflow.
        bool overflow = false;
        for (const char* q = p; q < r.ptr; ++q) {
            if (lower(*q) == 'e' || lower(*q) == 'p') {
                overflow = (q + 1 < r.ptr && q[1] != '-');
                break;
            }
        }
        if (r.ptr == p) return false;
        parsed = overflow ? HUGE_VAL : 0.0;
    }
    value = negative ? -parsed : parsed;
    return true;
}

double readStrictNumber(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        start = p;
    }
    if (p >= end) badCast();
    if (equalsNoCase(p, end, "inf") || equalsNoCase(p, end, "infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (equalsNoCase(p, end, "nan")) return negative ? -NAN : NAN;
    // digits [. digits] | . digits, then [eE [+-] digits]
    std::size_t intDigits = 0, fracDigits = 0;
    while (p < end && isDigit(*p)) ++p, ++intDigits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) ++p, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) badCast();
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        std::size_t expDigits = 0;
        while (p < end && isDigit(*p)) ++p, ++expDigits;
        if (expDigits == 0) badCast();
    }
    if (p != end) badCast();
    double parsed = 0.0;
    std::from_chars_result r = std::from_chars(start, end, parsed, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end) badCast();
    return negative ? -parsed : parsed;
}

bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 0.00001; }

}  // namespace luacategory
}  // namespace pqservice
