/*
 * Checks the state held behind TraderCenter: the data centre's instrument map and tables, the
 * instrument centre's lists, and the primitive's snapshots and clock. The fixture resets the host
 * around each test, so that no test sees another's records, and fetches the data centre anew on
 * each use. The tests write through a setter, read back through a getter, and often write again to
 * see what became of the earlier result. Two rules run through them: what was handed out does not
 * change under its holder, and a second write either replaces whole or adds, depending on the
 * call. One test runs readers and writers at once on the same instrument map.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <thread>

#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;

// Fills only the fields that the lookups use. The instrument maps key such a record by market and
// code joined by a bar, as in SH|600000.
CInstrumentDetailPtr inst(const std::string& market, const std::string& code, const std::string& name = "") {
    CInstrumentDetailPtr p(new CInstrumentDetail);
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = name;
    return p;
}

class TraderCenterTest : public ::testing::Test {
protected:
    void SetUp() override { pqtest::resetHost(); }
    void TearDown() override { pqtest::resetHost(); }
    // Asks the singleton on each call, so after a reset the caller reaches the new centre. A
    // pointer kept in the fixture would go on leading to the old one.
    boost::shared_ptr<CDataCenter> dc() { return TraderCenter::instance()->getDataCenter(); }
};

TEST_F(TraderCenterTest, GettersHandOutCopies) {
    dc()->addInstrument(inst("SH", "600000", "a"));
    InstrumentMap all;
    dc()->getAllInstruments(all);
    ASSERT_EQ(1u, all.size());
    // Comes after the map was handed out: all still holds one record and is then cleared, while
    // the second read must find two.
    dc()->addInstrument(inst("SH", "600001"));
    all.clear();  // the caller's map is its own
    InstrumentMap again;
    dc()->getAllInstruments(again);
    EXPECT_EQ(2u, again.size());

    // A replaced record leaves the one handed out as it was.
    CInstrumentDetailPtr held = dc()->getInstrument("SH", "600000");
    // Same market and code, so the entry under SH|600000 is replaced. The map then points at a new
    // record, and held keeps the former one alive with its name a.
    dc()->addInstrument(inst("SH", "600000", "b"));
    EXPECT_EQ("a", held->InstrumentName);
    EXPECT_EQ("b", dc()->getInstrument("SH", "600000")->InstrumentName);
}

TEST_F(TraderCenterTest, ExchangeQueriesAndMarketReplacement) {
    // The first argument names the markets to replace, the second brings the records. Of the five
    // entries the null one is passed over and four are stored, SHO included although it is not
    // among the named markets.
    dc()->updateInstruments({"SH", "SZ"}, {inst("SH", "600000"), inst("SH", "600001"), inst("SZ", "000001"),
                                           CInstrumentDetailPtr(), inst("SHO", "10000001")});
    InstrumentMap sh;
    sh["stale"] = CInstrumentDetailPtr();
    // The market must match whole: SHO also begins with SH, so a comparison of the first letters
    // alone would return three records.
    dc()->getExchangeInstruments("SH", sh);
    EXPECT_EQ(2u, sh.size());  // not "SHO", and the map was cleared first
    EXPECT_EQ(1u, sh.count("SH|600000"));
    EXPECT_TRUE(dc()->hasInstrument("SHO", "10000001"));
    EXPECT_FALSE(dc()->hasInstrument("SH", "X"));
    EXPECT_FALSE(dc()->getInstrument("SH", "X"));

    // Four records are stored before this call; the two of SH go and one comes in, which leaves 4
    // - 2 + 1 = 3.
    dc()->updateInstruments({"SH"}, {inst("SH", "600002")});
    InstrumentMap all;
    dc()->getAllInstruments(all);
    EXPECT_EQ(3u, all.size());  // SH replaced whole; SZ and SHO kept
    EXPECT_EQ(1u, all.count("SH|600002"));
    EXPECT_EQ(0u, all.count("SH|600000"));

    // The instrument centre sees the same records as the data centre, so the replacement shows
    // here without a second update.
    std::vector<CInstrumentDetailPtr> list = TraderCenter::instance()->getInstCenter()->getMarketInstruments("SH");
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("600002", list[0]->InstrumentID);
}

TEST_F(TraderCenterTest, DataCentreTables) {
    CMarketInfoPtr m(new CMarketInfo);
    m->m_strMarket = "SH";
    m->m_strName = "上海交易所";
    m->m_strTradingDay = "20240102";
    dc()->setMarketInfo(m);
    EXPECT_EQ("上海交易所", dc()->getMarketInfo("SH")->m_strName);
    EXPECT_FALSE(dc()->getMarketInfo("SZ"));
    EXPECT_EQ("20240102", dc()->getTradingDay("SH"));
    // The trading day came in with the market record; this later write wins over it.
    dc()->setTradingDay("SH", "20240103");
    EXPECT_EQ("20240103", dc()->getTradingDay("SH"));
    EXPECT_EQ("", dc()->getTradingDay("SZ"));

    // The largest double means that no value was set. It is told apart by attribute number too:
    // setting 3 below leaves 4 unset.
    EXPECT_EQ(std::numeric_limits<double>::max(), dc()->getAttribute("SH", "600000", 3));
    dc()->setAttribute("SH", "600000", 3, 1.5);
    EXPECT_EQ(1.5, dc()->getAttribute("SH", "600000", 3));
    EXPECT_EQ(std::numeric_limits<double>::max(), dc()->getAttribute("SH", "600000", 4));

    // Filled beforehand, to show that a miss empties the output and does not leave the caller's
    // old text in it.
    std::string f = "x", i = "y";
    EXPECT_FALSE(dc()->getBondRating("019547", f, i));
    EXPECT_EQ("", f);
    // The first two ratings come back through the two outputs in this order; the third is read by
    // getGuarantorRating.
    dc()->setBondRating("019547", "AAA", "AA+", "AA");
    EXPECT_TRUE(dc()->getBondRating("019547", f, i));
    EXPECT_EQ("AAA", f);
    EXPECT_EQ("AA+", i);
    EXPECT_EQ("AA", dc()->getGuarantorRating("019547"));

    dc()->setRatingCategoryMaps({{160001, "AAA"}}, {{163001, "AA"}}, {{166001, "A"}});
    EXPECT_EQ("AAA", dc()->getFacilityRatingOfCategory(160001));
    EXPECT_EQ("AA", dc()->getIssuerRatingOfCategory(163001));
    EXPECT_EQ("A", dc()->getGuarantorRatingOfCategory(166001));
    EXPECT_EQ("", dc()->getFacilityRatingOfCategory(160002));
    // Each kind's setter replaces its own map only.
    dc()->setFacilityRatingCategoryMap({{160002, "BB"}});
    // The new map is not merged into the old one: 160001 is gone as soon as a map with only 160002
    // is set.
    EXPECT_EQ("", dc()->getFacilityRatingOfCategory(160001));
    EXPECT_EQ("BB", dc()->getFacilityRatingOfCategory(160002));
    dc()->setIssuerRatingCategoryMap({});
    EXPECT_EQ("", dc()->getIssuerRatingOfCategory(163001));
    dc()->setGuarantorRatingCategoryMap({{166002, "C"}});
    EXPECT_EQ("", dc()->getGuarantorRatingOfCategory(166001));
    EXPECT_EQ("C", dc()->getGuarantorRatingOfCategory(166002));
    // Read once more after the issuer and guarantor maps changed, to show that neither setter
    // touched this one.
    EXPECT_EQ("BB", dc()->getFacilityRatingOfCategory(160002));

    CDayDealInfoPtr day(new CDayDealInfo);
    day->m_nTradeDate = 20240102;
    day->m_dDealAmount = 9.5;
    dc()->setDayDeals("SH", "600000", {{20240102, day}});
    EXPECT_EQ(9.5, dc()->getDayDeals("SH", "600000")[20240102]->m_dDealAmount);
    EXPECT_TRUE(dc()->getDayDeals("SH", "600001").empty());

    dc()->setRunMode(2);
    EXPECT_EQ(2, dc()->getRunMode());
    // Empties the same centre in place and puts the run mode back to 0, whereas
    // TraderCenter::reset() leads to a new centre.
    dc()->clear();
    EXPECT_EQ(0, dc()->getRunMode());
    EXPECT_FALSE(dc()->getMarketInfo("SH"));
}

TEST_F(TraderCenterTest, InstrumentCentreLists) {
    auto ic = TraderCenter::instance()->getInstCenter();
    COTCFundPlanInfoPtr a(new COTCFundPlanInfo), b(new COTCFundPlanInfo);
    a->m_nPlanKind = 1;
    b->m_nPlanKind = 2;
    ic->setOtcInstruments({a, b});
    // Starts with one null element. Kind -1 selects both plans, so the size becomes 1 + 2 = 3.
    // getIssuanceInfos below differs: it drops what the caller's map held.
    std::vector<COTCFundPlanInfoPtr> out(1);  // appended to
    ic->getOtcInstruments(-1, out);
    EXPECT_EQ(3u, out.size());
    std::vector<COTCFundPlanInfoPtr> kind2;
    ic->getOtcInstruments(2, kind2);
    ASSERT_EQ(1u, kind2.size());
    EXPECT_EQ(b, kind2[0]);
    ic->setOtcInstruments({b});
    std::vector<COTCFundPlanInfoPtr> replaced;
    ic->getOtcInstruments(-1, replaced);
    EXPECT_EQ(1u, replaced.size());

    COTCSecuritiesIssuanceInfoPtr issue(new COTCSecuritiesIssuanceInfo);
    ic->setIssuanceInfos({{"k", issue}});
    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> infos;
    infos["old"] = issue;
    ic->getIssuanceInfos(infos);
    EXPECT_EQ(1u, infos.size());
    EXPECT_EQ(1u, infos.count("k"));
}

TEST_F(TraderCenterTest, PrimitiveSnapshotsAndTime) {
    auto p = TraderCenter::instance()->getPrimitive();
    EXPECT_FALSE(p->getSnapshot(1, "SH", "600000"));
    p->setSnapshot(1, "SH", "600000", 10.5);
    CQuoteSnapshotPtr held = p->getSnapshot(1, "SH", "600000");
    ASSERT_TRUE(held);
    p->setSnapshot(1, "SH", "600000", 11.0);
    // Each set makes a new snapshot. Writing into the existing one would turn the price in held to
    // 11.0.
    EXPECT_EQ(10.5, held->m_dLastPrice);
    EXPECT_EQ(11.0, p->getSnapshot(1, "SH", "600000")->m_dLastPrice);
    EXPECT_FALSE(p->getSnapshot(2, "SH", "600000"));

    int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::abs(p->getCurrentTime() - now), 5);
    p->setCurrentTime(4102444800LL);  // beyond 32 bits of seconds
    EXPECT_EQ(4102444800LL, p->getCurrentTime());
    // Zero ends the fixed time, and the clock follows the system again.
    p->setCurrentTime(0);
    EXPECT_LE(std::abs(p->getCurrentTime() - now), 5);
}

TEST_F(TraderCenterTest, ResetGivesAFreshCentreAndOldHoldersKeepTheirs) {
    boost::shared_ptr<TraderCenter> old = TraderCenter::instance();
    EXPECT_EQ(old, TraderCenter::instance());
    old->getDataCenter()->addInstrument(inst("SH", "600000"));
    TraderCenter::reset();
    boost::shared_ptr<TraderCenter> fresh = TraderCenter::instance();
    EXPECT_NE(old, fresh);
    EXPECT_FALSE(fresh->getDataCenter()->hasInstrument("SH", "600000"));
    EXPECT_TRUE(old->getDataCenter()->hasInstrument("SH", "600000"));
}

TEST_F(TraderCenterTest, ConcurrentReadersAndWriters) {
    // Threads 0 and 2 write the same 200 codes, 600000 to 600199, while 1 and 3 read. Because the
    // writers share their keys, the final count is 200 and not 400.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, this] {
            for (int i = 0; i < 200; ++i) {
                if (t % 2 == 0) {
                    dc()->addInstrument(inst("SH", std::to_string(600000 + i)));
                } else {
                    InstrumentMap m;
                    dc()->getExchangeInstruments("SH", m);
                    // A failed ASSERT returns from the lambda only, so it ends this reader and not
                    // the test.
                    for (const auto& kv : m) ASSERT_TRUE(kv.second);
                    if (i % 50 == 0) TraderCenter::instance();
                }
            }
        });
    }
    // The count is final only once both writers are done, and destroying a std::thread that is
    // still joinable would end the program.
    for (std::thread& th : threads) th.join();
    InstrumentMap m;
    dc()->getAllInstruments(m);
    EXPECT_EQ(200u, m.size());
}

}  // namespace
