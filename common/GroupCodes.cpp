/*
 * Picks a group code by walking an ordered table whose row tests see the instrument and two
 * memoised sets of market tests, one for its own market and one for the market of the pass.
 * groupCodeOf bundles these into a Subject, and the row tests ask GroupCodeMarket::is, which runs
 * a host predicate on first use and answers from its bit masks afterwards. Row order is part of
 * the rule, because the walk stops at the first match. The repurchase helpers work on the code
 * kind instead and keep no state.
 */
#include "GroupCodes.h"

#include "host/utils/Markets.h"
#include "host/vkbase/VkBase.h"
#include "SysCodeGroup.h"

namespace pqservice {

namespace {

// The market tests the rows read, in the bit order of GroupCodeMarket.
enum MarketTest {
    // Each value serves as the index into kMarketTests and as the bit number in
    // GroupCodeMarket::is, so a new test needs its predicate at the same position in that array.
    kNeeq,
    kStockOption,
    kFuture,
    kFutureOption,
    kAbroadFuture,
    kStock,
    kHgt,
    kSgt,
    kForeign,
    kForeignIB,
    kGold,
    kBank,
    kSotc,
    // Must stay last, since it sizes kMarketTests. An enumerator added without its predicate would
    // leave a null pointer at the array's end, which the static_assert does not notice.
    kMarketTestCount
};

bool isSotcMarket(const std::string& m) { return compareLengthFirst(m, "SOTC") == 0; }

bool (*const kMarketTests[kMarketTestCount])(const std::string&) = {
    utils::isNew3BoardMarket, utils::isStockOptionMarket, utils::isFutureMarket, utils::isFutureOptionMarket,
    utils::isAbroadFutureMarket, utils::isStockMarket, utils::isHGTMarket, utils::isSGTMarket,
    utils::isForeignMarket, utils::isForeignIBMarket, utils::isGoldMarket, utils::isBankMarket,
    isSotcMarket,
};
// The answers live in uint32_t masks, and 1u << 32 would be undefined behaviour.
static_assert(kMarketTestCount <= 32, "one bit per market test");

// What a row's test reads.
struct Subject {
    // The members are references, so a Subject may not outlive the arguments of the groupCodeOf
    // call that builds it.
    const GroupCodeMarket& own;          // tests of the instrument's ExchangeID
    const GroupCodeMarket& pass;         // tests of the market of the current pass
    const CInstrumentDetailPtr& instrument;
};

using Test = bool (*)(const Subject&);

// Moving a row can change codes. For a market that passes both the stock and the NEEQ test, the
// code-group list gives "4", as its NEEQ row comes before the stock row, while the logic-grouping
// column gives "0", as its NEEQ code sits in a later row.
struct GroupCodeRow {
    Test test;
    bool marketIsPass;
    // One column per GroupCodeWriter, in its order; null: the writer has no
    // such row.
    const char* codes[4];
};

bool neeq(const Subject& s) { return s.own.is(kNeeq); }
bool stockOption(const Subject& s) { return s.own.is(kStockOption); }
bool future(const Subject& s) { return s.own.is(kFuture); }
// An option code on a futures market is passed over here, so that it can still reach the "13" row
// further down.
bool futureNotOption(const Subject& s) { return s.own.is(kFuture) && !isFutureOptionCode(s.instrument); }
bool abroadFuture(const Subject& s) { return s.own.is(kAbroadFuture); }
bool stock(const Subject& s) { return s.own.is(kStock); }
// Reads the pass market, not the instrument's own: this lets an instrument of "HGT" get the SGT
// row's "10" in its second pass.
bool hgtReal(const Subject& s) { return s.pass.is(kHgt) && !isGgtVirtualCode(s.instrument->InstrumentID); }
bool sgtReal(const Subject& s) { return s.pass.is(kSgt) && !isGgtVirtualCode(s.instrument->InstrumentID); }
bool foreign(const Subject& s) { return s.own.is(kForeign); }
bool foreignIB(const Subject& s) { return s.own.is(kForeignIB); }
bool gold(const Subject& s) { return s.own.is(kGold); }
bool futureOption(const Subject& s) { return s.own.is(kFutureOption) && isFutureOptionCode(s.instrument); }
bool bank(const Subject& s) { return s.own.is(kBank); }
bool sotc(const Subject& s) { return s.own.is(kSotc); }
// Works out the code kind on every call, without the memoised tests. Only the logic-grouping
// column has a code in this row, and it is the last row, so other writers and already coded
// instruments never pay for it.
bool repurchase(const Subject& s) { return isRepurchaseCode(s.instrument->ExchangeID, s.instrument->InstrumentID); }

// Columns: code-group list, conditional rows, logic-grouping rows, grouping rows.
const GroupCodeRow kRows[] = {
    {future, false, {nullptr, nullptr, nullptr, "1"}},
    {neeq, false, {"4", "4", nullptr, nullptr}},
    {stockOption, false, {"3", "3", nullptr, nullptr}},
    {futureNotOption, false, {"1", "1", "1", nullptr}},
    {abroadFuture, false, {nullptr, nullptr, "1", nullptr}},
    {stock, false, {"0", "0", "0", "0"}},
    {hgtReal, true, {"7", "7", "7", nullptr}},
    {sgtReal, true, {"10", "10", "10", nullptr}},
    {neeq, false, {nullptr, nullptr, "4", nullptr}},
    {stockOption, false, {nullptr, nullptr, "3", nullptr}},
    {abroadFuture, false, {"9", nullptr, nullptr, nullptr}},
    {foreign, false, {nullptr, "9", "9", nullptr}},
    {foreignIB, false, {"12", "12", "12", nullptr}},
    {gold, false, {"8", "8", "8", nullptr}},
    {futureOption, false, {"13", "13", "13", nullptr}},
    {bank, false, {"0", "16", "16", nullptr}},
    {sotc, false, {"24", nullptr, nullptr, nullptr}},
    {repurchase, false, {nullptr, nullptr, "17", nullptr}},
};

}  // namespace

// The results are string literals, so the caller may keep the pointer without owning it.
const char* connectCopyMarket(const CInstrumentDetail& instrument) {
    if (instrument.InstrumentType != kBothConnectMarketsType) return nullptr;
    if (compareLengthFirst(instrument.ExchangeID, "HGT") == 0) return "SGT";
    if (compareLengthFirst(instrument.ExchangeID, "SGT") == 0) return "HGT";
    return nullptr;
}

// m_known records which tests have been run and m_holds which of them were true; a false answer is
// thereby remembered too. For kFuture (2) the bit is 4: on a futures market both masks gain 4, on
// another market only m_known does. The argument must be below kMarketTestCount, as it indexes the
// predicate array unchecked.
bool GroupCodeMarket::is(int test) const {
    const uint32_t bit = 1u << test;
    if ((m_known & bit) == 0) {
        if (kMarketTests[test](m_market)) m_holds |= bit;
        m_known |= bit;
    }
    return (m_holds & bit) != 0;
}

// Builds both test sets afresh, so no answer carries over to the next call; loops over many
// instruments are better served by the other overload. The instrument must not be null, as it is
// dereferenced at once.
const char* groupCodeOf(GroupCodeWriter writer, const CInstrumentDetailPtr& instrument,
                        const std::string& passMarket, bool& marketIsPass) {
    const GroupCodeMarket own(instrument->ExchangeID);
    const GroupCodeMarket pass(passMarket);
    return groupCodeOf(writer, instrument, own, pass, marketIsPass);
}

const char* groupCodeOf(GroupCodeWriter writer, const CInstrumentDetailPtr& instrument, const GroupCodeMarket& own,
                        const GroupCodeMarket& pass, bool& marketIsPass) {
    const Subject subject{own, pass, instrument};
    const int column = static_cast<int>(writer);
    // Set before the walk so that the flag is also defined when no row matches.
    marketIsPass = false;
    for (const GroupCodeRow& row : kRows) {
        const char* code = row.codes[column];
        // The column is checked before the test, which spares the predicates of rows that have no
        // code for this writer.
        if (code == nullptr || !row.test(subject)) continue;
        marketIsPass = row.marketIsPass;
        return code;
    }
    return nullptr;
}

bool isRepurchaseCode(const std::string& market, const std::string& code) {
    return isRepurchaseKind(utils::codeKindOf(market, code));
}

// Each of the four host predicates is its kind of utils::codeKindOf.
bool isRepurchaseKind(utils::ECodeKind kind) {
    return kind == utils::CK_SH_QUOTE_REPO || kind == utils::CK_SZ_QUOTE_REPO || kind == utils::CK_SZ_PLEDGE_REPO ||
           kind == utils::CK_SH_PLEDGE_REPO;
}

// A FICC bond of mode 0: a treasury or corporate bond.
bool isRepurchaseOrFiccKind(utils::ECodeKind kind) {
    return isRepurchaseKind(kind) || kind == utils::CK_TREASURY_BOND || kind == utils::CK_CORPORATE_BOND;
}

}  // namespace pqservice
