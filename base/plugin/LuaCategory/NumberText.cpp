// Locale-independent readers of the number texts that the script returns.
#include "NumberText.h"

#include <locale.h>
#include <stdlib.h>

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace pqservice {
namespace luacategory {

namespace {

// A plain range test, so a negative char (a byte of UTF-8 text) is simply not a digit; the C
// library's isdigit does not allow one.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The word must be given in lower case, as only the text's side is folded. Lengths are compared
// first, so "info" does not match "inf".
bool equalsNoCase(const char* begin, const char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end - begin) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(begin[i]) != word[i]) return false;
    }
    return true;
}

[[noreturn]] void badCast() { throw boost::bad_lexical_cast(typeid(std::string), typeid(double)); }

// The "C" locale, made once for the whole process (never freed).
locale_t classicLocale() {
    // A function-local static is initialised once even when several threads arrive together. If
    // newlocale fails it holds zero, which readC tests for.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// strtod in the "C" locale; false when no number begins the text.
bool readC(const char* text, double& value) {
    const locale_t locale = classicLocale();
    if (locale == static_cast<locale_t>(0)) return false;
    char* end = nullptr;
    const double parsed = strtod_l(text, &end, locale);
    // strtod_l leaves end at the start when it converts nothing, and value is then untouched. For
    // "12abc" end stops at the 'a' and 12 is returned.
    if (end == text) return false;
    value = parsed;
    return true;
}

}  // namespace

bool readLeadingNumber(const std::string& text, double& value) { return readC(text.c_str(), value); }

// The form is checked by hand first because strtod alone would accept leading blanks, hexadecimal
// and trailing text; readC then only computes the value.
double readStrictNumber(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Reached by an empty text and by a lone sign.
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
    // "5." and ".5" pass, "." does not.
    if (intDigits + fracDigits == 0) badCast();
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        std::size_t expDigits = 0;
        while (p < end && isDigit(*p)) ++p, ++expDigits;
        if (expDigits == 0) badCast();
    }
    // Refuses "1 " and also "0x10", where the scan stops at the 'x'.
    if (p != end) badCast();
    double parsed = 0.0;
    // The spelled infinities have already returned, so an infinite result here means overflow, as
    // for "1e999".
    if (!readC(text.c_str(), parsed) || std::isinf(parsed)) badCast();
    return parsed;
}

bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 0.00001; }

}  // namespace luacategory
}  // namespace pqservice
