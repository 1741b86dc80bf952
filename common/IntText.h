#pragma once
// The decimal text of an int, as the per-id script calls pass a category id:
// plain decimal, a leading '-' for a negative value, no fill, no '+'.
// 10001 gives "10001", -1 gives "-1". Locale-independent.
#include <string>

namespace pqservice {

std::string intToString(const int& value);

}  // namespace pqservice
