#include "JsonList.h"

#include "host/utils/Text.h"

namespace pqservice {

namespace {

// True when every byte is printable ASCII other than '"' and '\\': a text
// that both helpers give back byte for byte (no conversion, no escape), so
// that it is appended as it stands.
bool isPlainJsonText(const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void appendJsonQuoted(std::string& out, const std::string& utf8Text) {
    out += '"';
    if (isPlainJsonText(utf8Text)) out += utf8Text;
    else out += utils::jsonEscape(utf8Text);
    out += '"';
}

void appendJsonQuotedGbk(std::string& out, const std::string& gbkText) {
    out += '"';
    if (isPlainJsonText(gbkText)) out += gbkText;
    else out += utils::jsonTextOfGbk(gbkText);
    out += '"';
}

void appendListItem(std::string& list, const std::string& item) {
    if (item.empty()) return;
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace pqservice
