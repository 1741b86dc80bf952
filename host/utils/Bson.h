#pragma once
#include <mongo/bson/bson.h>
#include <mongo/db/json.h>
#include <string>

namespace bson = mongo;

namespace utils {

// The one reader of JSON texts (every text a script hands over is read by
// one of the three functions below, never by bson::fromjson itself):
//  * Nesting: objects and arrays nest at most kMaxJsonDepth levels (the
//    outermost object is level 1). A deeper text is malformed: it throws as
//    malformed text throws, before the BSON library (whose reader recurses
//    once per level and would overflow the stack) sees it. Brackets inside
//    strings ("..." and '...') and regular expressions (/.../), where a
//    backslash escapes the next byte, do not count.
//  * Numbers are read with the decimal point '.' whatever the process
//    locale: the library runs under the "C" locale of the calling thread for
//    the duration of the call (other threads keep theirs).
//  * Escapes: a surrogate pair (\uD801\uDC37) is one character, four bytes of
//    UTF-8 (F0 90 90 B7); the library decodes every other escape (a lone
//    surrogate gives its three bytes).
// Malformed text, "null" and a text nested too deep throw
// bson::MsgAssertionException.
const int kMaxJsonDepth = 256;

// JSON text in UTF-8 to a BSON object, read as bson::fromjson reads it: an
// empty text gives an object without fields; what follows the first object
// (or array) is not read. The text ends at a zero byte. For the callers that
// read a script's answer as the library reads it.
bson::BSONObj readJson(const std::string& json);

// The same over the whole text: an object followed by anything but blanks
// throws bson::MsgAssertionException too. The text must hold no zero byte
// (the reader stops there).
bson::BSONObj utf8StringToBson(const std::string& json);
// The same reader as utf8StringToBson (both names have their callers): every
// backslash-u escape gives its character in UTF-8, a surrogate pair one
// character.
bson::BSONObj utf8StringToBsonEx(const std::string& json);

// A copy of obj whose string values (in embedded objects and arrays too) are
// converted from the host's code page to UTF-8 one by one, as safeGbk2Utf8
// converts them; field names and all other values stay as they are. The JSON
// writer then escapes each converted text, so a GBK character whose second
// byte is a backslash never reaches the JSON text as one.
bson::BSONObj gbkStringsToUtf8(const bson::BSONObj& obj);

}  // namespace utils
