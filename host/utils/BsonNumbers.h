#pragma once
// The integer rule for numbers that scripts hand over in JSON or BSON: every
// reader that puts a BSON number into an int or 64-bit field (the records'
// readers, the readers of script results, the logic definitions) converts it
// here, so that a value too large for its field is never converted by a bare
// cast (which is undefined for a double out of range).
//
//   32-bit integer   its value (in a 64-bit field as well)
//   64-bit integer   its value in a 64-bit field; in an int field its low 32 bits
//   double           truncated toward zero, when the result lies in the field's
//                    range; NaN, an infinity or a double outside cannot be read
//   any other type   cannot be read
//
// A number that cannot be read answers false and leaves `out` as it was; the
// caller gives it the value its own rule gives such a value (0 in a list of
// ids, the default in a record's field).
#include <cstdint>

#include "Bson.h"

namespace utils {

bool bsonNumberToInt(const bson::BSONElement& element, int& out);
bool bsonNumberToInt64(const bson::BSONElement& element, int64_t& out);

// The int of an element by the rule above, 0 when it cannot be read (the
// rule of lists of ids).
int bsonNumberToInt(const bson::BSONElement& element);

}  // namespace utils
