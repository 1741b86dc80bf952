// A/H share pairs and volumes, stock details with industry names, strategy
// ids, and initQuery that loads the first three.
#include <boost/make_shared.hpp>

#include "Fixture.h"

namespace pqtest {
namespace {

using pqservice::CStockDetail;
using pqservice::CStockDetailPtr;
using pqservice::LuaCategoryTestAccess;

class StockDataTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
        answer("queryHGTVersusStock",
               R"('{"AtoH":["SH601000","HK|00001","SZ000002","HK|00003","SH601009","SZ|000009","SH601005",)"
               R"("HKonly","SH601000","HK|99999","SH601003"],"HtoA":["HK00001","SH|601000"]}')");
        answer("queryAHShareInfo",
               R"('{"AHStockFloatVol":["SH601000",7200000000,"HK00001",1.5,"SZ000002",3,"HK00003","x"],)"
               R"("AHStockTotalVol":["SH601000",9000000000]}')");
    }

    struct Partner {
        bool found;
        std::string market, code;
    };
    Partner partner(const std::string& key) {
        Partner p{false, "-", "-"};
        p.found = service().getAHVersusStock(key, p.market, p.code);
        return p;
    }
};

TEST_F(StockDataTest, PairsAreLookedUpByTheKeysMarketAndHongKongIsReportedAsConnect) {
    ASSERT_TRUE(service().updateAHVersusStock());
    EXPECT_EQ(argsOf("queryHGTVersusStock"), "string:" + m_conf.toParam());
    struct Case {
        const char* key;
        bool found;
        const char* market;
        const char* code;
    } cases[] = {
        {"SH601000", true, "HGT", "00001"},  // the first value of a key stays
        {"SZ000002", true, "SGT", "00003"},
        {"SH601009", true, "SZ", "000009"},  // a partner outside Hong Kong keeps its market
        {"SH601005", false, "-", "-"},       // no splitter
        {"SH601003", false, "-", "-"},       // a trailing key without value
        {"HK00001", true, "SH", "601000"},
        {"SH00001", false, "-", "-"},        // an A-share key is not looked up among the H-shares
        {"HGT00001", false, "-", "-"},       // not translated to HK
        {"S", false, "-", "-"},
        {"", false, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Partner p = partner(c.key);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.market, c.market);
        EXPECT_EQ(p.code, c.code);
    }
}

TEST_F(StockDataTest, PairsAreReplacedByEachLoadButNotByAFailedOne) {
    ASSERT_TRUE(service().updateAHVersusStock());
    answer("queryHGTVersusStock", R"('{"AtoH":["SH601100","HK|00100"]}')");
    ASSERT_TRUE(service().updateAHVersusStock());
    EXPECT_FALSE(partner("SH601000").found);
    EXPECT_FALSE(partner("HK00001").found) << "a missing array leaves its map empty";
    EXPECT_EQ(partner("SH601100").code, "00100");

    for (const char* bad : {"function() error('ah down', 0) end", "{}", "'not json'", "'null'"}) {
        SCOPED_TRACE(bad);
        answer("queryHGTVersusStock", bad);
        EXPECT_FALSE(service().updateAHVersusStock());
        EXPECT_EQ(partner("SH601100").code, "00100");
    }
    {
        NoLuaState none(service());
        EXPECT_TRUE(service().updateAHVersusStock());
    }
    EXPECT_EQ(partner("SH601100").code, "00100") << "no state reads nothing, so nothing is replaced";
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("updateAHVersusStock", "[lua] run lua func [queryHGTVersusStock] error, ah down"),
                  line("updateAHVersusStock", "[lua] run lua func [queryHGTVersusStock] unknown error"),
                  line("updateAHVersusStock", "[lua] run lua func [queryHGTVersusStock] unknown error"),
                  line("updateAHVersusStock", "[lua] run lua func [queryHGTVersusStock] unknown error")}));

    answer("queryHGTVersusStock", "''");  // an empty answer is an empty table
    EXPECT_TRUE(service().updateAHVersusStock());
    EXPECT_FALSE(partner("SH601100").found);
}

TEST_F(StockDataTest, VolumesKeepTheirFirstLoadAndReadConnectAsHongKong) {
    ASSERT_TRUE(service().updateAHStockInfo());
    answer("queryAHShareInfo", R"('{"AHStockFloatVol":["SH601000",1,"SH601001",5],"AHStockTotalVol":["SH601000",2,"SH601001",6]}')");
    ASSERT_TRUE(service().updateAHStockInfo());
    struct Case {
        const char* market;
        const char* code;
        int type;
        bool found;
        double value;
    } cases[] = {
        {"SH", "601000", 2007, true, 7200000000.0}, {"SH", "601001", 2007, true, 5},
        {"SH", "601000", 2009, true, 9000000000.0}, {"HGT", "00001", 2007, true, 1.5},
        {"SGT", "00001", 2007, true, 1.5},          {"HK", "00003", 2007, true, 0},
        {"SZ", "000002", 2007, true, 3},            {"SH", "601001", 2009, true, 6},
        {"SH", "601000", 2008, false, 0},
        {"SZ", "000002", 2009, false, 0},           {"HGT", "00001", 2009, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.market) + c.code + " " + std::to_string(c.type));
        double value = -7;
        EXPECT_EQ(service().getAtoHStockVolume(c.market, c.code, c.type, value), c.found);
        EXPECT_EQ(value, c.value);
    }
    answer("queryAHShareInfo", "function() error('vol down', 0) end");
    EXPECT_FALSE(service().updateAHStockInfo());
    EXPECT_EQ(LuaCategoryTestAccess::volumeCount(service()), 5u);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("updateAHStockInfo", "[lua] run lua func [queryAHShareInfo] error, vol down")}));
}

TEST_F(StockDataTest, StockDetailsWithAnIndustryAreAddedAndKeepEarlierLoads) {
    answer("queryStockDetails",
           R"(strings('{"Market":"SH","Code":"600000","Name":"A","IndustryID":"I65","IndustryName":"Soft"}',)"
           R"('{"Market":"SZ","Code":"300003","IndustryID":""}', 'not json',)"
           R"('{"Market":"SZ","Code":"000001","IndustryID":"C39","IndustryName":"Chips"}'))");
    service().setStockDetails();
    EXPECT_EQ(argsOf("queryStockDetails"), "string:" + m_conf.toParam());
    EXPECT_EQ(service().getStockDetail("SH", "600000")->m_strName, "A");
    EXPECT_EQ(service().getIndustryNameById("C39"), "Chips");
    EXPECT_EQ(service().getIndustryNameById(""), "");
    EXPECT_EQ(service().getIndustryNameById("X"), "");
    CStockDetailPtr none1 = service().getStockDetail("SZ", "300003");
    CStockDetailPtr none2 = service().getStockDetail("SZ", "300003");
    ASSERT_TRUE(none1 && none2);
    EXPECT_NE(none1.get(), none2.get()) << "a new default record at every call";
    EXPECT_TRUE(none1->m_strCode.empty());

    answer("queryStockDetails",
           R"(strings('{"Market":"SH","Code":"600000","Name":"B","IndustryID":"I65","IndustryName":"Software"}'))");
    CStockDetailPtr before = service().getStockDetail("SH", "600000");
    service().setStockDetails();
    EXPECT_EQ(before->m_strName, "A") << "a record handed out is never changed";
    EXPECT_EQ(service().getStockDetail("SH", "600000")->m_strName, "B");
    EXPECT_EQ(service().getIndustryNameById("I65"), "Software");
    EXPECT_EQ(service().getIndustryNameById("C39"), "Chips");

    answer("queryStockDetails", "'text'");
    service().setStockDetails();
    EXPECT_EQ(service().getStockDetail("SH", "600000")->m_strName, "B");
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("setStockDetails", "[lua] run lua func [queryStockDetails] unknown error")}));
}

TEST_F(StockDataTest, HostIndustriesReplaceEverythingAndDetailsAreKeyedByTheirOwnFields) {
    answer("queryStockDetails", R"(strings('{"Market":"SH","Code":"600000","IndustryID":"I65","IndustryName":"S"}'))");
    service().setStockDetails();
    CStockDetailPtr a = boost::make_shared<CStockDetail>();
    a->m_strMarket = "SZ";
    a->m_strCode = "000001";
    a->m_strName = "first";
    CStockDetailPtr b = boost::make_shared<CStockDetail>(*a);
    b->m_strName = "second";
    std::map<std::string, CStockDetailPtr> details{{"k1", a}, {"k2", b}, {"k3", CStockDetailPtr()}};
    service().updateIndustyInfos({{"J66", "Banks"}}, details);
    EXPECT_EQ(service().getStockDetail("SZ", "000001")->m_strName, "second");
    EXPECT_TRUE(service().getStockDetail("SH", "600000")->m_strCode.empty());
    EXPECT_EQ(service().getIndustryNameById("I65"), "");
    EXPECT_EQ(service().getIndustryNameById("J66"), "Banks");
}

TEST_F(StockDataTest, StrategyIdsAreMemoisedOnceFound) {
    answer("getStrategyId", "function(n) if n == 2 then return '' end return 'S' .. n end");
    std::string text;
    EXPECT_TRUE(service().getStrategyId(7, text));
    EXPECT_EQ(text, "S7");
    EXPECT_EQ(argsOf("getStrategyId"), "number:7");
    answer("getStrategyId", "'null'");
    EXPECT_TRUE(service().getStrategyId(7, text));
    EXPECT_EQ(text, "S7");
    EXPECT_EQ(calls("getStrategyId"), 1);
    EXPECT_TRUE(service().getStrategyId(8, text));
    EXPECT_EQ(text, "null") << "\"null\" is a strategy id like any other";
    answer("getStrategyId", "''");
    EXPECT_FALSE(service().getStrategyId(2, text));
    EXPECT_FALSE(service().getStrategyId(2, text));
    EXPECT_EQ(calls("getStrategyId"), 4) << "an empty id is not stored";
    answer("getStrategyId", "function() error('no strategy', 0) end");
    EXPECT_FALSE(service().getStrategyId(3, text));
    {
        NoLuaState none(service());
        EXPECT_FALSE(service().getStrategyId(4, text));
        EXPECT_TRUE(service().getStrategyId(7, text));
    }
    EXPECT_EQ(service().getStrategyNameById("S7"), "");
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("getStrategyId", "[lua] run lua func [getStrategyId] error, no strategy")}));
}

TEST_F(StockDataTest, InitQueryLoadsPairsVolumesAndDetails) {
    answer("queryStockDetails", R"(strings('{"Market":"SH","Code":"600000","IndustryID":"I65","IndustryName":"S"}'))");
    service().initQuery();
    EXPECT_EQ(partner("SH601000").market, "HGT");
    double value = 0;
    EXPECT_TRUE(service().getAtoHStockVolume("SH", "601000", 2009, value));
    EXPECT_EQ(service().getIndustryNameById("I65"), "S");
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace pqtest
