#include "JsonList.h"

#include "host/utils/Text.h"

namespace pqservice {

void appendJsonQuoted(std::string& out, const std::string& utf8Text) {
    out += '"';
    out += utils::jsonEscape(utf8Text);
    out += '"';
}

void appendJsonQuotedGbk(std::string& out, const std::string& gbkText) {
    out += '"';
    out += utils::jsonTextOfGbk(gbkText);
    out += '"';
}

void appendListItem(std::string& list, const std::string& item) {
    if (item.empty()) return;
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace pqservice
