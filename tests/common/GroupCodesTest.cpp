// The group-code table, read by each writer's column, and the connect copy.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/GroupCodes.h"
#include "host/records/Records.h"
#include "host/utils/Markets.h"

namespace {

using namespace pqservice;

// Checks how an instrument's market and code lead to a group code, which differs by the writer
// that asks. A fixed table states the expected codes, and a sweep then compares reused market
// objects with the answers for plain market names. Two further tests hold the repurchase tests
// against the host's predicates and check which market receives a connect copy. Instruments are
// built here with just market, code and type, and a null answer, meaning no group, is made
// printable before it is compared.
CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, int type = 0) {
    CInstrumentDetailPtr inst(new CInstrumentDetail());
    inst->ExchangeID = market;
    inst->InstrumentID = code;
    inst->InstrumentType = type;
    return inst;
}

// Two `const char*` would be compared by address, and a `std::string` must not be made from null.
// "(none)" stands for null, so a missing code differs from every real one in the table.
std::string codeText(const char* code) { return code ? code : "(none)"; }

TEST(GroupCodes, EachWriterReadsItsOwnColumn) {
    struct Case {
        const char* market;
        const char* code;
        // The two HGT rows for 00700 show its effect: with its own market the code is "7", with
        // "SGT" passed it is "10".
        const char* pass;  // null: the own market
        const char* sys;
        const char* conditional;
        const char* logic;
        const char* grouping;
        bool marketIsPass;
    } cases[] = {
        {"SH", "600000", nullptr, "0", "0", "0", "0", false},
        {"SHFE", "cu2506", nullptr, "1", "1", "1", "1", false},
        // A futures option code: its own group, a futures row of the grouping.
        {"SHFE", "cu2506C70000", nullptr, "13", "13", "13", "1", false},
        {"NEEQ", "430001", nullptr, "4", "4", "4", nullptr, false},
        // Abroad futures: "9" by the abroad test, "9" by the foreign test,
        // futures in the logic-grouping rows.
        {"OF", "CL2506", nullptr, "9", "9", "1", nullptr, false},
        // The bank market shares the stock group in the code-group list only.
        {"BANK", "200001", nullptr, "0", "16", "16", nullptr, false},
        {"SOTC", "X1", nullptr, "24", nullptr, nullptr, nullptr, false},
        {"sotc", "X1", nullptr, nullptr, nullptr, nullptr, nullptr, false},
        {"HGT", "00700", nullptr, "7", "7", "7", nullptr, true},
        {"HGT", "00700", "SGT", "10", "10", "10", nullptr, true},
        {"HGT", "99001", nullptr, nullptr, nullptr, nullptr, nullptr, false},
        {"WSS", "1", nullptr, nullptr, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const CInstrumentDetailPtr inst = instrument(c.market, c.code);
        const std::string pass = c.pass ? c.pass : c.market;
        const struct {
            GroupCodeWriter writer;
            const char* expected;
        } columns[] = {{GroupCodeWriter::SysCodeGroupList, c.sys},
                       {GroupCodeWriter::ConditionalRows, c.conditional},
                       {GroupCodeWriter::LogicGroupingRows, c.logic},
                       {GroupCodeWriter::GroupingRows, c.grouping}};
        for (const auto& column : columns) {
            // Starts as the opposite of the expected value, so a call that leaves the flag
            // untouched fails the check below.
            bool marketIsPass = !c.marketIsPass;
            const char* got = groupCodeOf(column.writer, inst, pass, marketIsPass);
            EXPECT_EQ(codeText(column.expected), codeText(got))
                << c.market << " " << c.code << " column " << static_cast<int>(column.writer);
            // When there is no code, the table makes no claim about the flag.
            if (got != nullptr) {
                EXPECT_EQ(c.marketIsPass, marketIsPass) << c.market << " " << c.code;
            }
        }
    }
}

// A writer keeps one GroupCodeMarket per market for all its instruments:
// read again and again, in the order of other rows and columns, each answers
// as a market made afresh for the one call.
TEST(GroupCodes, KeptMarketsAnswerAsFreshOnes) {
    const char* const markets[] = {"SH", "SZ", "NEEQ", "SHO", "SHFE", "SFO", "OF", "HGT", "SGT",
                                   "CFETS", "SGE", "BANK", "SOTC", "OTC", "WSS", "sotc", ""};
    const char* const codes[] = {"600000", "204001", "00700", "99001", "cu2506", "cu2506C70000", "430001", "X1"};
    const GroupCodeWriter writers[] = {GroupCodeWriter::SysCodeGroupList, GroupCodeWriter::ConditionalRows,
                                       GroupCodeWriter::LogicGroupingRows, GroupCodeWriter::GroupingRows};
    std::map<std::string, GroupCodeMarket> kept;
    auto keptOf = [&](const std::string& market) -> const GroupCodeMarket& {
        // `emplace` keeps an entry that is already there, so every later call gets the first
        // object back. References into a `std::map` survive insertions, which matters because one
        // call below takes two of them.
        return kept.emplace(market, GroupCodeMarket(market)).first->second;
    };
    // The second round meets only objects that have already answered for every code and writer, so
    // anything they remembered wrongly would show.
    for (int round = 0; round < 2; ++round) {
        for (const char* market : markets) {
            for (const char* code : codes) {
                const CInstrumentDetailPtr inst = instrument(market, code);
                for (const char* pass : {market, "HGT", "SGT"}) {
                    for (GroupCodeWriter writer : writers) {
                        bool freshIsPass = false;
                        bool keptIsPass = false;
                        const char* fresh = groupCodeOf(writer, inst, pass, freshIsPass);
                        const char* got = groupCodeOf(writer, inst, keptOf(market), keptOf(pass), keptIsPass);
                        EXPECT_EQ(codeText(fresh), codeText(got))
                            << market << " " << code << " pass " << pass << " column " << static_cast<int>(writer);
                        EXPECT_EQ(freshIsPass, keptIsPass) << market << " " << code << " pass " << pass;
                    }
                }
            }
        }
    }
}

// The repurchase tests read one code kind; they agree with the host's own
// predicates on every market and code shape of its code table.
TEST(GroupCodes, RepurchaseAndFiccKindsAgreeWithTheHostPredicates) {
    const char* const markets[] = {"SH", "SZ", "BJ", "NEEQ", "BANK", "HGT", "SHFE", ""};
    int repurchases = 0;
    int ficc = 0;
    for (const char* market : markets) {
        // Prefixes are padded to four digits and tried in five shapes: 7 gives "000701", "00071",
        // "0007001", "0007" and "GC0007". Over eight markets that makes 400,000 codes.
        for (int prefix = 0; prefix < 10000; ++prefix) {
            std::string four = std::to_string(prefix);
            four.insert(0, 4 - four.size(), '0');
            for (const std::string& code : {four + "01", four + "1", four + "001", four, std::string("GC") + four}) {
                const bool repurchase = utils::isShanghaiQuotationRepurchase(market, code) ||
                                        utils::isShenzhenQuotationRepurchase(market, code) ||
                                        utils::isSZPledgeRepurchase(market, code) ||
                                        utils::isSHPledgeRepurchase(market, code);
                // `listed` is the wider set: the repurchase codes plus those that the bond
                // predicate accepts for type 0.
                const bool listed = repurchase || utils::isFiccBondStock(market, code, 0);
                const utils::ECodeKind kind = utils::codeKindOf(market, code);
                // `ASSERT_EQ` ends the test at the first disagreement, which would otherwise be
                // repeated for a great many codes.
                ASSERT_EQ(repurchase, isRepurchaseCode(market, code)) << market << " " << code;
                ASSERT_EQ(repurchase, isRepurchaseKind(kind)) << market << " " << code;
                ASSERT_EQ(listed, isRepurchaseOrFiccKind(kind)) << market << " " << code;
                repurchases += repurchase ? 1 : 0;
                // Counts codes accepted by the bond predicate alone, so that the wider test is
                // seen to differ from the narrower one.
                ficc += listed && !repurchase ? 1 : 0;
            }
        }
    }
    // Every kind of both tests was met.
    EXPECT_GT(repurchases, 0);
    EXPECT_GT(ficc, 0);
}

// HGT and SGT name each other as the copy's market. Another type (1), another market (SH) or
// lower-case "hgt" gives null.
TEST(GroupCodes, ConnectCopyOnlyForTypeFiveOnAConnectMarket) {
    EXPECT_EQ(std::string("SGT"), codeText(connectCopyMarket(*instrument("HGT", "00700", 5))));
    EXPECT_EQ(std::string("HGT"), codeText(connectCopyMarket(*instrument("SGT", "00700", 5))));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("HGT", "00700", 1)));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("SH", "600000", 5)));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("hgt", "00700", 5)));
}

}  // namespace
