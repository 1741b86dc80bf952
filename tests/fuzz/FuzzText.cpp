// Arbitrary bytes through the code-page converters and the escape
// converter: a text that converts to UTF-8 converts back to the same bytes,
// an ASCII text is never touched, an escape-free text passes the escape
// converter unchanged, and the escaping JSON reader takes whatever the plain
// reader takes. Nothing may crash or draw a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/utils/Bson.h"
#include "host/utils/Text.h"

namespace {

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string utf8 = text;
    utils::safeGbk2Utf8(utf8);
    std::string gbk = text;
    utils::safeUtf82Gbk(gbk);
    if (isAscii(text) && (utf8 != text || gbk != text)) std::abort();
    if (utf8 != text) {
        std::string back = utf8;
        utils::safeUtf82Gbk(back);
        if (back != text) std::abort();
    }

    std::string unescaped = text;
    utils::safeUFormatToString(unescaped);
    if (text.find('\\') == std::string::npos && unescaped != text) std::abort();

    std::string escaped = utils::jsonEscape(text);
    (void)utils::split(text, ",;");

    // The JSON readers: whatever the whole-text reader takes, the other two
    // take too (the texts hold no zero byte).
    if (text.find('\0') == std::string::npos) {
        bool whole = true;
        try {
            (void)utils::utf8StringToBson(text);
        } catch (const std::exception&) {
            whole = false;
        }
        for (bson::BSONObj (*read)(const std::string&) : {&utils::utf8StringToBsonEx, &utils::readJson}) {
            try {
                (void)read(text);
            } catch (const std::exception&) {
                if (whole) std::abort();
            }
        }
    }
    return 0;
}
