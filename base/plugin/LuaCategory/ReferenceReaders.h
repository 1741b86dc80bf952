#pragma once
// Readers of the reference data's script results. Included by the script
// category service's sources (and its tests) only.
#include <map>
#include <string>
#include <vector>

#include "host/utils/Bson.h"

namespace pqservice {
namespace luacategory {

// Flat key/value arrays [key0, value0, key1, value1, ...]: the element at an
// even index is a key (its string value), the next one its value. A key
// already in the map keeps its first value; a trailing key without a value
// adds nothing.
// Numbers: the value read as a double (64-bit float, 32- or 64-bit integer);
// 0 for a value that is not a number.
void readFlatNumberPairs(const bson::BSONObj& array, std::map<std::string, double>& out);
// Texts: the value's string; empty for a value that is not a string.
void readFlatTextPairs(const bson::BSONObj& array, std::map<std::string, std::string>& out);

// The array field `name` of obj read by the reader; a missing field, or one
// that is not an array, adds nothing.
void readFlatNumberField(const bson::BSONObj& obj, const char* name, std::map<std::string, double>& out);
void readFlatTextField(const bson::BSONObj& obj, const char* name, std::map<std::string, std::string>& out);

}  // namespace luacategory
}  // namespace pqservice
