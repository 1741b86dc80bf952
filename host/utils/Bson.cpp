#include "Bson.h"

#include <locale.h>

#include <cstring>

#include "Text.h"
#include "TextDetail.h"

namespace utils {

namespace {

// The "C" locale, made once for the whole process (never freed).
locale_t classicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// While alive, the calling thread runs under the "C" locale (the library
// reads numbers with strtod, which follows the thread's locale).
class ClassicLocaleScope {
public:
    ClassicLocaleScope() : m_old(classicLocale() ? uselocale(classicLocale()) : static_cast<locale_t>(0)) {}
    ~ClassicLocaleScope() {
        if (m_old) uselocale(m_old);
    }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_old;
};

// The offset of the first bracket that opens a level past kMaxJsonDepth, or
// npos. One pass over the text as the library reads it: up to a zero byte,
// and up to the end of the first object or array (the library reads no
// further). Strings in either quote and regular expressions are skipped,
// a backslash escaping the byte after it, as the library reads them; a
// quote or slash where the library takes none makes it fail there, before
// any level the scan did not count.
std::size_t tooDeepAt(const std::string& json) {
    const std::size_t n = std::strlen(json.c_str());
    int depth = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = json[i];
        switch (c) {
            case '"':
            case '\'':
            case '/':
                for (++i; i < n && json[i] != c; ++i) {
                    if (json[i] == '\\' && i + 1 < n) ++i;
                }
                break;
            case '{':
            case '[':
                if (++depth > kMaxJsonDepth) return i;
                break;
            case '}':
            case ']':
                if (depth > 0 && --depth == 0) return std::string::npos;
                break;
            default:
                break;
        }
    }
    return std::string::npos;
}

// The text as the library is to read it: surrogate pairs joined (the
// library would give each half its own three bytes). Returns json itself when
// it holds no backslash, else `joined` filled.
const std::string& withPairsJoined(const std::string& json, std::string& joined) {
    if (json.find('\\') == std::string::npos) return json;
    joined = json;
    detail::decodeUEscapes(joined, detail::JSON_SPECIALS_KEPT, detail::ESCAPES_PAIRS_TO_UTF8);
    return joined;
}

// bson::fromjson under the rules of Bson.h; `used` is set to the length of
// the text the library read.
bson::BSONObj guardedFromjson(const std::string& text, int* used) {
    const std::size_t at = tooDeepAt(text);
    if (at != std::string::npos)
        throw bson::MsgAssertionException(
            16619, "JSON text nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at offset " +
                       std::to_string(at));
    ClassicLocaleScope classic;
    return bson::fromjson(text.c_str(), used);
}

// The reader over the whole text: what follows the object must be blank.
bson::BSONObj parseWhole(const std::string& json) {
    if (json.empty()) return bson::BSONObj();
    std::string joined;
    const std::string& text = withPairsJoined(json, joined);
    int used = 0;
    bson::BSONObj obj = guardedFromjson(text, &used);
    for (size_t i = used < 0 ? 0 : static_cast<size_t>(used); i < text.size(); ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            throw bson::MsgAssertionException(16619, "text after the JSON object at offset " + std::to_string(i));
    }
    return obj;
}

void appendGbkStringsToUtf8(bson::BSONObjBuilder& out, const bson::BSONObj& obj) {
    bson::BSONObjIterator it(obj);
    while (it.more()) {
        const bson::BSONElement element = it.next();
        switch (element.type()) {
            case bson::String: {
                std::string text = element.str();
                safeGbk2Utf8(text);
                out.append(element.fieldName(), text);
                break;
            }
            case bson::Object: {
                bson::BSONObjBuilder sub(out.subobjStart(element.fieldName()));
                appendGbkStringsToUtf8(sub, element.embeddedObject());
                sub.done();
                break;
            }
            case bson::Array: {
                bson::BSONObjBuilder sub(out.subarrayStart(element.fieldName()));
                appendGbkStringsToUtf8(sub, element.embeddedObject());
                sub.done();
                break;
            }
            default:
                out.append(element);
        }
    }
}

}  // namespace

bson::BSONObj gbkStringsToUtf8(const bson::BSONObj& obj) {
    bson::BSONObjBuilder out(obj.objsize() + 64);
    appendGbkStringsToUtf8(out, obj);
    return out.obj();
}

bson::BSONObj readJson(const std::string& json) {
    if (json.empty()) return bson::BSONObj();
    std::string joined;
    return guardedFromjson(withPairsJoined(json, joined), nullptr);
}

bson::BSONObj utf8StringToBson(const std::string& json) { return parseWhole(json); }

bson::BSONObj utf8StringToBsonEx(const std::string& json) { return parseWhole(json); }

}  // namespace utils
