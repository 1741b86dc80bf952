#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Code pages, converting the text in place. A text that does not convert is
// left as it is.
void safeUtf82Gbk(std::string& text);
void safeGbk2Utf8(std::string& text);
// Replaces backslash-u escapes (\uXXXX, surrogate pairs included) by the
// UTF-8 bytes of the character; malformed escapes stay as written.
void safeUFormatToString(std::string& text);

// Splits at any of the separator characters; empty pieces are kept.
std::vector<std::string> split(const std::string& text, const std::string& separators);

// Decimal text of a double; flags: 0 shortest round-trip form, n > 0 n fixed
// decimals. Locale-independent.
std::string formatDoubleNumber(long double value, int flags);

// Locale-independent parse of a whole decimal number text (blanks around it
// allowed). Returns false when the text holds no number.
bool parseDouble(const std::string& text, double& out);

// JSON string escaping: '"', '\\' and control characters (< 0x20) are escaped;
// every other byte stays as written.
std::string jsonEscape(const std::string& text);

}  // namespace utils
