// The conditional-category test: the id range, the scope test, and the value
// each condition type measures.
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "ConditionalFixture.h"
#include "host/utils/Time.h"

namespace pqtest {
namespace {

using pqservice::CBondIssuerInfo;
using pqservice::CInstrumentDetail;

// Stores a condition, asks whether an instrument belongs to it and compares the answer, mostly row
// by row from tables. The answer comes in steps: the id must be in range and have a record, the
// instrument must pass the scope, and then the value measured for the condition type must fit the
// range or the type's own match must succeed. Measures draw on the instrument, snapshots,
// attributes and deals set in the data centre, and on script answers keyed by getter, market and
// code. The last fixture lets script functions fail once and looks at what is memoised.
class ConditionalMembership : public ConditionalTest {
protected:
    void SetUp() override {
        ConditionalTest::SetUp();
        startScripts();
    }
};

TEST_F(ConditionalMembership, IdsOutsideTheRangeAreRefusedEvenWithARecord) {
    addInstrument("SH", "600000");
    // Type 9999 with no bounds accepts whatever passes the scope, so the answers below differ by
    // the id alone. The range is open at both ends: 50001 and 59998 are in, 50000 and 59999 are
    // out.
    for (int id : {50000, 50001, 59998, 59999}) define(id, conditionText(1101, 9999, anyValue()));
    ASSERT_TRUE(LocalAccess::record(cat(), 50000));  // stored, yet never consulted
    EXPECT_FALSE(in("SH", "600000", 50000));
    EXPECT_TRUE(in("SH", "600000", 50001));
    EXPECT_TRUE(in("SH", "600000", 59998));
    EXPECT_FALSE(in("SH", "600000", 59999));
    EXPECT_FALSE(in("SH", "600000", 50002));  // no record
}

TEST_F(ConditionalMembership, ScopeTest) {
    addInstrument("SH", "600000");
    addInstrument("SZ", "300001");
    addInstrument("SHFE", "cu2409");
    // The key is market, code and scripted category id, so this puts 300001 into 20001 and leaves
    // 600000 out.
    serviceLua(R"(members["SZ|300001|20001"] = true)");
    struct Case {
        const char* market;
        const char* code;
        int scope;
        bool expected;
    } cases[] = {
        {"OTC", "F0001", 5550, true},    // OTC scope: no category test
        {"OTC", "F0001", 5500, true},
        {"OTC", "F0001", 5599, true},
        {"OTC", "F0001", 5600, false},
        {"OTC", "F0001", 1001, false},   // OTC instruments pass only by the OTC scopes
        {"SH", "600000", 5550, false},   // a stock with an OTC scope
        {"SH", "600000", 1101, true},    // base test: all stocks
        {"SHFE", "cu2409", 1101, false},
        {"SH", "600001", 1101, false},   // not in the data centre
        {"SZ", "300001", 20001, true},   // scripted scope
        {"SH", "600000", 20001, false},
        {"SH", "600000", 70001, false},  // logic-grouping scope: never evaluated
        {"SH", "600000", 50002, false},  // conditional scope: never evaluated
    };
    for (const Case& c : cases) {
        // An unlisted type without bounds adds no condition of its own, so the answer is that of
        // the scope.
        define(50001, conditionText(c.scope, 9999, anyValue()));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.market << "." << c.code << " scope " << c.scope;
    }
    // A scope that is itself a conditional category holding the instrument.
    define(50002, conditionText(1101, 9999, anyValue()));
    // 50002 is shown to hold the instrument first, so the refusal by 50001 comes from the kind of
    // its scope and not from a missing member.
    define(50001, conditionText(50002, 9999, anyValue()));
    EXPECT_TRUE(in("SH", "600000", 50002));
    EXPECT_FALSE(in("SH", "600000", 50001));
}

// The measured 0 is still tested against the range: it lies in 0 to 1, whose ends count, and
// outside 1 to 2.
TEST_F(ConditionalMembership, UnlistedTypeMeasuresZero) {
    addInstrument("SH", "600000");
    define(50001, conditionText(1101, 9999, between("0", "1")));
    EXPECT_TRUE(in("SH", "600000", 50001));
    define(50001, conditionText(1101, 9999, between("1", "2")));
    EXPECT_FALSE(in("SH", "600000", 50001));
}

TEST_F(ConditionalMembership, InstrumentMeasures) {
    // The figures keep the products apart: 1000 x 10 is 10000 for the float and 3000 x 10 is 30000
    // for the total, so a mix-up of the two volumes cannot pass.
    auto fill = [](CInstrumentDetail& i) {
        i.FloatVolumn = 1000;
        i.TotalVolumn = 3000;
        i.PreClose = 10;
        i.DayCountFromIPO = 42;
    };
    addInstrument("SH", "600000", fill);
    addInstrument("SHFE", "cu2409", fill);
    addInstrument("BANK", "240001", fill);
    addInstrument("HGT", "00001", [](CInstrumentDetail& i) {
        i.TotalVolumn = 100;
        i.PreClose = 2;
    });
    addInstrument("SGT", "00002", [](CInstrumentDetail& i) {
        i.TotalVolumn = 100;
        i.PreClose = 2;
    });
    // The price 5 is filed under the type that 2006 looks up for HGT, giving 100 x 5 = 500. Type
    // 2005 looks under 10000, finds nothing and falls back to PreClose: 100 x 2 = 200.
    primitive()->setSnapshot(10003, "HGT", "00001", 5);  // the HGT quote type
    // If 2006 took this price for SGT the value would be 700; the expected 200 shows that it is
    // passed over.
    primitive()->setSnapshot(10000, "SGT", "00002", 7);  // not the SGT quote type
    struct Case {
        const char* market;
        const char* code;
        int type;
        const char* value;  // the only value the range admits
        bool expected;
    } cases[] = {
        {"SH", "600000", 2001, "1000", true},
        {"SH", "600000", 2002, "3000", true},
        {"SH", "600000", 2004, "10000", true},  // no snapshot: FloatVolumn x PreClose
        {"SH", "600000", 2005, "30000", true},
        {"SH", "600000", 2006, "0", true},      // SH is not a connect market
        {"SH", "600000", 2901, "42", true},
        {"SHFE", "cu2409", 2001, "1000", false},  // futures: not measured...
        {"SHFE", "cu2409", 2001, "0", true},      // ...so the value is 0
        {"SHFE", "cu2409", 2005, "0", true},
        {"BANK", "240001", 2901, "0", true},
        {"HGT", "00001", 2006, "500", true},    // snapshot of quote type 10003
        {"HGT", "00001", 2005, "200", true},    // quote type 10000: PreClose
        {"SGT", "00002", 2006, "200", true},    // no snapshot of 10004: PreClose
    };
    for (const Case& c : cases) {
        // Both ends carry the same number, so the range admits exactly one value and the row
        // states the measure itself. The wide scope lets the futures and bank rows get as far as
        // the measure.
        define(50001, conditionText(kEverything, c.type, between(c.value, c.value)));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.market << "." << c.code << " type " << c.type;
    }
}



// A snapshot price of zero, nearly zero or DBL_MAX counts as missing, and the value falls back to
// PreClose: 3000 x 10 = 30000. A usable price of 12 gives 3000 x 12 = 36000.
TEST_F(ConditionalMembership, MarketValueUsesALiveSnapshotPriceOnly) {
    addInstrument("SH", "600000", [](CInstrumentDetail& i) {
        i.TotalVolumn = 3000;
        i.PreClose = 10;
    });
    define(50001, conditionText(1101, 2005, between("30000", "30000")));
    EXPECT_TRUE(in("SH", "600000", 50001));  // no snapshot
    primitive()->setSnapshot(10000, "SH", "600000", 0.0);
    EXPECT_TRUE(in("SH", "600000", 50001));  // price 0
    // Used as a price, this would give 3000 x 0.000001 = 0.003 and fall out of the range.
    primitive()->setSnapshot(10000, "SH", "600000", 0.000001);
    EXPECT_TRUE(in("SH", "600000", 50001));  // within 0.00001 of 0
    primitive()->setSnapshot(10000, "SH", "600000", DBL_MAX);
    EXPECT_TRUE(in("SH", "600000", 50001));  // not available
    primitive()->setSnapshot(10000, "SH", "600000", 12);
    // The old range has to refuse now, which proves that the live price replaced PreClose and was
    // not merely accepted beside it.
    EXPECT_FALSE(in("SH", "600000", 50001));
    define(50001, conditionText(1101, 2005, between("36000", "36000")));
    EXPECT_TRUE(in("SH", "600000", 50001));
}

// The days run from the trading day of the instrument's market to its expiry date, so they are
// negative once it has expired. From 2024-09-02 to 2024-09-16 is 14; to 2026-09-15 it is two years
// of 365 days and 13 days, 743.
TEST_F(ConditionalMembership, DaysToExpiry) {
    dataCenter()->setTradingDay("SHO", "20240902");
    dataCenter()->setTradingDay("SHFE", "20240902");
    addInstrument("SHO", "10007001", [](CInstrumentDetail& i) { i.ExpireDate = "2024-09-16"; });
    // The dates come with dashes, with dashes and blanks, or as bare digits, and all three forms
    // must be understood.
    addInstrument("SHO", "10007002", [](CInstrumentDetail& i) { i.ExpireDate = "2024 - 08 - 30"; });
    addInstrument("SHO", "10007003", [](CInstrumentDetail& i) { i.ExpireDate = ""; });
    addInstrument("SHFE", "cu2609", [](CInstrumentDetail& i) { i.ExpireDate = "20260915"; });
    // The stock has an expiry date on purpose: its value of 0 then comes from the market and not
    // from missing data.
    addInstrument("SH", "600000", [](CInstrumentDetail& i) { i.ExpireDate = "2024-09-16"; });
    struct Case {
        const char* market;
        const char* code;
        int scope;
        const char* days;
        bool expected;
    } cases[] = {
        {"SHO", "10007001", kEverything, "14", true},
        {"SHO", "10007001", kEverything, "13", false},
        {"SHO", "10007002", kEverything, "-3", true},  // expired three days before
        {"SHO", "10007003", kEverything, "0", true},   // no expiry date: not measured
        {"SHFE", "cu2609", kEverything, "743", true},  // two years and 13 days
        {"SH", "600000", kEverything, "0", true},      // not a futures or option market
    };
    for (const Case& c : cases) {
        define(50001, conditionText(c.scope, 2902, between(c.days, c.days)));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.code << " " << c.days;
    }
}

TEST_F(ConditionalMembership, ReferenceGetters) {
    addInstrument("SH", "110001");
    addInstrument("SH", "110002");
    addInstrument("SHFE", "cu2409");
    addInstrument("CFFEX", "T2409");
    addInstrument("SHO", "10007001");
    // The six getters answer 2.5 for all four instruments, so a refusal in the table comes from
    // the market rule of the type and not from missing data. 110002 gets just one unreadable text.
    serviceLua(R"(
        for _, g in ipairs({"getBondRemainYear", "getPurchaseStartDate", "getBasisPointValue", "getBondPeriod",
                            "getRecentDisclosureNetValue", "getExercisePeriod"}) do
          for _, k in ipairs({"SH|110001", "SHFE|cu2409", "CFFEX|T2409", "SHO|10007001"}) do
            values[g .. "|" .. k] = "2.5"
          end
        end
        values["getStartTradeDate|SH|110001"] = "20240105"
        values["getStartTradeDate|SHO|10007001"] = "20240105"
        values["getBondRemainYear|SH|110002"] = "abc"
    )");
    // Type 18001 measures the start date in seconds, so the range has to be written as the same
    // number and not as the date.
    const std::string startSeconds = std::to_string(utils::dateToSeconds("20240105"));
    struct Case {
        const char* market;
        const char* code;
        int type;
        std::string value;
        bool expected;
    } cases[] = {
        {"SH", "110001", 2903, "2.5", true},
        {"SHFE", "cu2409", 2903, "2.5", false},  // not for futures markets
        {"SHO", "10007001", 2903, "2.5", true},  // options are not futures markets
        {"SH", "110002", 2903, "0", false},      // a text without number is no value
        {"SH", "110002", 2909, "0", false},      // no value at all
        {"SH", "110001", 2909, "2.5", true},
        {"SHO", "10007001", 2909, "2.5", false},  // not for F markets
        {"SH", "110001", 2912, "2.5", true},
        {"CFFEX", "T2409", 2912, "2.5", true},   // the one futures exchange measured
        {"SHFE", "cu2409", 2912, "2.5", false},
        {"SHO", "10007001", 2912, "2.5", false},
        {"SH", "110001", 2913, "2.5", true},
        {"CFFEX", "T2409", 2913, "2.5", false},
        {"SH", "110001", 3055, "2.5", true},
        {"SH", "110001", 18002, "2.5", true},
        {"SHO", "10007001", 18002, "2.5", false},
        {"SH", "110001", 18001, startSeconds, true},
        {"SHO", "10007001", 18001, startSeconds, false},
    };
    for (const Case& c : cases) {
        // The rows of 110002 use the range 0 to 0: a getter without a usable number must refuse,
        // where a fallback to 0 would be accepted.
        define(50001, conditionText(kEverything, c.type, between(c.value, c.value)));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.market << "." << c.code << " type " << c.type;
    }
}

TEST_F(ConditionalMembership, Attributes) {
    for (const char* key : {"SH|600000", "SH|600001", "BANK|240001", "SHFE|cu2409", "CFFEX|T2409"}) {
        // One key holds market and code; the part before the bar becomes the market and the part
        // after it the code.
        std::string k = key;
        addInstrument(k.substr(0, k.find('|')), k.substr(k.find('|') + 1));
    }
    // Type 2911 reads attribute 7 and type 2904 reads attribute 8. 600001 gets neither, to show
    // how each type treats a missing value.
    dataCenter()->setAttribute("SH", "600000", 7, 1.5);
    dataCenter()->setAttribute("BANK", "240001", 7, 1.5);
    dataCenter()->setAttribute("SHFE", "cu2409", 7, 1.5);
    dataCenter()->setAttribute("CFFEX", "T2409", 7, 1.5);
    dataCenter()->setAttribute("SH", "600000", 8, 4.0);
    struct Case {
        const char* market;
        const char* code;
        int type;
        std::string range;
        bool expected;
    } cases[] = {
        {"SH", "600000", 2911, between("1.5", "1.5"), true},
        {"BANK", "240001", 2911, between("1.5", "1.5"), true},
        {"CFFEX", "T2409", 2911, between("1.5", "1.5"), true},
        {"SHFE", "cu2409", 2911, anyValue(), false},  // other futures: not measured
        {"SH", "600001", 2911, anyValue(), false},    // attribute not available
        {"SH", "600000", 2904, between("4", "4"), true},
        {"SH", "600001", 2904, atLeast("1e300"), true},  // not available, still range-tested
        {"SH", "600001", 2904, atMost("1e300"), false},
        {"SHFE", "cu2409", 2904, anyValue(), false},  // not for futures
    };
    // A missing attribute ends the test for 2911 even without bounds. For 2904 it goes on to the
    // range as a huge number, so it meets a lower bound of 1e300 and fails an upper bound of
    // 1e300.
    for (const Case& c : cases) {
        define(50001, conditionText(kEverything, c.type, c.range));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.market << " type " << c.type << " " << c.range;
    }
}

// A condition of type 2908 matches when StrValue equals the issue's name or id, or when Value
// written in decimal equals the id, as 123 does for 110002. An instrument without issue data does
// not match, not even an empty text.
TEST_F(ConditionalMembership, IssueMatch) {
    addInstrument("SH", "110001");
    addInstrument("SH", "110002");
    addInstrument("SH", "110003");
    addInstrument("SH", "110004");
    serviceLua(R"(
        values["getIssueId|SH|110001"] = "ISS01"; values["getIssueName|SH|110001"] = "Issuer One"
        values["getIssueId|SH|110002"] = "123";   values["getIssueName|SH|110002"] = "Other"
        values["getIssueId|SH|110004"] = "ISS04"; values["getIssueName|SH|110004"] = "誠信"
    )");
    struct Case {
        const char* code;
        const char* strValue;
        long long value;
        bool expected;
    } cases[] = {
        {"110001", "Issuer One", 0, true},  // by name
        {"110001", "ISS01", 0, true},       // by id
        {"110001", "iss01", 0, false},      // byte for byte
        {"110002", "x", 123, true},         // by the number's decimal text
        {"110002", "x", 124, false},
        {"110003", "", 0, false},           // no issue data
        {"110004", "誠信", 0, true},        // a UTF-8 name, stored in the host's code page
        {"110004", "\\u8aa0\\u4fe1", 0, true},  // the same name as escapes
    };
    for (const Case& c : cases) {
        // The extra part is pasted into the description, hence the leading comma. The escaped name
        // reaches the parser with its backslashes and must end up as the same bytes as the name
        // written out.
        define(50001, conditionText(kEverything, 2908, anyValue(),
                                    std::string(", \"StrValue\": \"") + c.strValue +
                                        "\", \"Value\": " + std::to_string(c.value)));
        EXPECT_EQ(in("SH", c.code, 50001), c.expected) << c.code << " " << c.strValue << " " << c.value;
    }
    // Not for F markets, whatever the issue data says.
    addInstrument("SHFE", "cu2409");
    serviceLua(R"(values["getIssueId|SHFE|cu2409"] = "ISS01"; values["getIssueName|SHFE|cu2409"] = "Issuer One")");
    define(50001, conditionText(kEverything, 2908, anyValue(), ", \"StrValue\": \"Issuer One\""));
    EXPECT_FALSE(in("SHFE", "cu2409", 50001));
    // A new SH instrument with the same issue data matches the same condition, so the refusal
    // above is due to the market.
    addInstrument("SH", "110005");
    serviceLua(R"(values["getIssueId|SH|110005"] = "ISS01"; values["getIssueName|SH|110005"] = "Issuer One")");
    EXPECT_TRUE(in("SH", "110005", 50001));
}

// Outside run mode 2 the type 2910 asks whether the code is in the item list of the category. The
// range of 100 to 100 has no say, since 600000 passes without any such value.
TEST_F(ConditionalMembership, ItemListOutsideRunModeTwo) {
    addInstrument("SH", "600000");
    addInstrument("SH", "600001");
    define(50001, conditionText(1101, 2910, between("100", "100")));
    // The list is set after define, because defining a condition of type 2910 loads items from the
    // script itself. Codes are kept per market, so the same code under SZ is not found.
    LocalAccess::setItems(cat(), 50001, "SH", {"600000"});
    EXPECT_TRUE(in("SH", "600000", 50001));
    EXPECT_FALSE(in("SH", "600001", 50001));
    EXPECT_FALSE(in("SZ", "600000", 50001));
    // The lookup inserts nothing.
    define(50002, conditionText(1101, 2910, anyValue()));
    EXPECT_FALSE(in("SH", "600000", 50002));
    // A lookup that created missing entries would leave the market SH behind under 50002 and show
    // up here.
    EXPECT_TRUE(LocalAccess::items(cat(), 50002).empty());
}

// In run mode 2 the same type 2910 measures the average daily deal amount instead. The window ends
// yesterday and starts nDur + 1 days before today, so Count 5 on 20240910 covers 20240904 to
// 20240909.
TEST_F(ConditionalMembership, AverageDealAmountInRunModeTwo) {
    addInstrument("SH", "600000");
    dataCenter()->setRunMode(2);
    // The current time decides what today is: noon on 10 September 2024.
    primitive()->setCurrentTime(utils::d8_datetimeToSecond(20240910, 120000));
    std::map<int, pqservice::CDayDealInfoPtr> deals;
    auto deal = [](int date, double amount) {
        pqservice::CDayDealInfoPtr d(new pqservice::CDayDealInfo());
        d->m_nTradeDate = date;
        d->m_dDealAmount = amount;
        return d;
    };
    deals[20240903] = deal(20240903, 1000);  // seven days before: outside
    deals[20240904] = deal(20240904, 10);    // nDur 5: from 20240904
    // A day without a record inside the window must neither crash the sum nor count as a day. The
    // average is (10 + 20 + 30) / 3 = 20; divided by four it would be 15.
    deals[20240905] = pqservice::CDayDealInfoPtr();
    deals[20240906] = deal(20240906, 20);
    deals[20240909] = deal(20240909, 30);    // yesterday
    // Both neighbours of the window have large amounts, so one day too many moves the average far
    // away: with today's deal it would be 5060 / 4 = 1265.
    deals[20240910] = deal(20240910, 5000);  // today: outside
    dataCenter()->setDayDeals("SH", "600000", deals);

    define(50001, conditionText(1101, 2910, between("20", "20"), ", \"Count\": 5"));
    // Cleared just before the question, so that the debug line found below belongs to this one
    // calculation.
    clearLog();
    EXPECT_TRUE(in("SH", "600000", 50001));
    EXPECT_EQ(messagesAt(utils::LOG_DEBUG),
              std::vector<std::string>{"[pqservice::CppCategory::getAverageDealAmount] market: SH, stock: 600000, "
                                       "nDur: 5, average: 20"});
    // With 0 the window is yesterday alone, hence 30. With -1 it is empty, and an instrument
    // without deals has nothing to add up; both give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(LocalAccess::averageDealAmount(cat(), "SH", "600000", 0), 30.0);
    EXPECT_DOUBLE_EQ(LocalAccess::averageDealAmount(cat(), "SH", "600000", -1), 0.0);
    EXPECT_DOUBLE_EQ(LocalAccess::averageDealAmount(cat(), "SH", "600001", 5), 0.0);
    // The item list does not count in run mode 2.
    LocalAccess::setItems(cat(), 50001, "SH", {"600000"});
    // The code is in the list now, yet the average of 20 lies outside 21 to 21 and decides alone.
    define(50001, conditionText(1101, 2910, between("21", "21"), ", \"Count\": 5"));
    EXPECT_FALSE(in("SH", "600000", 50001));
}

// Net profit and debt ratio are the figures read by types 2914 and 2915; the other fields keep the
// values the constructor gives them.
boost::shared_ptr<CBondIssuerInfo> issuerRecord(double netProfit, double debtRatio) {
    boost::shared_ptr<CBondIssuerInfo> r(new CBondIssuerInfo());
    r->m_strIssuerId = "I1";
    r->m_dNetProfit = netProfit;
    r->m_dDebtRatio = debtRatio;
    return r;
}

// Both types look at the first Count records. For 2915 one record in range is enough. For 2914
// StrValue is a window length, and each run of that many neighbouring records needs at least one
// in range.
TEST_F(ConditionalMembership, IssuerRecordWindows) {
    addInstrument("SH", "110001");
    addInstrument("SH", "110002");
    serviceLua(R"(
        values["getIssueIdFromWind|SH|110001"] = "I1"
        values["getIssueIdFromWind|SH|110002"] = "I2"
    )");
    // In range: value 1; out: value 0. Net profit for 2914, debt ratio for 2915.
    auto records = [](const std::string& pattern) {
        std::vector<boost::shared_ptr<CBondIssuerInfo>> out;
        for (char c : pattern) {
            if (c == 'n') out.push_back(boost::shared_ptr<CBondIssuerInfo>());
            else out.push_back(issuerRecord(c == '1' ? 1 : 0, c == '1' ? 1 : 0));
        }
        return out;
    };
    // In "10101" with length 2 the pairs are 10, 01, 10 and 01, each with a hit, so it passes. In
    // "1nn01" the second pair holds two missing records and fails the whole.
    struct Case {
        int type;
        const char* pattern;
        int count;
        const char* strValue;
        bool expected;
    } cases[] = {
        {2914, "10010", 5, "2", false},  // windows 0-1, 1-2, 2-3 (none), ...
        {2914, "01001", 5, "2", false},  // window 2-3 has none
        {2914, "10101", 5, "2", true},
        {2914, "1n101", 5, "2", true},   // a missing record counts as out
        {2914, "1nn01", 5, "2", false},
        {2914, "10101", 5, "", false},   // no limit: the count is below it
        {2914, "10101", 5, "x", false},  // not a number
        {2914, "10101", 1, "2", false},  // count below the limit
        {2914, "00001", 5, "5", true},   // one window over all five
        {2914, "00001", 4, "4", false},  // only the first four records count
        {2914, "", 5, "2", false},       // no records
        {2915, "001", 3, "", true},
        {2915, "001", 2, "", false},     // only the first two
        {2915, "n1", 2, "", true},
        {2915, "1", 0, "", false},
    };
    for (const Case& c : cases) {
        // The records are replaced for each row under the issuer id I1, which the script gives for
        // 110001.
        pqservice::LuaCategoryTestAccess::setIssuerRecords(service(), "I1", records(c.pattern));
        define(50001, conditionText(1001, c.type, between("1", "1"),
                                    ", \"Count\": " + std::to_string(c.count) + ", \"StrValue\": \"" + c.strValue +
                                        "\""));
        EXPECT_EQ(in("SH", "110001", 50001), c.expected)
            << c.type << " " << c.pattern << " count " << c.count << " limit '" << c.strValue << "'";
    }
    // A bond whose issuer has no records, and one without issuer id.
    define(50001, conditionText(1001, 2915, anyValue(), ", \"Count\": 3"));
    EXPECT_FALSE(in("SH", "110002", 50001));
    addInstrument("SH", "110003");
    EXPECT_FALSE(in("SH", "110003", 50001));
}

// Types 3056 and 3058 compare the manager id with StrValue alone, while 3059 joins StrValue and
// StrValue2 first: "A" and "01" make "A01". A missing id is no match even for an empty text. The
// OTC codes are not added to the data centre, as an OTC scope does not need them there.
TEST_F(ConditionalMembership, ManagerMatchOnOtcMarkets) {
    addInstrument("SH", "600000");
    // The stock gets a manager id as well, so its refusal comes from the market.
    serviceLua(R"(
        values["getMangerId|OTC|F0001"] = "A01"
        values["getMangerId|SH|600000"] = "A01"
    )");
    struct Case {
        const char* market;
        const char* code;
        int scope;
        int type;
        const char* value;
        const char* value2;
        bool expected;
    } cases[] = {
        {"OTC", "F0001", 5503, 3059, "A", "01", true},
        {"OTC", "F0001", 5503, 3059, "A0", "", false},
        {"OTC", "F0001", 5503, 3059, "A01", "x", false},
        {"OTC", "F0001", 5503, 3056, "A01", "", true},
        {"OTC", "F0001", 5503, 3058, "A", "01", false},
        {"OTC", "F0002", 5503, 3056, "", "", false},   // no manager id
        {"SH", "600000", 1101, 3056, "A01", "", false},  // not an OTC market
    };
    for (const Case& c : cases) {
        define(50001, conditionText(c.scope, c.type, anyValue(),
                                    std::string(", \"StrValue\": \"") + c.value + "\", \"StrValue2\": \"" + c.value2 +
                                        "\""));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.market << " " << c.type << " " << c.value;
    }
    // The condition type itself goes to the script as the manager kind.
    define(50001, conditionText(5503, 3058, anyValue(), ", \"StrValue\": \"A01\""));
    // The question has to come first, since it makes the service call the script function that
    // records the kind.
    ASSERT_TRUE(in("OTC", "F0001", 50001));
    // The check runs inside Lua: the script noted type and value of the argument, and a failed
    // assert fails the test. It also proves that the kind arrives as a number, not as text.
    serviceLua("assert(managerKind == 'number:3058', managerKind)");
}

// Type 4001 tests the company's rating and 4002 the bond's own. The instrument has AA+ for the one
// and A for the other, so the same lower bound of AA accepts the first and refuses the second.
TEST_F(ConditionalMembership, Ratings) {
    addInstrument("SH", "122000");
    addInstrument("SH", "122001");
    addInstrument("SHO", "10007001");
    serviceLua(R"(
        values["getCompanyCredit|SH|122000"] = "AA+"
        values["getBondCredit|SH|122000"] = "A"
        values["getCompanyCredit|SHO|10007001"] = "AAA"
    )");
    const std::string atLeastAA = "{\"LowerType\": 1, \"LowerText\": \"AA\"}";
    // Lower type 2 leaves the bound itself out, so a rating of exactly AA+ fails here, while type
    // 1 above includes its bound.
    const std::string aboveAAPlus = "{\"LowerType\": 2, \"LowerText\": \"AA+\"}";
    struct Case {
        const char* market;
        const char* code;
        int scope;
        int type;
        std::string range;
        bool expected;
    } cases[] = {
        {"SH", "122000", 1001, 4001, atLeastAA, true},
        {"SH", "122000", 1001, 4001, aboveAAPlus, false},
        {"SH", "122000", 1001, 4002, atLeastAA, false},
        {"SH", "122000", 1001, 4002, anyValue(), true},
        {"SH", "122001", 1001, 4001, anyValue(), false},  // no rating
        {"SHO", "10007001", kEverything, 4001, anyValue(), false},  // option market
    };
    for (const Case& c : cases) {
        // Having no bounds does not help an instrument without a rating: there must be one to
        // test.
        define(50001, conditionText(c.scope, c.type, c.range));
        EXPECT_EQ(in(c.market, c.code, 50001), c.expected) << c.code << " " << c.type << " " << c.range;
    }
}

// Every membership path that reads through the script category service,
// asked while one script function fails once: the failed read is logged
// once, answers false and is memoised nowhere (neither at the id asked nor
// at a group over it), so the question asked again follows the data without
// a clear. A real no keeps its memo.
class ReadFailureTest : public ConditionalTest {
protected:
    void SetUp() override {
        ConditionalTest::SetUp();
        // The extra Lua wraps functions of the service script, so it relies on their being defined
        // already. Each wrapper removes its flag before raising the error, so an armed function
        // fails once and then works again. Level 0 keeps the script position out of the message.
        startScripts("", R"LUA(
failing = {}
for _, n in ipairs({"isStockInLuaCategory", "getIssueId", "getBondRemainYear", "getCompanyCredit"}) do
  local plain = _G[n]
  _G[n] = function(...)
    if failing[n] then failing[n] = nil; error(n .. " failed", 0) end
    return plain(...)
  end
end
members["SH|019547|10001"] = true
members["ISSUER|ISS1|120001"] = true
values["getIssueId|SH|019547"] = "ISS1"
values["getIssueName|SH|019547"] = "Issue one"
values["getBondRemainYear|SH|019547"] = "3.5"
values["getCompanyCredit|SH|019547"] = "AA"
)LUA");
        addInstrument("SH", "019547");
        addInstrument("SH", "019548");
        // The categories are built to reach the same scripted data by different ways: directly,
        // negated, through a group in a group, through a conditional operand, through an issuer,
        // and through scope, measure, issue and rating of a condition.
        logic(70001, "[10001]", "[0]");   // (10001)
        logic(70002, "[10001]", "[2]");   // (!10001)
        logic(70003, "[70001]", "[0]");   // a group over the group
        logic(40001, "[10001]", "[0]");   // a grouping id with a logic definition
        logic(70004, "[50002]", "[0]");   // a conditional operand
        logic(70005, "[120001]", "[0]");  // an issuer operand
        define(50001, conditionText(10001, 2001, anyValue()));         // scripted scope
        define(50002, conditionText(kEverything, 2903, atLeast("1")));  // remaining years
        define(50003, conditionText(kEverything, 2908, anyValue(), ", \"StrValue\": \"Issue one\""));
        define(50004, conditionText(kEverything, 4001, anyValue()));  // corporate rating
        clearLog();
    }
    // Wraps the two lists into one logic definition; they are parallel, so ids and ops need the
    // same length.
    void logic(int id, const std::string& ids, const std::string& ops) {
        cat().updateLogicGroupingCategory(
            id, "{\"m_logicCategory\": [{\"m_nCatalogID\": " + ids + ", \"m_logicalOperation\": " + ops + "}]}");
    }
    // Answers are held in several places: the memo of the catalogue, that of the service, and the
    // service's text and number caches. If one kept its answer, the armed function might never be
    // called and its flag would stay set for a later question.
    void clearEveryMemo() {
        cat().clearCategoryCache(-1);
        service().clearCategoryCache(-1);
        service().clearStringCache();
        service().clearDoubleCache();
    }
    // This is the general question, which keeps its answers in the memo; in() goes straight to the
    // conditional test.
    bool ask(const std::string& code, int id) { return cat().isStockInCppCategory("SH", code, code, id); }
};

TEST_F(ReadFailureTest, AFailedReadIsNoAnswerOnEveryPath) {
    struct Case {
        const char* failing;  // the script function that fails once
        int id;
        bool member;  // the answer once the script works
    };
    // The row for 70002 is the sharpest: it negates 10001, so a failed read taken for a plain no
    // would turn into a yes. The first answer must be false there too.
    const Case cases[] = {
        {"isStockInLuaCategory", 70001, true},   {"isStockInLuaCategory", 70002, false},
        {"isStockInLuaCategory", 70003, true},   {"isStockInLuaCategory", 40001, true},
        {"isStockInLuaCategory", 120001, true},  {"getIssueId", 120001, true},
        {"getIssueId", 70005, true},             {"isStockInLuaCategory", 50001, true},
        {"getBondRemainYear", 50002, true},      {"getBondRemainYear", 70004, true},
        {"getIssueId", 50003, true},             {"getCompanyCredit", 50004, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " " + std::to_string(c.id));
        clearEveryMemo();
        // The function is armed after the memos are emptied, so that the next question has to call
        // it.
        serviceLua(std::string("failing.") + c.failing + " = true");
        clearLog();
        EXPECT_FALSE(ask("019547", c.id));
        EXPECT_EQ(messagesAt(utils::LOG_ERROR).size(), 1u);
        // Nothing may be stored, neither for the id asked nor for a group around it, or the false
        // would outlive the failure.
        EXPECT_EQ(Access::memo(cat()).size(), 0u);
        // Asked again without clearing anything: the script works now, and the true state must
        // come through. The third question must agree with it, whether it is answered from a memo
        // or not.
        EXPECT_EQ(ask("019547", c.id), c.member);
        EXPECT_EQ(ask("019547", c.id), c.member);
    }
}

// The counterpart: missing data is an answer, not a failure, so it is memoised and nothing is
// logged.
TEST_F(ReadFailureTest, ARealNoKeepsItsMemo) {
    // 019548: in no scripted category, no issue data, no remaining years, no
    // rating.
    for (int id : {70001, 120001, 50001, 50002, 50003, 50004}) EXPECT_FALSE(ask("019548", id)) << id;
    EXPECT_TRUE(messagesAt(utils::LOG_ERROR).empty());
    serviceLua(R"(
members["SH|019548|10001"] = true
values["getIssueId|SH|019548"] = "ISS1"
values["getIssueName|SH|019548"] = "Issue one"
values["getBondRemainYear|SH|019548"] = "3.5"
values["getCompanyCredit|SH|019548"] = "AA"
)");
    // The service's own memo and caches are emptied, so a new reading would see the data just
    // added. If the answers below are still false, they can come only from the memo of the
    // catalogue.
    service().clearCategoryCache(-1);
    service().clearStringCache();
    service().clearDoubleCache();
    // The catalogue's memo keeps the answers that were read...
    for (int id : {70001, 120001, 50001, 50002, 50003, 50004}) EXPECT_FALSE(ask("019548", id)) << id;
    // ... until it is cleared.
    cat().clearCategoryCache(-1);
    // With that memo gone as well, the same ids are worked out from the new data and all turn
    // true.
    for (int id : {70001, 120001, 50001, 50002, 50003, 50004}) EXPECT_TRUE(ask("019548", id)) << id;
}

}  // namespace
}  // namespace pqtest
