// The reference record loaders, the trading day and the flat pair readers.
#include <boost/make_shared.hpp>
#include <ctime>
#include <regex>

#include "Fixture.h"
#include "base/plugin/LuaCategory/ReferenceReaders.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"

namespace pqtest {
namespace {

using pqservice::CInstrumentDetail;
using pqservice::CInstrumentDetailPtr;
using pqservice::LuaCategoryTestAccess;
using pqservice::TraderCenter;

// The loaders hand their records to these centres, so the tests read the results there and not
// from the service.
boost::shared_ptr<pqservice::CDataCenter> dataCenter() { return TraderCenter::instance()->getDataCenter(); }
boost::shared_ptr<pqservice::CInstCenter> instCenter() { return TraderCenter::instance()->getInstCenter(); }

// Fills just the fields that bankMarket prints; the others keep what the constructor gave them.
CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, const std::string& name,
                                int64_t extra = 0) {
    CInstrumentDetailPtr inst = boost::make_shared<CInstrumentDetail>();
    inst->ExchangeID = market;
    inst->InstrumentID = code;
    inst->InstrumentName = name;
    inst->IBankExtraValue = extra;
    return inst;
}

// "market code name extra" of the data centre's instruments of a market.
std::vector<std::string> bankMarket(const std::string& market = "BANK") {
    pqservice::InstrumentMap m;
    dataCenter()->getExchangeInstruments(market, m);
    std::vector<std::string> out;
    for (const auto& e : m) {
        out.push_back(e.second->ExchangeID + " " + e.second->InstrumentID + " " + e.second->InstrumentName + " " +
                      std::to_string(e.second->IBankExtraValue));
    }
    return out;
}

// Shows each plan as "code kind". The kind is what tells the JSON loader, which carries it over
// from the element before, from the BSON one, which does not.
std::vector<std::string> fundPlans() {
    std::vector<pqservice::COTCFundPlanInfoPtr> plans;
    instCenter()->getOtcInstruments(-1, plans);
    std::vector<std::string> out;
    for (const auto& p : plans) out.push_back(p->InstrumentID + " " + std::to_string(p->m_nPlanKind));
    return out;
}

// The day the service is expected to pass while the BANK market has no trading day of its own.
std::string today() { return std::to_string(utils::d8_secondToDate(static_cast<int64_t>(std::time(nullptr)))); }

class RecordLoadersTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
        // argsOf records arguments as "type:value", so the expected text needs the "string:"
        // prefix. The loaders pass this connection text as their first argument, and some add the
        // trading day after it.
        m_param = "string:" + m_conf.toParam();
    }
    std::string m_param;
};

TEST_F(RecordLoadersTest, FundPlansGoToTheInstrumentCentre) {
    // The second element has no PlanKind and ends up with 2 from the first. The 7 is not an
    // object: it counts in the logged size of 3 but adds no plan, so two remain.
    answer("queryOTCFundPlanInfo",
           R"('{"data":[{"ExchangeID":"OTC","InstrumentID":"OTC00001","PlanKind":2},{"InstrumentID":"OTC00002"},7]}')");
    service().initOTCFundPlanInfo();
    EXPECT_EQ(argsOf("queryOTCFundPlanInfo"), m_param);
    EXPECT_EQ(fundPlans(), (std::vector<std::string>{"OTC00001 2", "OTC00002 2"}))
        << "a later element is read over the one before it; a non-object adds no plan";
    EXPECT_EQ(messages(), (std::vector<std::string>{line("initOTCFundPlanInfo", "otcfundinfos size = 3")}));
    EXPECT_EQ(lines()[0].level, utils::LOG_INFO);

    // Failures hand nothing over.
    clearLog();
    // In turn: a raised error, a result that is not a text, the text null and an empty text.
    // Together with the missing state below these are five failures, but only three lines are
    // logged, so two of them pass silently.
    for (const char* bad : {"function() error('plans gone', 0) end", "{}", "'null'", "''"}) {
        answer("queryOTCFundPlanInfo", bad);
        service().initOTCFundPlanInfo();
    }
    {
        // The inner block gives the state back before the next answer() call, which has to run
        // Lua.
        NoLuaState none(service());
        service().initOTCFundPlanInfo();
    }
    // The two plans of the first load are still held after the failures.
    EXPECT_EQ(fundPlans().size(), 2u);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  line("initOTCFundPlanInfo", "execute function run lua runtime error, run script error plans gone when luabind"),
                  line("initOTCFundPlanInfo", "execute function run unknown error when luabind"),
                  line("initOTCFundPlanInfo", "execute function run unknown error when luabind")}));

    // A text without "data" is an empty table, handed over as such.
    answer("queryOTCFundPlanInfo", R"('{"rows":[]}')");
    // This text parses, so it counts as a successful load with no plans and replaces the two that
    // were held.
    service().initOTCFundPlanInfo();
    EXPECT_TRUE(fundPlans().empty());
}

TEST_F(RecordLoadersTest, BondIssuersAreAppendedAtEveryLoad) {
    // The second record has no IssuerID and takes "A" from the one before it. One load therefore
    // gives A two records and B one.
    answer("queryBondIssuerInfos",
           R"('{"data":[{"IssuerID":"A","NetProfit":1},{"NetProfit":2},{"IssuerID":"B","DebtRatio":0.5}]}')");
    service().initBondIssuerInfos();
    EXPECT_EQ(argsOf("queryBondIssuerInfos"), m_param);
    EXPECT_EQ(service().getBondIssuerInfoById("A").size(), 2u);
    service().initBondIssuerInfos();
    std::vector<pqservice::CBondIssuerInfoPtr> a = service().getBondIssuerInfoById("A");
    // Two loads of two records each. The ASSERT guards the a[1] below, which would be out of range
    // on a shorter vector.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1]->m_dNetProfit, 2);
    EXPECT_EQ(service().getBondIssuerInfoById("B").size(), 2u);
    EXPECT_EQ(service().getBondIssuerInfoById("B")[0]->m_dDebtRatio, 0.5);

    answer("queryBondIssuerInfos", "function() error('issuers gone', 0) end");
    service().initBondIssuerInfos();
    // false is not a text, so the load ends in "unknown error". As with the raised error before
    // it, the records already held stay.
    answer("queryBondIssuerInfos", "false");
    service().initBondIssuerInfos();
    EXPECT_EQ(service().getBondIssuerInfoById("A").size(), 4u);
    // Both successful loads log 3, the number of records just read, although six are held after
    // the second.
    EXPECT_EQ(messages(), (std::vector<std::string>{line("initBondIssuerInfos", "the bondIssuerInfos size = 3"),
                                                    line("initBondIssuerInfos", "the bondIssuerInfos size = 3"),
                                                    line("initBondIssuerInfos",
                                                         "error = lua runtime error, script error = issuers gone"),
                                                    line("initBondIssuerInfos", "unknown error")}));
}

TEST_F(RecordLoadersTest, IssuanceRecordsTakeTheTradingDayOfTheBankMarket) {
    answer("queryOffIPOIssuanceinfo",
           R"('{"data":[{"MarketType":0,"SecuCode":"732001","IssueDate":"20990105"},{"MarketType":1,"SecuCode":"301999"}]}')");
    service().initOffIPOIssuanceInfos();
    // No trading day has been set for BANK yet, so the service falls back on today's date.
    EXPECT_EQ(argsOf("queryOffIPOIssuanceinfo"), m_param + ",string:" + today());
    std::map<std::string, pqservice::COTCSecuritiesIssuanceInfoPtr> infos;
    instCenter()->getIssuanceInfos(infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos.begin()->second->m_strSecuCode, "732001");
    // The last entry is the second record, 301999. It has no IssueDate of its own and shows the
    // date of the record before it.
    EXPECT_EQ(infos.rbegin()->second->m_strIssueDate, "20990105");

    // Once BANK has a trading day, that day replaces today's date in the script's arguments.
    dataCenter()->setTradingDay("BANK", "20250102");
    EXPECT_EQ(service().tradingDay(), "20250102");
    answer("queryOffIPOIssuanceinfo", R"('{"data":[]}')");
    service().initOffIPOIssuanceInfos();
    EXPECT_EQ(argsOf("queryOffIPOIssuanceinfo"), m_param + ",string:20250102");
    // The map still holds the two entries of the first read, so it can only be empty afterwards if
    // the centre replaces its content.
    instCenter()->getIssuanceInfos(infos);
    // An empty "data" list is a successful load: it drops the records held before and logs a size
    // of 0.
    EXPECT_TRUE(infos.empty());
    EXPECT_EQ(messages(), (std::vector<std::string>{line("initOffIPOIssuanceInfos", "the issuance info size = 2"),
                                                    line("initOffIPOIssuanceInfos", "the issuance info size = 0")}));
}

TEST_F(RecordLoadersTest, TodayIsEightDigits) {
    // regex_match must cover the whole text, so a date with separators or a time after it would
    // fail.
    EXPECT_TRUE(std::regex_match(service().tradingDay(), std::regex("20[0-9]{6}")));
}

class InterbankTest : public RecordLoadersTest {
protected:
    void SetUp() override {
        RecordLoadersTest::SetUp();
        // A fixed day makes the second argument of the bond queries predictable.
        dataCenter()->setTradingDay("BANK", "20250102");
        // Three instruments with different roles: R001 is in no bond answer and has to survive a
        // load, 200001 is also in the JSON answer and shows which side wins, and the SH one must
        // not be touched.
        dataCenter()->addInstrument(instrument("BANK", "R001", "repo", 0));
        dataCenter()->addInstrument(instrument("BANK", "200001", "old bond", 5));
        dataCenter()->addInstrument(instrument("SH", "600000", "stock", 0));
        // Code 240001 comes twice, so three records make two entries and the later value, 3, is
        // the one kept.
        answer("queryIBankExtraInfos",
               R"('{"data":[{"BondCode":"240001","ExtraValue":4294967297},{"BondCode":"240002","ExtraValue":2},)"
               R"({"BondCode":"240001","ExtraValue":3}]}')");
        // The first bond has no extra value of its own, the second has one but no entry in the
        // extra information, and the third repeats a code that is already held.
        answer("queryBondInfoDetail",
               R"('{"data":[{"ExchangeID":"BANK","InstrumentID":"240001","InstrumentName":"new a"},)"
               R"({"InstrumentID":"240003","InstrumentName":"new c","IBankExtraValue":9},)"
               R"({"InstrumentID":"200001","InstrumentName":"renewed","IBankExtraValue":0}]}')");
    }
};

TEST_F(InterbankTest, BondsTakeTheirExtraValuesAndPrecedeTheBankInstrumentsHeld) {
    // One call runs both queries. The extra information has to come first, because its values are
    // put on the bonds as they are loaded.
    service().initBondInfoDetail();
    EXPECT_EQ(argsOf("queryIBankExtraInfos"), m_param);
    EXPECT_EQ(argsOf("queryBondInfoDetail"), m_param + ",string:20250102");
    EXPECT_EQ(LuaCategoryTestAccess::extraInfoCount(service()), 2u);
    EXPECT_EQ(LuaCategoryTestAccess::extraValue(service(), "240001"), 3) << "a later record of a code wins";
    // 240001 takes 3 from the extra information, and 240003 keeps its own 9 because no entry
    // matches it. 200001 is the loaded record, with the new name and 0, not the held one with 5.
    // R001 stays, which makes the logged size of 4.
    EXPECT_EQ(bankMarket(), (std::vector<std::string>{"BANK 200001 renewed 0", "BANK 240001 new a 3",
                                                       "BANK 240003 new c 9", "BANK R001 repo 0"}));
    EXPECT_EQ(bankMarket("SH").size(), 1u);
    EXPECT_EQ(messages(), (std::vector<std::string>{line("queryIBankExtraInfos", "the ibankExtraInfos size = 2"),
                                                    line("queryIBankBondInfoDetails",
                                                         "the ibank instruments size = 4")}));
}

TEST_F(InterbankTest, AFailedLoadKeepsWhatWasHeld) {
    // Loads the extra information once so that the failed load below has something to keep.
    LuaCategoryTestAccess::queryIBankExtraInfos(service());
    answer("queryIBankExtraInfos", "function() error('extras gone', 0) end");
    // This is a text but not valid JSON, and it ends in the "unknown error" line.
    answer("queryBondInfoDetail", "'{broken'");
    service().initBondInfoDetail();
    EXPECT_EQ(LuaCategoryTestAccess::extraValue(service(), "240002"), 2);
    // The bank market is exactly as SetUp left it, with the old name and the extra value 5.
    EXPECT_EQ(bankMarket(), (std::vector<std::string>{"BANK 200001 old bond 5", "BANK R001 repo 0"}));
    // The successful load at the start also wrote a line, so the check is limited to errors.
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("queryIBankExtraInfos", "error = lua runtime error, script error = extras gone"),
                  line("queryIBankBondInfoDetails", "execute function run unknown error when luabind")}));
    // A successful empty answer does replace.
    answer("queryIBankExtraInfos", R"('{"data":[]}')");
    LuaCategoryTestAccess::queryIBankExtraInfos(service());
    EXPECT_EQ(LuaCategoryTestAccess::extraInfoCount(service()), 0u);
    // Without a state neither the JSON nor the BSON loader changes the market, which keeps its two
    // instruments.
    NoLuaState none(service());
    service().initBondInfoDetail();
    service().initBondInfoDetailBson();
    EXPECT_EQ(bankMarket().size(), 2u);
}

TEST_F(InterbankTest, AnEmptyExtraInformationAnswerLeavesNoExtraValues) {
    service().initBondInfoDetail();
    ASSERT_EQ(LuaCategoryTestAccess::extraInfoCount(service()), 2u);
    clearLog();
    // An empty text is a successful answer without extra information: the
    // next bond load applies none of the values read before.
    answer("queryIBankExtraInfos", "''");
    // The second load starts from filled extra information, so a value left over from the first
    // would show up as 240001 with 3.
    service().initBondInfoDetail();
    EXPECT_EQ(LuaCategoryTestAccess::extraInfoCount(service()), 0u);
    // 240001 is back at 0 because the value 3 came from the extra information. 240003 still has 9,
    // which is part of its own record.
    EXPECT_EQ(bankMarket(), (std::vector<std::string>{"BANK 200001 renewed 0", "BANK 240001 new a 0",
                                                       "BANK 240003 new c 9", "BANK R001 repo 0"}));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{line("queryIBankBondInfoDetails", "the ibank instruments size = 4")}))
        << "an empty text writes no line";
    // A failed call after it keeps what the empty answer left, and a full
    // answer fills the map again.
    answer("queryIBankExtraInfos", "function() error('extras gone', 0) end");
    // A failure keeps the current content, which is now the empty map and not the values from
    // before it.
    LuaCategoryTestAccess::queryIBankExtraInfos(service());
    EXPECT_EQ(LuaCategoryTestAccess::extraInfoCount(service()), 0u);
    answer("queryIBankExtraInfos", R"('{"data":[{"BondCode":"240002","ExtraValue":6}]}')");
    LuaCategoryTestAccess::queryIBankExtraInfos(service());
    EXPECT_EQ(LuaCategoryTestAccess::extraValue(service(), "240002"), 6);
}

TEST_F(InterbankTest, BsonBondsReplaceTheBankBondsAndKeepTheOtherBankInstruments) {
    // bsons(...) returns the host's vector of binary objects, one per JSON text, where the JSON
    // loader gets a single text with a "data" list.
    answer("queryBondInfoDetailBson",
           R"(bsons('{"ExchangeID":"BANK","InstrumentID":"240001","InstrumentName":"a"}',)"
           R"('{"ExchangeID":"BANK","InstrumentID":"240002","InstrumentName":"b"}'))");
    service().initBondInfoDetailBson();
    EXPECT_EQ(argsOf("queryBondInfoDetailBson"), m_param + ",string:20250102");
    // The held bond 200001 is not in the answer and is gone, while R001 is not a bond of this load
    // and stays. Two loaded and one kept give the mergesize of 3 in the log line.
    EXPECT_EQ(bankMarket(), (std::vector<std::string>{"BANK 240001 a 0", "BANK 240002 b 0", "BANK R001 repo 0"}));
    ASSERT_EQ(messages().size(), 1u);
    // The two costs are measured times and differ from run to run, so the line is matched by a
    // pattern that also allows exponents such as 1e-05.
    EXPECT_TRUE(std::regex_match(
        messages()[0], std::regex("\\[pqservice::LuaCategory::initBondInfoDetailBson\\] initBondInfoDetail success, "
                                  "dbsize = 2, mergesize = 3, query cost = [0-9.e+-]+, parse cost = [0-9.e+-]+")))
        << messages()[0];

    clearLog();
    // Three ways to get nothing: an empty vector, a vector of the wrong type and a raised error.
    // Each leaves the three instruments in place, so an empty BSON answer does not clear the
    // market.
    answer("queryBondInfoDetailBson", "bsons()");
    service().initBondInfoDetailBson();
    answer("queryBondInfoDetailBson", "strings('{}')");
    service().initBondInfoDetailBson();
    answer("queryBondInfoDetailBson", "function() error('bonds gone', 0) end");
    service().initBondInfoDetailBson();
    EXPECT_EQ(bankMarket().size(), 3u);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{line("initBondInfoDetailBson", "vBson empty"),
                                        line("initBondInfoDetailBson", "unknown error"),
                                        line("initBondInfoDetailBson",
                                             "error = lua runtime error, script error = bonds gone")}));
    // The empty answer is a warning here, while the fund plan loader logs the same text as
    // information.
    EXPECT_EQ(lines()[0].level, utils::LOG_WARN);
}

TEST_F(RecordLoadersTest, BsonFundPlansGoToTheInstrumentCentre) {
    answer("queryOTCFundPlanInfoBson",
           R"(bsons('{"ExchangeID":"OTC","InstrumentID":"OTC00001","PlanKind":2}', '{"InstrumentID":"OTC00002"}'))");
    service().initOTCFundPlanInfoBson();
    EXPECT_EQ(argsOf("queryOTCFundPlanInfoBson"), m_param);
    // OTC00002 has kind 0 here but 2 in the JSON loader, because nothing is carried over from the
    // object before it.
    EXPECT_EQ(fundPlans(), (std::vector<std::string>{"OTC00001 2", "OTC00002 0"})) << "each object is read whole";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(std::regex_match(messages()[0],
                                 std::regex("\\[pqservice::LuaCategory::initOTCFundPlanInfoBson\\] init otc "
                                            "fundplaninfo success, size = 2, query cost = [0-9.e+-]+, parse cost = "
                                            "[0-9.e+-]+")))
        << messages()[0];
    clearLog();
    // An empty vector keeps the plans already held, unlike a JSON text without "data", which
    // clears them.
    answer("queryOTCFundPlanInfoBson", "bsons()");
    service().initOTCFundPlanInfoBson();
    answer("queryOTCFundPlanInfoBson", "function() error('plans gone', 0) end");
    service().initOTCFundPlanInfoBson();
    EXPECT_EQ(fundPlans().size(), 2u);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  line("initOTCFundPlanInfoBson", "vBson empty"),
                  line("initOTCFundPlanInfoBson",
                       "execute function run lua runtime error, run script error plans gone when luabind")}));
    EXPECT_EQ(lines()[0].level, utils::LOG_INFO);
}

TEST(FlatPairs, AlternateKeysAndValuesAndKeepTheFirstValueOfAKey) {
    using namespace pqservice::luacategory;
    std::map<std::string, double> numbers;
    // The array is read in pairs, key and then value. The last "c" has no value after it and is
    // dropped.
    readFlatNumberField(bson::fromjson(R"({"v":["a",1,"b",2.5,"c"]})"), "v", numbers);
    EXPECT_EQ(numbers, (std::map<std::string, double>{{"a", 1}, {"b", 2.5}}));
    // The map is not cleared between calls: "a" keeps its 1 and the 9 is ignored. The 64-bit
    // value, 2 to the power of 33, fits a double exactly. A text value is not parsed, so "s"
    // becomes 0 and not 7.
    readFlatNumberField(bson::fromjson(R"({"v":["a",9,"big",{"$numberLong":"8589934592"},"s","7"]})"), "v", numbers);
    EXPECT_EQ(numbers, (std::map<std::string, double>{{"a", 1}, {"b", 2.5}, {"big", 8589934592.0}, {"s", 0}}));
    // An object in place of the array, or no field at all, adds nothing and changes nothing, so
    // the size stays 4.
    readFlatNumberField(bson::fromjson(R"({"v":{"a":2}})"), "v", numbers);
    readFlatNumberField(bson::fromjson(R"({})"), "v", numbers);
    EXPECT_EQ(numbers.size(), 4u);

    std::map<std::string, std::string> texts;
    // The text reader mirrors the number reader: the number 5 becomes an empty text, and the
    // second "a" does not replace the first.
    readFlatTextField(bson::fromjson(R"({"v":["a","x","b",5,"a","y"]})"), "v", texts);
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"a", "x"}, {"b", ""}}));
}

}  // namespace
}  // namespace pqtest
