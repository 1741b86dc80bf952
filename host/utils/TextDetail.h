#pragma once
// Internal to the host's text helpers (Text.cpp, Bson.cpp).
#include <string>
#include <vector>

namespace utils {
namespace detail {

enum EscapeTarget {
    ESCAPES_TO_GBK,   // the text is in the host's code page
    ESCAPES_TO_UTF8_GBK_ONLY,  // UTF-8, only for characters that GBK holds
    ESCAPES_PAIRS_TO_UTF8,     // UTF-8, surrogate pairs only (every other escape stays)
};

// What becomes of the escapes of '"', '\\' and the control characters.
enum JsonSpecials {
    JSON_SPECIALS_DECODED,  // decoded as every other escape (the text is no JSON)
    JSON_SPECIALS_KEPT,     // kept as written, so that a JSON text stays the same JSON
};

// Replaces backslash-u escapes (\uXXXX, surrogate pairs included) by the
// character in the target code page; malformed escapes and lone surrogates
// stay as written, and so does an escape whose character GBK cannot hold
// (targets GBK and UTF-8-GBK-only; the escape is then added to `kept` when
// given). The escapes of the JSON specials are decoded or kept as
// `specials` says.
void decodeUEscapes(std::string& text, JsonSpecials specials, EscapeTarget target,
                    std::vector<std::string>* kept = nullptr);

}  // namespace detail
}  // namespace utils
