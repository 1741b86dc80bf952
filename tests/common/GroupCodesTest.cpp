// The group-code table, read by each writer's column, and the connect copy.
#include <gtest/gtest.h>

#include <string>

#include "common/GroupCodes.h"
#include "host/records/Records.h"

namespace {

using namespace pqservice;

CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, int type = 0) {
    CInstrumentDetailPtr inst(new CInstrumentDetail());
    inst->ExchangeID = market;
    inst->InstrumentID = code;
    inst->InstrumentType = type;
    return inst;
}

std::string codeText(const char* code) { return code ? code : "(none)"; }

TEST(GroupCodes, EachWriterReadsItsOwnColumn) {
    struct Case {
        const char* market;
        const char* code;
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
            bool marketIsPass = !c.marketIsPass;
            const char* got = groupCodeOf(column.writer, inst, pass, marketIsPass);
            EXPECT_EQ(codeText(column.expected), codeText(got))
                << c.market << " " << c.code << " column " << static_cast<int>(column.writer);
            if (got != nullptr) {
                EXPECT_EQ(c.marketIsPass, marketIsPass) << c.market << " " << c.code;
            }
        }
    }
}

TEST(GroupCodes, ConnectCopyOnlyForTypeFiveOnAConnectMarket) {
    EXPECT_EQ(std::string("SGT"), codeText(connectCopyMarket(*instrument("HGT", "00700", 5))));
    EXPECT_EQ(std::string("HGT"), codeText(connectCopyMarket(*instrument("SGT", "00700", 5))));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("HGT", "00700", 1)));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("SH", "600000", 5)));
    EXPECT_EQ(nullptr, connectCopyMarket(*instrument("hgt", "00700", 5)));
}

}  // namespace
