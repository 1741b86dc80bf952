#pragma once
#include <mongo/bson/bson.h>
#include <mongo/db/json.h>
#include <string>

namespace bson = mongo;

namespace utils {

// JSON text in UTF-8 to a BSON object. An empty text gives an object without
// fields; malformed text (and "null") throws bson::MsgAssertionException.
bson::BSONObj utf8StringToBson(const std::string& json);
// The same; backslash-u escapes of the text are turned into UTF-8 first.
bson::BSONObj utf8StringToBsonEx(const std::string& json);

}  // namespace utils
