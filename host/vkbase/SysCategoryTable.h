#pragma once
// The system category table of the host: every system category the host
// names, with its trader type, its name (UTF-8) and its membership rule.
// The enum registry (TypeManager) takes its built-in names of the enum
// "pqservice::EZVRcCategoryID" from here, and isTypedStock applies the rules.
// An id listed under two trader types (the foreign futures 102001 to 102010,
// named for trader types 64 and 2) has the same rule in both rows.
#include <string>
#include <vector>

#include "host/idata/TypeManager.h"
#include "host/records/Records.h"

namespace pqservice {

// The enum whose items are the system categories.
extern const char* const SYS_CATEGORY_ENUM;  // "pqservice::EZVRcCategoryID"

// What a rule sees: the instrument's market, code and name, and its record
// when known (may be null).
struct SysRuleInput {
    const std::string& market;
    const std::string& code;
    const std::string& name;  // in the host's code page (GBK)
    const CInstrumentDetail* instrument;
};
typedef bool (*SysCategoryRule)(const SysRuleInput& in);

struct SysCategoryEntry {
    int id;
    int traderType;          // EZvTraderType
    const char* name;        // UTF-8
    SysCategoryRule rule;
    bool needsInstrument;    // the rule reads the record: isTypedStock without
                             // one looks it up in the data centre
};

// The whole table, in id order (ids under two trader types appear twice).
const std::vector<SysCategoryEntry>& sysCategoryTable();
// The first row of an id, or null.
const SysCategoryEntry* findSysCategory(int id);

}  // namespace pqservice
