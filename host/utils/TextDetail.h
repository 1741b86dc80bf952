#pragma once
// Internal to the host's text helpers (Text.cpp, Bson.cpp).
#include <string>

namespace utils {
namespace detail {

// Replaces backslash-u escapes by UTF-8 (see utils::safeUFormatToString);
// with keepJsonSpecials, escapes of '"', '\\' and control characters stay as
// written so that a JSON text stays the same JSON.
void decodeUEscapes(std::string& text, bool keepJsonSpecials);

}  // namespace detail
}  // namespace utils
