#pragma once
// The one reader of a category record's name, type and institution texts,
// shared by the catalogue's loaders (conditional, custom, logic grouping).
// Call it inside the loader's script-call block (script::lockedCall); a
// script error throws as script::callResult throws.
//
// The texts come back as the script gives them: each loader converts the
// name and reads the two numbers by its own rule.
//  * conditional and custom categories: type through tradeTypeOfText, the
//    institution strict (parseStrictInt: an optional sign and decimal digits
//    within the int range, anything else skips the id);
//  * logic grouping categories: type and institution by the atoi rule
//    (leadingInt, tradeTypeOfText: a leading number, 0 for none), since
//    other groups' expressions name a logic group: a loose text labels the
//    group rather than dropping it and changing their answers.
// Grouping categories read no type: their loader asks for the name and the
// institution alone.
#include <string>

#include "base/plugin/ScriptCall.h"

namespace pqservice {

struct CategoryRecordTexts {
    std::string name;
    std::string type;
    std::string institution;
};

// queryCategoryName, queryCategoryType, queryCategoryInstitution, in that
// order, with (id text, param); the institution is asked with
// `institutionIdText`. Every loader passes the id text there too
// (intToString: plain decimal in every locale, where a stream conversion
// would group the digits under a locale that groups them).
inline CategoryRecordTexts readCategoryRecordTexts(lua_State* L, const std::string& idText,
                                                   const std::string& institutionIdText, const std::string& param) {
    CategoryRecordTexts texts;
    texts.name = script::callResult<std::string>(L, "queryCategoryName", idText, param);
    texts.type = script::callResult<std::string>(L, "queryCategoryType", idText, param);
    texts.institution = script::callResult<std::string>(L, "queryCategoryInstitution", institutionIdText, param);
    return texts;
}

}  // namespace pqservice
