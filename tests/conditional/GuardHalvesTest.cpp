// Guards of two conditions joined by "and" in the conditional test: for each
// half a case where it alone decides, the other half holding.
#include <climits>

#include "ConditionalFixture.h"

namespace pqtest {
namespace {

class ConditionalGuards : public ConditionalTest {
protected:
    void SetUp() override {
        ConditionalTest::SetUp();
        startScripts();
    }
};

// The scope of a market that is not OTC is tested only for a known
// instrument; an OTC instrument passes only an OTC scope, even when the data
// centre knows it and the scope would take it.
TEST_F(ConditionalGuards, ScopeOfAKnownInstrumentCountsOffOtcMarketsOnly) {
    addInstrument("SH", "600000");
    addInstrument("OTC", "X0001");
    define(50001, conditionText(1001, 2001, anyValue()));
    define(50002, conditionText(5503, 2001, anyValue()));
    struct Case {
        const char* market;
        const char* code;
        int id;
        bool expected;
    } cases[] = {
        {"SH", "600000", 50001, true},   // known, not OTC: the scope decides
        {"SH", "600001", 50001, false},  // unknown
        {"OTC", "X0001", 50001, false},  // known, but OTC: 1001 would take it
        {"OTC", "X0001", 50002, true},   // OTC and an OTC scope
        {"SH", "600000", 50002, false},  // an OTC scope, not OTC
    };
    for (const Case& c : cases) EXPECT_EQ(in(c.market, c.code, c.id), c.expected) << c.market << "." << c.code << " " << c.id;
}

// Days to expiry (2902) are measured on futures and stock option markets
// only: a stock with an expiry date has none.
TEST_F(ConditionalGuards, DaysToExpiryOnlyOnFuturesAndOptionMarkets) {
    for (const char* market : {"SH", "SHFE"}) {
        addInstrument(market, "E0001", [](pqservice::CInstrumentDetail& d) { d.ExpireDate = "20240201"; });
        dataCenter()->setTradingDay(market, "20240101");
    }
    define(50001, conditionText(kEverything, 2902, between("31", "31")));
    EXPECT_TRUE(in("SHFE", "E0001", 50001));
    EXPECT_FALSE(in("SH", "E0001", 50001));
}

// The issuer windows (2914) with an empty limit text: no limit, so only a
// count that reaches it lets the windows be looked at.
TEST_F(ConditionalGuards, IssuerWindowsWithoutALimitText) {
    addInstrument("SH", "110001");
    serviceLua(R"(values["getIssueIdFromWind|SH|110001"] = "I1")");
    boost::shared_ptr<pqservice::CBondIssuerInfo> out(new pqservice::CBondIssuerInfo()), hit(new pqservice::CBondIssuerInfo());
    hit->m_dNetProfit = 1;
    pqservice::LuaCategoryTestAccess::setIssuerRecords(service(), "I1", {out, out, hit});
    define(50001, conditionText(1001, 2914, between("1", "1"),
                                ", \"Count\": " + std::to_string(INT_MAX) + ", \"StrValue\": \"\""));
    EXPECT_TRUE(in("SH", "110001", 50001));
}

}  // namespace
}  // namespace pqtest
