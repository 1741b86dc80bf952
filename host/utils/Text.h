#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Code pages (UTF-8 and GBK through iconv), converting the text in place. A
// text that does not convert as a whole is left as it is; a text of ASCII
// bytes only is the same in both and is not touched.
void safeUtf82Gbk(std::string& text);
void safeGbk2Utf8(std::string& text);
// Replaces backslash-u escapes (\uXXXX, surrogate pairs included) by the
// character in the host's code page (GBK), as the text is already in it;
// malformed escapes and lone surrogates stay as written, and so does an
// escape whose character GBK cannot hold. A doubled backslash is an escaped
// backslash: "\\u0041" stays.
void safeUFormatToString(std::string& text);
// A JSON text in UTF-8 made into the same JSON in the host's code page, ready
// for the JSON reader: backslash-u escapes become characters (escapes of '"',
// '\\' and control characters stay escaped, so the text stays the same JSON;
// one whose character GBK cannot hold is written so that the reader gives its
// escape text, and is added to `kept` when given), then the text is
// converted to GBK as safeUtf82Gbk converts it, a GBK character whose second
// byte is a backslash (0x5C) having that byte escaped (D5 5C is written
// D5 5C 5C), so that the reader's strings hold the GBK bytes. A text that
// does not convert as a whole keeps its characters in UTF-8.
void utf8JsonToGbk(std::string& json, std::vector<std::string>* kept = nullptr);

// A text for a person's terminal (UTF-8), for display only: UTF-8 characters
// stay, and every other character of the host's code page is shown in UTF-8,
// read one character at a time, so that a byte that begins no character is
// shown as it is and the characters around it keep their places. A UTF-8
// text is returned as it is, and a text of the host's code page as it
// converts whole.
std::string displayUtf8(const std::string& text);

// Splits at any of the separator characters; empty pieces are kept (n
// separators give n + 1 pieces; an empty text gives one empty piece).
std::vector<std::string> split(const std::string& text, const std::string& separators);

// Decimal text of a double (the value is taken as a double); flags: 0 (or
// negative) the shortest text that reads back to the same double (std::to_chars:
// "0", "2147483647", "0.1", "1e+20"), n > 0 n fixed decimals (at most 100).
// Locale-independent.
std::string formatDoubleNumber(long double value, int flags);

// Locale-independent parse of a whole decimal number text (blanks around it
// and one leading '+' allowed; the decimal point is '.'). A number too small
// for a double reads as strtod reads it in the "C" locale: zero (with its
// sign) or the nearest denormal. Returns false, and leaves `out` unchanged,
// when the text holds no finite number (one too large for a double
// included) or anything after it.
bool parseDouble(const std::string& text, double& out);

// JSON string escaping: '"', '\\' and control characters (< 0x20) are escaped;
// every other byte stays as written.
std::string jsonEscape(const std::string& text);
// A text of the host's code page ready to stand between the quotes of a JSON
// text for a script: converted to UTF-8 as safeGbk2Utf8 converts it, then
// escaped as jsonEscape escapes it (in this order: escaping the GBK bytes
// would turn a second byte 0x5C into an escape).
std::string jsonTextOfGbk(const std::string& gbkText);

}  // namespace utils
