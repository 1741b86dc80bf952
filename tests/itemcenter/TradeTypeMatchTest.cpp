// The trade-type test: the order of its steps, where they fall through and
// where they are final.
#include "ItemCenterFixture.h"

#include "host/vkbase/VkBase.h"

namespace itemcentertest {
namespace {

// One question to isTradeTypeMatchMarket and its answer. Id and trade type are set independently,
// which tells a rule on the id from a rule on the trade type: BANK passes for id 1055 with trade
// type 0 and for 1235 with 16, but not for 1054 with 0.
struct TradeTypeCase {
    // Some rules go by id range, with both ends included: 5000 to 5099 for stock options under
    // trade type 13, and 160001 to 170000 for ratings. The rows test the bounds and the ids just
    // outside them.
    int id;
    // Picks the markets a category takes when no id rule decides: 7 takes HGT, 10 takes SGT and
    // HK, 16 takes BANK.
    int tradeType;
    // Matched as exact text: for 1001, WSS passes while wss and WSSX fail.
    const char* market;
    // Left empty in many rows where the market settles the answer. Where the code matters, rows
    // share a market and differ here: under trade type 1, SHFE takes cu2406 and refuses
    // cu2406C70000.
    const char* code;
    bool expected;
    const char* why;
};

// A connect-market code that is a real security, and one that is virtual.
const char* const kRealCode = "00700";
// Used with kRealCode in rows that are otherwise alike, so the code alone makes the difference:
// 1701 on HGT takes 00700 and refuses 99001.
const char* const kVirtualCode = "99001";

// The rows also fix the order of the steps. 1001 and 1101 are settled first, so the fund SH 510050
// fails for 1101 although SH is a stock market. 1056 comes before trade type 13, which is why it
// still passes on HGT with that type. Trade type 13 is final and cuts off the later rules for 1237
// and the rating range. Those two stand last: 1237 takes SH 600000 with trade type 0, because that
// step has already accepted it, and refuses it with trade type 2.
const TradeTypeCase kCases[] = {
    // All securities: the market alone, whatever the trade type.
    {1001, 0, "WSS", "", true, "WSS is tested as a literal"},
    {1001, 17, "WSS", "", true, "trade type is not looked at"},
    {1001, 0, "wss", "", false, "lower case is no market"},
    {1001, 0, "WSSX", "", false, "longer text is not WSS"},
    {1001, 0, "SH", "anything", true, "Shanghai"},
    {1001, 0, "SZ", "", true, "Shenzhen"},
    {1001, 0, "HGT", "", true, "connect"},
    {1001, 0, "SGT", "", true, "connect"},
    {1001, 0, "BANK", "", true, "bank"},
    {1001, 0, "OTC", "", true, "OTC"},
    {1001, 0, "NEEQ", "", true, "New Third Board"},
    {1001, 0, "BJ", "", true, "Beijing"},
    {1001, 1, "SHFE", "cu2406", false, "futures never, whatever the trade type"},
    {1001, 0, "HK", "", false, "Hong Kong is not among them"},
    // All stocks: decided by its own step.
    {1101, 0, "SH", "600000", true, "an A share"},
    {1101, 0, "SH", "510050", false, "a fund: the trade-type steps are not reached"},
    {1101, 0, "HGT", "", true, "connect"},
    {1101, 0, "SGT", "", true, "connect"},
    {1101, 0, "NEEQ", "", true, "New Third Board"},
    {1101, 0, "BJ", "920001", true, "a Beijing A share"},
    {1101, 0, "BJ", "889001", false, "not a stock code, and BJ itself is not tested"},
    // Trade type 0.
    {1102, 0, "SZ", "000001", true, "stock market"},
    {1102, 0, "BJ", "", true, "stock market"},
    {1102, 0, "SHFE", "cu2406", false, "not a stock market"},
    {1102, 0, "HGT", kRealCode, false, "connect is not a stock market"},
    // Trade type 1.
    {2102, 1, "SHFE", "cu2406", true, "futures"},
    {2102, 1, "SF", "cu2406", true, "futures form"},
    {2102, 1, "SHFE", "cu2406C70000", false, "a futures option code"},
    {2102, 1, "CME", "ES2406", true, "abroad futures"},
    {2102, 1, "SFO", "cu2406", false, "option form only"},
    // Connect markets by trade type, and category 1056 whatever its trade type.
    {1701, 7, "HGT", kRealCode, true, "HGT"},
    {1701, 7, "HGT", kVirtualCode, false, "virtual code"},
    {1701, 7, "SGT", kRealCode, false, "trade type 7 is HGT only"},
    {1901, 10, "SGT", kRealCode, true, "SGT"},
    {1901, 10, "HK", kRealCode, true, "Hong Kong"},
    {1901, 10, "HK", kVirtualCode, false, "virtual code"},
    {1901, 10, "HGT", kRealCode, false, "trade type 10 is SGT and HK only"},
    {1056, 0, "HGT", kRealCode, true, "1056 on HGT"},
    {1056, 0, "HGT", kVirtualCode, false, "1056, virtual code: nothing later accepts it"},
    {1056, 0, "SGT", kRealCode, true, "1056 on SGT"},
    {1056, 0, "HK", kRealCode, true, "1056 on HK"},
    {1057, 0, "HGT", kRealCode, false, "another id of trade type 0"},
    // Bank.
    {1235, 16, "BANK", "", true, "trade type 16"},
    {1055, 0, "BANK", "", true, "bank id"},
    {1066, 0, "BANK", "", true, "bank id"},
    {1169, 0, "BANK", "", true, "bank id"},
    {1170, 0, "BANK", "", true, "bank id"},
    {1054, 0, "BANK", "", false, "not a bank id"},
    {1235, 16, "SH", "600000", false, "trade type 16 takes banks only"},
    // Trade type 4.
    {1601, 4, "NEEQ", "", true, "New Third Board"},
    {1601, 4, "BJ", "", true, "Beijing"},
    {1601, 4, "SH", "600000", false, "trade type 4 takes no exchange stock"},
    {1602, 2, "NEEQ", "", false, "New Third Board, but not trade type 4"},
    {1602, 2, "BJ", "", false, "Beijing, but not trade type 4"},
    // Trade types 3, 9, 12, 8.
    {1501, 3, "SHO", "10004567", true, "stock option"},
    {1501, 3, "SHFE", "cu2406", false, "not a stock option market"},
    {1990, 9, "CME", "ES2406", true, "foreign"},
    {1990, 12, "CFETS", "USD.CNY", true, "foreign interbank"},
    {1990, 12, "CME", "ES2406", false, "foreign, not interbank"},
    {1801, 8, "SGE", "Au99.99", true, "gold"},
    {1801, 8, "SH", "600000", false, "not gold"},
    {1990, 9, "SH", "600000", false, "trade type 9 takes foreign markets only"},
    {1990, 2, "CFETS", "USD.CNY", false, "foreign interbank, but not trade type 12"},
    {1801, 2, "SGE", "Au99.99", false, "gold, but not trade type 8"},
    // Trade type 13: final.
    {4102, 13, "SHFE", "cu2406C70000", true, "futures option"},
    {4102, 13, "SHFE", "cu2406", false, "a futures code"},
    {4102, 13, "SHO", "10004567", false, "stock option, id outside 5000 to 5099"},
    {5050, 13, "SHO", "10004567", true, "stock option in 5000 to 5099"},
    {5000, 13, "SZO", "90001234", true, "lower bound"},
    {5099, 13, "SZO", "90001234", true, "upper bound"},
    {4999, 13, "SZO", "90001234", false, "below"},
    {5100, 13, "SZO", "90001234", false, "above"},
    {5050, 13, "SH", "600000", false, "in 5000 to 5099, but not a stock option"},
    {4102, 13, "SH", "cu2406C70000", false, "a futures option code off the futures option markets"},
    {170000, 13, "SH", "600000", false, "rating range skipped for trade type 13"},
    {1237, 13, "BANK", "", false, "1237 skipped for trade type 13"},
    {1056, 13, "HGT", kRealCode, true, "1056 is tested before trade type 13"},
    // Trade type 17.
    {1156, 17, "SH", "205001", true, "Shanghai quotation repurchase"},
    {1156, 17, "SH", "010107", true, "FICC bond"},
    {1156, 17, "SZ", "119901", true, "Shenzhen quotation repurchase"},
    {1156, 17, "SZ", "131810", true, "Shenzhen pledge repurchase"},
    {1156, 17, "SH", "204001", true, "Shanghai pledge repurchase"},
    {1156, 17, "SH", "600000", false, "a stock"},
    {1156, 17, "SH", "110001", false, "convertible bonds are not FICC bonds in mode 0"},
    {1602, 2, "SH", "204001", false, "a pledge repurchase, but not trade type 17"},
    // The last step: 1237 and the rating range.
    {1237, 16, "BANK", "", true, "by trade type 16"},
    {1237, 2, "BANK", "", true, "by its own rule"},
    {1237, 2, "SH", "600000", false, "its own rule is final"},
    {1237, 0, "SH", "600000", true, "trade type 0 first"},
    {160001, 2, "SHFE", "cu2406", true, "rating lower bound"},
    {170000, 0, "SHFE", "cu2406", true, "rating upper bound, not a stock market"},
    {160000, 0, "SHFE", "cu2406", false, "below the rating range"},
    {170001, 0, "SHFE", "cu2406", false, "above the rating range"},
    {1602, 2, "SH", "600000", false, "nothing accepts"},
};

// A plain TEST without the fixture: no categories or instruments are loaded, and the probe is
// asked directly with the four values of a row.
TEST(TradeTypeMatch, TableOfCases) {
    // The connect rows mean what they say only if 00700 is a real code and 99001 a virtual one.
    // ASSERT stops here otherwise, before those rows fail for a misleading reason.
    ASSERT_FALSE(pqservice::isGgtVirtualCode(kRealCode));
    ASSERT_TRUE(pqservice::isGgtVirtualCode(kVirtualCode));
    // One probe answers for the whole table, so an answer must not depend on the rows asked before
    // it.
    ItemCenterProbe center;
    for (const TradeTypeCase& c : kCases) {
        // EXPECT lets the loop go on after a mismatch, so one run reports all failing rows. The
        // message repeats the inputs because the rows share this one line and could not be told
        // apart by it.
        EXPECT_EQ(center.isTradeTypeMatchMarket(c.id, c.tradeType, c.market, c.code), c.expected)
            << "category " << c.id << ", trade type " << c.tradeType << ", " << c.market << "." << c.code << ": "
            << c.why;
    }
}

}  // namespace
}  // namespace itemcentertest
