#pragma once
// Integer texts read the same way whatever the process locale: the one
// reader of each of the two rules that the catalogue's scripts' texts are
// read by. Every integer text from a script goes through one of them.
//
//   text            strict rule          atoi rule
//   "2147483647"    INT_MAX              INT_MAX
//   "2147483648"    refused              INT_MAX (saturates)
//   "-2147483648"   INT_MIN              INT_MIN
//   "-2147483649"   refused              INT_MIN (saturates)
//   "4294967297"    refused              INT_MAX (saturates)
//   " 5", "+5"      refused, 5           5, 5
//   "12a", ""       refused, refused     12, 0
//   "1,000"         refused              1 (whatever the locale's grouping)
#include <string>

#include "host/records/Enums.h"

namespace pqservice {

// The strict rule: an int written as an optional '+' or '-' and decimal
// digits only, within the int range; false (and `out` untouched) for any
// other text. No blanks, no digit grouping.
bool parseStrictInt(const std::string& text, int& out);

// The atoi rule: the standard atoi reading in the "C" locale (blanks
// skipped, an optional sign, the leading decimal digits; 0 when there are
// none), except that a value beyond int saturates to INT_MAX or INT_MIN.
// atoi itself is undefined there, and glibc's (long, then cut to int) turns
// "4294967297" into 1, which names another category; a saturated value lies
// in no id range and is no value of the category enums.
int leadingInt(const std::string& text);

// The trade type of a script's trade-type text, read by the atoi rule; a
// number the trade type cannot hold counts as 0, as a text without digits
// does (tradeTypeOrStock, common/EnumValues.h).
EZvCategoryTradeType tradeTypeOfText(const std::string& text);

}  // namespace pqservice
