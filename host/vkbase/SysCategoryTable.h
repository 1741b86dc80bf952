#pragma once
// The system category table of the host: every system category the host
// names, with its trader type, its name (UTF-8) and its membership rule.
// The enum registry (TypeManager) takes its built-in names of the enum
// "pqservice::EZVRcCategoryID" from here, and isTypedStock applies the rules.
// An id listed under two trader types (the foreign futures 102001 to 102010,
// named for trader types 64 and 2) has the same rule in both rows.
#include <cstddef>
#include <string>
#include <vector>

#include "host/idata/TypeManager.h"
#include "host/utils/Markets.h"
#include "host/records/Records.h"

namespace pqservice {

// The enum whose items are the system categories.
extern const char* const SYS_CATEGORY_ENUM;  // "pqservice::EZVRcCategoryID"

// What a rule sees of an instrument: the declared fields below and nothing
// else (the market, code, name and record themselves are private). The item
// centre decides system categories once per class of instruments whose
// declared fields are all equal (appendKey writes every field), so a field a
// rule reads is a field of the class key by construction: a rule that needs
// something more needs a new field, and a new field is in the key.
//
// The fields (PQ_SYS_RULE_FIELDS, one reader each in SysCategoryTable.cpp):
//   kind              utils::codeKindOf(market, code)
//   codeLength        the code's length in bytes
//   codeDigits        every byte of the code is a digit
//   codeLead          the code's first kCodeLead bytes (codeStartsWith reads it)
//   codeMarks         which CodeMark texts the code holds (codeHas)
//   nameMarks         which NameMark texts the name holds (nameHas)
//   product           the record's ProductCode, else the code's leading letters
//   hasRecord         a record was given
//   instrumentType    the record's InstrumentType (0 without a record)
//   abroadExchange    the abroad exchange of an abroad futures market: the
//                     market itself, or the record's AbroadExchangeID for "OF"
//   goldCode          the whole code on a gold market, empty elsewhere
//   futureOptionCode  utils::isFutureOptionInstrument(code)
//   bankBond          utils::isBankBondStock(market, code)
//   bankBondType      the type digits (third and fourth) of a six-digit
//                     interbank bond code, empty for any other code
//   ggtVirtualCode    isGgtVirtualCode(code)
// The market is a field too (the public member, compared whole). A-shares and
// the exchanges' repurchases are kinds of the code table (utils::isStock and
// the repurchase predicates of Markets.h test the kind): rules test the kind.
#define PQ_SYS_RULE_FIELDS(X)            \
    X(utils::ECodeKind, kind)            \
    X(std::size_t, codeLength)           \
    X(bool, codeDigits)                  \
    X(std::string, codeLead)             \
    X(unsigned, codeMarks)               \
    X(unsigned, nameMarks)               \
    X(std::string, product)              \
    X(bool, hasRecord)                   \
    X(int, instrumentType)               \
    X(std::string, abroadExchange)       \
    X(std::string, goldCode)             \
    X(bool, futureOptionCode)            \
    X(bool, bankBond)                    \
    X(std::string, bankBondType)         \
    X(bool, ggtVirtualCode)

// Texts of the code that rules test for.
enum class CodeMark : unsigned { Underscore, Swap, Deferred };  // "_", "_SWP_", "(T+D)"
// Texts of the name that the stock option rules test for.
enum class NameMark : unsigned {
    Call,     // "购"
    Put,      // "沽"
    Etf50,    // "50ETF"
    Star50,   // "科创50"
    Etf300,   // "300ETF"
    Etf500,   // "500ETF"
    ChiNext,  // "创业板"
    Etf100,   // "100ETF"
};

class SysRuleInput {
public:
    // The longest code prefix a rule may test.
    static constexpr std::size_t kCodeLead = 3;

    // `instrument` may be null; `name` is in the host's code page (GBK). `kind`, when not negative, is the caller's
    // utils::codeKindOf(market, code), so that it is not computed twice.
    SysRuleInput(const std::string& market, const std::string& code, const std::string& name,
                 const CInstrumentDetail* instrument, int kind = -1)
        : market(market), m_code(code), m_name(name), m_instrument(instrument), m_kind(kind) {}

    const std::string& market;

#define PQ_SYS_RULE_FIELD_ACCESSOR(type, field) type field() const;
    PQ_SYS_RULE_FIELDS(PQ_SYS_RULE_FIELD_ACCESSOR)
#undef PQ_SYS_RULE_FIELD_ACCESSOR

    // Whether the code begins with a literal prefix of at most kCodeLead bytes.
    template <std::size_t N>
    bool codeStartsWith(const char (&prefix)[N]) const {
        static_assert(N >= 1 && N - 1 <= kCodeLead, "a rule reads at most kCodeLead bytes of the code");
        return codeLead().compare(0, N - 1, prefix, N - 1) == 0;
    }
    bool codeHas(CodeMark mark) const { return (codeMarks() >> static_cast<unsigned>(mark) & 1u) != 0; }
    bool nameHas(NameMark mark) const { return (nameMarks() >> static_cast<unsigned>(mark) & 1u) != 0; }

    // Appends every declared field, market first, to `key`: two inputs with
    // the same key get the same answer from every rule.
    void appendKey(std::string& key) const;

private:
    const std::string& m_code;
    const std::string& m_name;
    const CInstrumentDetail* m_instrument;
    int m_kind;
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
