#pragma once
// Integer texts read the same way whatever the process locale.
#include <string>

#include "host/records/Enums.h"

namespace pqservice {

// An int written as an optional '+' or '-' and decimal digits only, within
// the int range; false (and `out` untouched) for any other text.
bool parseStrictInt(const std::string& text, int& out);

// The standard atoi reading in the "C" locale: blanks skipped, an optional
// sign, the leading decimal digits; 0 when there are none. A value beyond
// int saturates.
int leadingInt(const std::string& text);

// The trade type of a script's trade-type text, read as leadingInt reads
// it; a number the trade type cannot hold counts as 0, as a text without
// digits does (tradeTypeOrStock, common/EnumValues.h).
EZvCategoryTradeType tradeTypeOfText(const std::string& text);

}  // namespace pqservice
