// The shipped reference functions of the service script, run by the service
// on a copy of the shipped service folder with a sample database of its own.
#include <boost/make_shared.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "host/records/Records.h"
#include "host/utils/Singleton.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/SampleDatabase.h"

namespace pqtest {
namespace {

namespace fs = std::filesystem;
using pqservice::TraderCenter;

std::string shippedFile(const std::string& relative) {
    // This file is tests/luareference/ShippedScriptsTest.cpp of the source tree.
    fs::path path = fs::path(__FILE__).parent_path().parent_path().parent_path() / "service" / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string gbk(std::string utf8) {
    utils::safeUtf82Gbk(utf8);
    return utf8;
}

const char* const kFiles[] = {"luaScripts/lib/pqdb.lua",  "luaScripts/risk/luaCategoryID.lua",
                              "luaScripts/category/reference.lua", "sql/schema.sql", "sql/sample_data.sql",
                              "sql/reference.sql", "sql/reference_data.sql", "sql/bondinfo.sql"};

class ShippedScriptsTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        for (const char* file : kFiles) m_folder->writeFile(file, shippedFile(file));
        m_conf = utils::CMySQLConf("SQLite3", "", 0, "", "", m_folder->root() + "/service.db");
        createSampleDatabase(m_conf);
        TraderCenter::instance()->getDataCenter()->setTradingDay("BANK", "20250102");
        service().init(m_conf);
        ASSERT_NE(service().luaState(), nullptr);
    }
    void TearDown() override {
        EXPECT_TRUE(messagesAtLeast(utils::LOG_WARN).empty()) << messagesAtLeast(utils::LOG_WARN)[0];
        ReferenceTest::TearDown();
    }
    // One text of a query in the service's state ("" when none).
    std::string queryText(const std::string& sql) {
        return globalText("(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') local rows = "
                          "pqdb.query(pqdb.open([==[" + m_conf.toParam() + "]==]), [[" + sql +
                          "]]) return rows[1] and tostring(rows[1].v) end)()");
    }
};

TEST_F(ShippedScriptsTest, NumberGettersAnswerFromTheSampleData) {
    struct Case {
        bool (pqservice::LuaCategory::*getter)(const std::string&, const std::string&, double&);
        const char* market;
        const char* code;
        bool found;
        double value;
    } cases[] = {
        {&pqservice::LuaCategory::getRemainYear, "SH", "019601", true, 6.85},
        {&pqservice::LuaCategory::getModifiedduration, "SH", "019601", true, 6.12},
        {&pqservice::LuaCategory::getPurchaseStartDate, "SH", "019601", true, 20220421},
        {&pqservice::LuaCategory::getExercisePeriod, "SH", "019601", false, 0},
        {&pqservice::LuaCategory::getExercisePeriod, "SH", "019603", true, 1.5},
        {&pqservice::LuaCategory::getDuration, "BANK", "240003", false, 0},
        {&pqservice::LuaCategory::getIssueVolume, "SZ", "101901", true, 100000000},
        {&pqservice::LuaCategory::getDirtyPrice, "SH", "019601", true, 101.2345},
        {&pqservice::LuaCategory::getPreDebtNetValuation, "BANK", "240001", false, 0},
        {&pqservice::LuaCategory::getRecentDisclosureNetValue, "SH", "510028", true, 2.1003},
        {&pqservice::LuaCategory::getFundCapitalScale, "OTC", "OTC00001", true, 5200000000.0},
        {&pqservice::LuaCategory::getBondIssueBalance, "SH", "600000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.market) + c.code);
        double value = -7;
        EXPECT_EQ((service().*c.getter)(c.market, c.code, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : -7);
    }
    double value = 0;
    EXPECT_TRUE(service().getAfloatAndRatePDayRY("SH", "600000", value));
    EXPECT_DOUBLE_EQ(value, 25000000);
    EXPECT_FALSE(service().getAfloatAndRatePDayRY("SH", "600004", value));
    EXPECT_TRUE(service().getVOL_AVG("SH", "600000", value, "20D"));
    EXPECT_EQ(value, 22750000);
    EXPECT_TRUE(service().getValuationPrice("SH", "019601", value, "dirty"));
    EXPECT_EQ(value, 101.2345);
    EXPECT_TRUE(service().getSpecialModifiedDuration("BANK", "240001", 1, value));
    EXPECT_EQ(value, 2.6907);
    EXPECT_FALSE(service().getSpecialModifiedDuration("BANK", "240001", 9, value));
    EXPECT_TRUE(service().getIbankPrePrice("240002", value));
    EXPECT_EQ(value, 99.87);
    value = -7;
    EXPECT_FALSE(service().getIbankPrePrice("240003", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(service().getIbankPrePrice("999999", value));
    EXPECT_EQ(service().getBondReduceScalesData(),
              (std::vector<std::string>{"IBI0002|AA|AA-|20250310", "IBI0003|AA-|A+|20250412"}));
}

TEST_F(ShippedScriptsTest, TextGettersAnswerFromTheSampleData) {
    std::string text;
    EXPECT_TRUE(service().getStartTradeDate("SH", "019601", text));
    EXPECT_EQ(text, "20220425");
    EXPECT_TRUE(service().getCorporateRating("BANK", "240001", text));
    EXPECT_EQ(text, "AA+");
    EXPECT_TRUE(service().getFacilityRating("BANK", "240002", text));
    EXPECT_EQ(text, "AA-");
    EXPECT_FALSE(service().getFacilityRating("BANK", "240003", text));
    EXPECT_TRUE(service().getPreCorporateRating("BANK", "240001", text));
    EXPECT_EQ(text, "AAA");
    EXPECT_TRUE(service().getIssuerIdFromWind("BANK", "240001", text));
    EXPECT_EQ(text, "IBI0001");
    EXPECT_TRUE(service().getManagerID("SH", "510028", text, 3059));
    EXPECT_EQ(text, "MGR_GTF001");
    EXPECT_FALSE(service().getManagerID("SH", "510028", text, 3058));
    std::string id, name;
    EXPECT_TRUE(service().getIssueData("BANK", "240001", id, name));
    EXPECT_EQ(id, "ISS0101");
    EXPECT_EQ(name, gbk("24北辰MTN1"));
    EXPECT_FALSE(service().getIssueData("BANK", "240003", id, name));
    EXPECT_TRUE(service().getStrategyId(3, text));
    EXPECT_EQ(text, gbk("量化对冲3号"));
    EXPECT_FALSE(service().getStrategyId(99, text));
}

// The batches of the rating and manager getters answer each code as the
// single call does: over several chunks of codes, with a code asked twice,
// codes without a row, an empty and a NULL text.
TEST_F(ShippedScriptsTest, TextBatchesAnswerAsTheSingleCalls) {
    // The codes C000..C449 have rows but every seventh (a manager of type
    // 3056 for the even ones, 3059 for the odd ones).
    runLua("(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" +
           m_conf.toParam() + "]==]) pqdb.transaction(db, function() "
           "pqdb.exec(db, \"INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit) "
           "VALUES ('SH', 'E1', '', NULL)\") "
           "for i = 0, 449 do if i % 7 ~= 0 then local code = string.format('C%03d', i) "
           "pqdb.exec(db, 'INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit) VALUES (?, ?, ?, ?)', "
           "'SH', code, 'A' .. i, i % 2 == 0 and 'B' .. i or nil) "
           "pqdb.exec(db, 'INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES (?, ?, ?, ?)', "
           "'SH', code, 3056 + (i % 2) * 3, 'M' .. i) end end end) end)()");
    std::vector<std::string> codes = {"019601", "E1", "510028", "510041", "C003", "240001", "240002", "240003"};
    for (int i = 0; i < 450; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "C%03d", i);
        codes.push_back(code);
    }
    std::vector<const std::string*> asked;
    for (const std::string& code : codes) asked.push_back(&code);
    using Getter = pqservice::HeldReferenceTexts::Getter;
    const struct {
        Getter getter;
        int type;
    } getters[] = {{Getter::CorporateRating, 0}, {Getter::FacilityRating, 0}, {Getter::ManagerId, 3056},
                   {Getter::ManagerId, 3059}};
    for (const auto& g : getters) {
        for (const std::string market : {"SH", "BANK"}) {
            SCOPED_TRACE(market + " " + std::to_string(static_cast<int>(g.getter)) + " " + std::to_string(g.type));
            pqservice::HeldReferenceTexts held(g.getter, g.type);
            ASSERT_TRUE(service().askHeldTexts(held, market, asked));
            int found = 0;
            for (const std::string& code : codes) {
                ASSERT_NE(held.find(market, code), nullptr) << code;
                std::string single, batched;
                bool inSingle = false, inBatch = false;
                switch (g.getter) {
                    case Getter::CorporateRating:
                        inSingle = service().getCorporateRating(market, code, single);
                        inBatch = service().getCorporateRating(market, code, batched, &held);
                        break;
                    case Getter::FacilityRating:
                        inSingle = service().getFacilityRating(market, code, single);
                        inBatch = service().getFacilityRating(market, code, batched, &held);
                        break;
                    case Getter::ManagerId:
                        inSingle = service().getManagerID(market, code, single, g.type);
                        inBatch = service().getManagerID(market, code, batched, g.type, &held);
                        break;
                }
                EXPECT_EQ(inBatch, inSingle) << code;
                EXPECT_EQ(batched, single) << code;
                found += inSingle ? 1 : 0;
            }
            if (market == std::string("SH")) {
                EXPECT_GT(found, 150);
            }
        }
    }
}

TEST_F(ShippedScriptsTest, LoadersHandTheSampleTablesOn) {
    service().initQuery();
    std::string market, code;
    // The shipped script keys both sides as market|code.
    EXPECT_TRUE(service().getAHVersusStock("SH|601000", market, code));
    EXPECT_EQ(market + code, "HGT00001");
    EXPECT_EQ(service().getIndustryNameById("J68"), "保险业");  // stock details keep the script's bytes

    service().initOTCFundPlanInfo();
    std::vector<pqservice::COTCFundPlanInfoPtr> plans;
    TraderCenter::instance()->getInstCenter()->getOtcInstruments(2, plans);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0]->m_nPlanSubKind, 21);
    EXPECT_EQ(plans[0]->m_strSubKindCode, "3");
    plans.clear();
    service().initOTCFundPlanInfoBson();
    TraderCenter::instance()->getInstCenter()->getOtcInstruments(-1, plans);
    EXPECT_EQ(plans.size(), 4u);

    service().initBondIssuerInfos();
    std::vector<pqservice::CBondIssuerInfoPtr> issuers = service().getBondIssuerInfoById("IBI0001");
    ASSERT_EQ(issuers.size(), 3u);
    EXPECT_EQ(issuers[0]->m_strReportDate, "20241231");
    EXPECT_EQ(issuers[2]->m_dNetProfit, -120000000);
    EXPECT_EQ(issuers[1]->m_dDebtRatio, 0.65);

    service().initOffIPOIssuanceInfos();
    std::map<std::string, pqservice::COTCSecuritiesIssuanceInfoPtr> issuance;
    TraderCenter::instance()->getInstCenter()->getIssuanceInfos(issuance);
    EXPECT_EQ(issuance.size(), 2u) << "only issues from the trading day on";

    for (int bson = 0; bson < 2; ++bson) {
        SCOPED_TRACE(bson ? "BSON" : "text");
        bson ? service().initBondInfoDetailBson() : service().initBondInfoDetail();
        pqservice::InstrumentMap bank;
        TraderCenter::instance()->getDataCenter()->getExchangeInstruments("BANK", bank);
        ASSERT_EQ(bank.size(), 3u) << "the bond that matured before the trading day is not listed";
        const pqservice::CInstrumentDetailPtr& first = bank.begin()->second;
        EXPECT_EQ(first->InstrumentID, "240001");
        EXPECT_EQ(first->InstrumentName, "24北辰MTN1");
        EXPECT_EQ(first->ExpireDate, "20270820");
        EXPECT_EQ(first->PreClose, 100.21);
        EXPECT_EQ(first->IBankExtraValue, bson ? 0 : 4294967297LL);
    }
}

TEST_F(ShippedScriptsTest, ValuationsAreWrittenAndReplacedByDate) {
    boost::shared_ptr<pqservice::CBondValuationInfoDetail> v = boost::make_shared<pqservice::CBondValuationInfoDetail>();
    v->m_strMarket = "SH";
    v->m_strCode = "019601";
    v->m_strDate = "20250102";
    v->m_dValuation = 101.25;
    v->m_dDuration = 6.1;
    EXPECT_TRUE(service().updateBondValuationData({v, pqservice::IDataPtr()}));
    v = boost::make_shared<pqservice::CBondValuationInfoDetail>(*v);
    v->m_dValuation = 101.5;
    EXPECT_TRUE(service().updateBondValuationData({v}));
    // Stored where the catalogue reads its valuations: the host's valuation
    // is the day's first source.
    EXPECT_EQ(queryText("SELECT COUNT(*) AS v FROM pq_bond_valuation"), "1");
    EXPECT_EQ(queryText("SELECT valuation_first AS v FROM pq_bond_valuation WHERE code = '019601'"), "101.5");
    EXPECT_EQ(queryText("SELECT COUNT(*) AS v FROM pq_bond_valuation WHERE valuation_second IS NULL"), "1");
    EXPECT_EQ(queryText("SELECT duration AS v FROM pq_bond_valuation WHERE code = '019601'"), "6.1");
    // A host text (GBK) with a backslash second byte, a quote, a backslash and
    // a control character is stored as the UTF-8 text.
    v = boost::make_shared<pqservice::CBondValuationInfoDetail>(*v);
    v->m_strCode = gbk("誠\"\\\x01");
    EXPECT_TRUE(service().updateBondValuationData({v}));
    EXPECT_EQ(queryText("SELECT code AS v FROM pq_bond_valuation WHERE code <> '019601'"), "誠\"\\\x01");
    clearLog();
    std::vector<pqservice::IDataPtr> bad{boost::make_shared<pqservice::CCategoryInfo>()};
    EXPECT_FALSE(service().updateBondValuationData(bad));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{line("updateBondValuationData",
                                             "execute function run lua runtime error, run script error bond valuation "
                                             "1 has no market, code or date when luabind")}));
    clearLog();
}

}  // namespace
}  // namespace pqtest
