#pragma once
// Number texts of the reference getters. Both readers are independent of the
// process locale: a text is read as the C library's strtod reads it in the
// "C" locale (the decimal point is always '.').
#include <string>

namespace pqservice {
namespace luacategory {

// Reads the longest leading number of text exactly as strtod does in the "C"
// locale (as atof does there): leading white space skipped, an optional sign,
// decimal digits with a fraction and an exponent, hexadecimal forms ("0x1p-3"),
// inf, infinity and nan. A number too large for a double gives plus or minus
// infinity, one too small gives zero (or the nearest denormal), as strtod
// gives them. Returns false, leaving value unchanged, when the text holds no
// leading number at all ("abc", "", "NULL"). The text ends at a zero byte.
bool readLeadingNumber(const std::string& text, double& value);

// The whole text must be one number: an optional sign, then digits with an
// optional fraction and exponent, or inf, infinity or nan in any letter case.
// No blank is allowed anywhere, nor a hexadecimal form. The value is the one
// readLeadingNumber reads (a number too small for a double gives zero).
// Throws boost::bad_lexical_cast (string to double) for any other text, and
// for a number too large for a double, as the strict conversion refuses it.
double readStrictNumber(const std::string& text);

// The shared test: two prices count as equal within 0.00001.
bool nearlyEqual(double a, double b);

}  // namespace luacategory
}  // namespace pqservice
