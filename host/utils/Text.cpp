#include "Text.h"

#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "TextDetail.h"

namespace utils {

namespace {

// One iconv descriptor per thread and direction, opened on first use.
class Converter {
public:
    // iconv_open reports failure as the value -1, not null; convert and the destructor both test
    // for it, so a failed open makes each conversion return false.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    // Copying is barred because two owners would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole text; false (text untouched) when any byte fails.
    bool convert(std::string& text) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
        // Puts the descriptor back in its initial state, since an earlier conversion may have
        // stopped partway through a text.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // A first guess at the size; the 16 extra bytes leave room even for an empty text, and
        // E2BIG doubles the buffer when the guess is too small.
        out.resize(text.size() * 2 + 16);
        char* in = &text[0];
        size_t inLeft = text.size();
        size_t done = 0;
        while (inLeft > 0) {
            char* outPtr = &out[done];
            size_t outLeft = out.size() - done;
            size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            // Progress is kept as an offset, not a pointer, because a resize may move the buffer.
            done = out.size() - outLeft;
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    // iconv has already advanced in and inLeft past what it converted, so the next
                    // round resumes there instead of starting over.
                    out.resize(out.size() * 2);
                    continue;
                }
                return false;  // EILSEQ or EINVAL: not convertible
            }
        }
        // Flush any shift state.
        for (;;) {
            char* outPtr = &out[done];
            size_t outLeft = out.size() - done;
            size_t rc = iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
            done = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1)) break;
            if (errno != E2BIG) return false;
            out.resize(out.size() * 2);
        }
        out.resize(done);
        text.swap(out);
        return true;
    }

private:
    iconv_t m_cd;
};

// ASCII bytes are the same in GBK and UTF-8, so callers skip the conversion when this holds.
bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits at text[pos], or -1.
long hex4(const std::string& text, size_t pos) {
    // Escapes cut off by the end of the text fail here, which lets callers pass a pos near or at
    // the end.
    if (pos + 4 > text.size()) return -1;
    long v = 0;
    for (size_t i = pos; i < pos + 4; ++i) {
        int h = hexValue(text[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Writes one to four bytes by the size of cp. For U+4E2D the three-byte form applies: 0xE0|4,
// 0x80|0x38, 0x80|0x2D, that is E4 B8 AD. Surrogates are not checked here; decodeUEscapes filters
// them out first.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Converter& utf8ToGbk() {
    thread_local Converter converter("GBK", "UTF-8");
    return converter;
}

}  // namespace

void safeUtf82Gbk(std::string& text) {
    if (isAscii(text)) return;
    utf8ToGbk().convert(text);
}

void safeGbk2Utf8(std::string& text) {
    if (isAscii(text)) return;
    thread_local Converter converter("UTF-8", "GBK");
    converter.convert(text);
}

namespace detail {

void decodeUEscapes(std::string& text, JsonSpecials specials, EscapeTarget target,
                    std::vector<std::string>* kept) {
    if (text.find('\\') == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        char next = text[i + 1];
        if (next == '\\') {  // an escaped backslash: the 'u' after it is a letter
            // Both backslashes are copied and skipped together; otherwise the second one could be
            // taken for the start of an escape.
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        long hi = next == 'u' ? hex4(text, i + 2) : -1;
        if (hi < 0) {
            out += c;
            ++i;
            continue;
        }
        unsigned long cp = static_cast<unsigned long>(hi);
        size_t length = 6;
        if (hi >= 0xD800 && hi <= 0xDBFF) {
            // The low half must follow directly: backslash at i + 6, 'u' at i + 7, digits from i +
            // 8. Bad digits give -1, which the range test below refuses as well.
            long lo = (i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u') ? hex4(text, i + 8) : -1;
            if (lo < 0xDC00 || lo > 0xDFFF) {  // lone high surrogate: stays
                out.append(text, i, 6);
                i += 6;
                continue;
            }
            cp = 0x10000 + ((static_cast<unsigned long>(hi) - 0xD800) << 10) + (static_cast<unsigned long>(lo) - 0xDC00);
            length = 12;
        } else if (hi >= 0xDC00 && hi <= 0xDFFF) {  // lone low surrogate: stays
            out.append(text, i, 6);
            i += 6;
            continue;
        }
        if ((specials == JSON_SPECIALS_KEPT && (cp < 0x20 || cp == '"' || cp == '\\')) ||
            (target == ESCAPES_PAIRS_TO_UTF8 && length != 12)) {
            out.append(text, i, length);
        } else if (target == ESCAPES_PAIRS_TO_UTF8 || cp < 0x80) {
            appendUtf8(out, cp);
        } else {
            std::string character;
            appendUtf8(character, cp);
            std::string gbk = character;
            // The conversion doubles as the test for a GBK form, even when the UTF-8 bytes are
            // what gets written.
            if (utf8ToGbk().convert(gbk)) {
                out += target == ESCAPES_TO_GBK ? gbk : character;
            } else {  // no GBK form: the escape stays as written
                if (target == ESCAPES_TO_UTF8_GBK_ONLY) {
                    // In JSON: its backslashes escaped, so that the reader
                    // gives the escape text itself.
                    for (size_t k = i; k < i + length; k += 6) {
                        out += '\\';
                        out.append(text, k, 6);
                    }
                } else {
                    out.append(text, i, length);
                }
                if (kept) kept->push_back(text.substr(i, length));
            }
        }
        i += length;
    }
    text.swap(out);
}

}  // namespace detail

void safeUFormatToString(std::string& text) { detail::decodeUEscapes(text, detail::JSON_SPECIALS_DECODED, detail::ESCAPES_TO_GBK); }

void utf8JsonToGbk(std::string& json, std::vector<std::string>* kept) {
    // Must come before the conversion: it adds UTF-8 bytes, which the next line turns into GBK
    // along with the rest. If that conversion fails, json stays UTF-8 with its escapes already
    // decoded.
    detail::decodeUEscapes(json, detail::JSON_SPECIALS_KEPT, detail::ESCAPES_TO_UTF8_GBK_ONLY, kept);
    if (isAscii(json) || !utf8ToGbk().convert(json)) return;
    // A GBK character whose second byte is a backslash is written with that
    // byte escaped, so that the JSON reader gives the byte back.
    std::string out;
    out.reserve(json.size() + 8);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        out += json[i];
        // Lead and second byte are consumed as a pair, so a second byte is not mistaken for the
        // lead of another character. The bytes D5 5C come out as D5 5C 5C, while a backslash
        // standing alone is left as it is.
        if (c >= 0x81 && c <= 0xFE && i + 1 < json.size()) {
            ++i;
            if (json[i] == '\\') out += '\\';
            out += json[i];
        }
    }
    json.swap(out);
}

namespace {

// The length of the well-formed UTF-8 character at text[i] (no overlong
// forms, no surrogates, at most U+10FFFF), 0 when none begins there.
size_t utf8Length(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // Narrowing the second byte shuts out what the lead byte alone cannot: below A0 after E0
        // and below 90 after F0 are overlong forms, above 9F after ED are surrogates, and above 8F
        // after F4 lies past U+10FFFF.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    }
    // Zero covers the bytes that cannot lead (80 to C1, F5 to FF) as well as a character cut off
    // by the end of the text.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

bool isUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string displayUtf8(const std::string& text) {
    if (isUtf8(text)) return text;
    thread_local Converter gbkToUtf8("UTF-8", "GBK");
    std::string out;
    // A two-byte GBK character usually takes three bytes in UTF-8, hence half as much again.
    out.reserve(text.size() + text.size() / 2);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        // The bytes above 0x7f from here: kept when they are UTF-8, else read
        // as GBK one character at a time (a second byte may lie in the ASCII
        // range), a byte that begins no character being shown as it is.
        size_t high = i;
        while (high < n && static_cast<unsigned char>(text[high]) >= 0x80) ++high;
        const std::string run = text.substr(i, high - i);
        if (isUtf8(run)) {
            out += run;
            i = high;
            continue;
        }
        // When a character's second byte is in the ASCII range, i ends one past high; the outer
        // loop carries on from i, so that byte is not shown twice.
        while (i < high) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t length = (c >= 0x81 && c <= 0xFE && i + 1 < n) ? 2 : 1;
            std::string character = text.substr(i, length);
            if (gbkToUtf8.convert(character)) {
                out += character;
                i += length;
            } else {
                // Advancing by one byte, not by length, lets the following byte still begin a
                // character of its own.
                out += text[i++];  // no character: the byte as it is
            }
        }
    }
    return out;
}

// Each character of separators splits by itself. Empty pieces are kept, so "a,,b" on "," gives
// "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t pos = separators.empty() ? std::string::npos : text.find_first_of(separators, start);
        if (pos == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string formatDoubleNumber(long double value, int flags) {
    double v = static_cast<double>(value);
    // Large enough for the longest fixed form: 309 digits before the point and the 100 decimals
    // allowed below, plus sign and point.
    char buf[512];
    std::to_chars_result r;
    if (flags > 0) {
        int decimals = flags > 100 ? 100 : flags;
        r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals);
    } else {
        // With no count of decimals, to_chars gives the shortest text that reads back as the same
        // double: 1.5 gives "1.5" here, and "1.50" with flags 2.
        r = std::to_chars(buf, buf + sizeof(buf), v);
    }
    if (r.ec != std::errc()) return std::string();
    return std::string(buf, r.ptr);
}

bool parseDouble(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
    // from_chars accepts no leading plus, so it is dropped here. A second sign is refused at once,
    // because from_chars would otherwise read "+-5" as -5.
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && (*begin == '-' || *begin == '+')) return false;
    }
    if (begin == end) return false;
    double v = 0.0;
    auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // Leftover characters refuse the text, as in "12x". This comes before the range test because
    // from_chars sets ptr past the whole number even when its value is out of range.
    if (r.ptr != end) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the value strtod gives in the
        // "C" locale (plus or minus infinity, refused below, or zero).
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (classic == static_cast<locale_t>(0)) return false;
        const std::string number(begin, end);
        v = strtod_l(number.c_str(), nullptr, classic);
    } else if (r.ec != std::errc()) {
        return false;
    }
    // from_chars also reads "inf" and "nan", which are refused here. out is written after this
    // last test, so a failed parse leaves the caller's value alone.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string jsonEscape(const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        // As a signed char, a byte from 0x80 up would be negative and pass the c < 0x20 test
        // below; unsigned, it is copied unchanged.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string jsonTextOfGbk(const std::string& gbkText) {
    std::string utf8 = gbkText;
    // Converting has to come first: a GBK second byte may equal a backslash, and escaping it as
    // one would break the character.
    safeGbk2Utf8(utf8);
    return jsonEscape(utf8);
}

}  // namespace utils
