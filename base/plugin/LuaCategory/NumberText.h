#pragma once
// Number texts of the reference getters. Both readers are independent of the
// process locale: the decimal point is always '.'.
#include <string>

namespace pqservice {
namespace luacategory {

// Reads the longest leading decimal number of text, as the C library's atof
// does in the "C" locale: leading white space skipped, an optional sign,
// digits with a fraction and an exponent, hexadecimal floats, inf, infinity
// and nan. Returns false, leaving value unchanged, when the text holds no
// leading number at all ("abc", "", "NULL").
bool readLeadingNumber(const std::string& text, double& value);

// The whole text must be one number: an optional sign, then digits with an
// optional fraction and exponent, or inf, infinity or nan in any letter case.
// No blank is allowed anywhere. Throws boost::bad_lexical_cast (string to
// double) otherwise, also when the number lies outside the range of double.
double readStrictNumber(const std::string& text);

// The shared test: two prices count as equal within 0.00001.
bool nearlyEqual(double a, double b);

}  // namespace luacategory
}  // namespace pqservice
