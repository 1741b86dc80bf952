#pragma once
#include <mongo/bson/bson.h>
#include <mongo/db/json.h>
#include <string>

namespace bson = mongo;

namespace utils {

// JSON text in UTF-8 to a BSON object (bson::fromjson). An empty text gives an
// object without fields; malformed text, "null", and an object followed by
// anything but blanks throw bson::MsgAssertionException. The text must hold
// no zero byte (the reader stops there).
bson::BSONObj utf8StringToBson(const std::string& json);
// The same; backslash-u escapes of the text are turned into UTF-8 first (as
// utils::safeUFormatToString does), except those of '"', '\\' and control
// characters, which stay escaped so that the text stays the same JSON; the
// JSON reader decodes those.
bson::BSONObj utf8StringToBsonEx(const std::string& json);

// A copy of obj whose string values (in embedded objects and arrays too) are
// converted from the host's code page to UTF-8 one by one, as safeGbk2Utf8
// converts them; field names and all other values stay as they are. The JSON
// writer then escapes each converted text, so a GBK character whose second
// byte is a backslash never reaches the JSON text as one.
bson::BSONObj gbkStringsToUtf8(const bson::BSONObj& obj);

}  // namespace utils
