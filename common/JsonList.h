#pragma once
// The pieces of the JSON list texts that the writers hand to the service
// scripts: a quoted string and the ", " joiner of a list's items.
//
// Quoting is utils::jsonEscape (a UTF-8 text) or utils::jsonTextOfGbk (a text
// of the host's code page, converted to UTF-8 first) between double quotes;
// no writer escapes or converts by hand. A text of printable ASCII without
// '"' or '\', which both give back as it stands, is appended without a call
// (the list writers' codes, markets and dates). Plain functions: no state,
// no lock, no log line.
#include <string>

namespace pqservice {

// Appends "text" with the UTF-8 text escaped by utils::jsonEscape.
void appendJsonQuoted(std::string& out, const std::string& utf8Text);

// Appends "text" with the host text converted and escaped by
// utils::jsonTextOfGbk.
void appendJsonQuotedGbk(std::string& out, const std::string& gbkText);

// Appends a non-empty item to a list text, preceded by ", " when the list is
// not empty; an empty item adds nothing.
void appendListItem(std::string& list, const std::string& item);

}  // namespace pqservice
