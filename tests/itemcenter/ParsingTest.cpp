// Building the item lists: which categories take part, exchange instruments
// with their connect copies, OTC fund plans, issuance records, market names
// and the rebuild's log lines.
#include "ItemCenterFixture.h"

#include <map>

#include "host/utils/LogCapture.h"

namespace itemcentertest {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Calls genOneCategoryItem directly, with no init before it. Codes such as 07 and OTC get fixed
// names that nothing here puts into the data centre. The others are looked up there, some under
// another key: SF and SFO take the name of SHFE, and HKEX takes that of HKIF.
TEST_F(ItemCenterTest, MarketNameFromOtcNameOrTheDataCentre) {
    setMarketName("SHFE", "上海期货交易所");
    setMarketName("HKIF", "香港期货");
    setMarketName("SH", "上海交易所");
    // SF gets a name of its own here so that a lookup by the raw market code would return the
    // wrong text and fail the test.
    setMarketName("SF", "not this one");
    ItemCenterProbe center;
    const std::pair<const char*, const char*> kCases[] = {
        {"07", "非标债权市场"}, {"08", "非标股权市场"}, {"09", "非标信托市场"}, {"11", "非标特定资产市场"},
        {"OTC", "场外市场"},    {"SH", "上海交易所"},    {"SF", "上海期货交易所"}, {"SFO", "上海期货交易所"},
        {"SHFE", "上海期货交易所"}, {"HKEX", "香港期货"}, {"DF", ""},            {"XX", ""},
    };
    for (const auto& c : kCases) {
        auto item = center.genOneCategoryItem(1234, "C1", "N1", c.first);
        // DF and XX have no name set, and an empty market name is the expected answer for them.
        EXPECT_EQ(item->m_strMarketName, c.second) << c.first;
        EXPECT_EQ(item->m_nCategoryId, 1234);
        EXPECT_EQ(item->m_strMarket, c.first);
        EXPECT_EQ(item->m_vecCodes, std::vector<std::string>{"C1"});
        EXPECT_EQ(item->m_vecNames, std::vector<std::string>{"N1"});
    }
}

TEST_F(ItemCenterTest, OnlySystemCategoriesTakePartAndTheFirstRecordStays) {
    // Kept in a variable because the last check compares pointers: after the second init the
    // centre has to return this very object, not an equal one.
    auto first1001 = makeCategory(1001, 0);
    // 60005 and 60006 share trade type and description, so cu2406 would suit both. They differ in
    // system type, 1 against 6, and only 60005 is expected to hold it.
    addCategories({first1001, makeCategory(60005, 1, 1, "cu"), makeCategory(60006, 1, 6, "cu")});
    addInstruments({makeInstrument("SH", "600000", "浦发银行"), makeInstrument("SHFE", "cu2406", "铜2406", 0, "cu")});

    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    EXPECT_EQ(itemTable(center, 60005), (ItemTable{{"SHFE", {"cu2406"}}}));
    EXPECT_TRUE(center.getCategoryItems(60006).empty()) << "a category of system type 6 is never filed";

    // The catalogue replaces 1001; a second init keeps the record it had.
    catalogue().updateCategory(makeCategory(1001, 0));
    center.init();
    auto infos = center.getCategoryInfos("600000");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, first1001);
    EXPECT_EQ(infos[0].second, "浦发银行");
}

// An instrument of type 5 on HGT or SGT is listed once in the host but filed under both markets.
// 00700 and 00001 have type 5 and appear twice in each category, while 00005 has type 0 and stays
// on SGT.
TEST_F(ItemCenterTest, TypeFiveConnectInstrumentIsFiledOnBothConnectMarkets) {
    setMarketName("HGT", "沪港通");
    setMarketName("SGT", "深港通");
    addCategories({makeCategory(1001, 0), makeCategory(1101, 0)});
    // 00005 is added before 00001 on purpose for the order check: the expected SGT list has 00001
    // first, so the order of adding does not count.
    addInstruments({makeInstrument("HGT", "00700", "腾讯控股", 5), makeInstrument("SGT", "00005", "汇丰控股"),
                    makeInstrument("SGT", "00001", "长和", 5)});

    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    // Each copy is filed at its original's place in key order:
    // HGT|00700 (with its SGT copy), SGT|00001 (with its HGT copy), SGT|00005.
    const ItemTable expected = {{"HGT", {"00700", "00001"}}, {"SGT", {"00700", "00001", "00005"}}};
    EXPECT_EQ(itemTable(center, 1001), expected);
    EXPECT_EQ(itemTable(center, 1101), expected);
    auto items = center.getCategoryItems(1001);
    EXPECT_EQ(items[0]->m_strMarketName, "沪港通");
    // The SGT record starts with the copy of an HGT instrument, so its name has to come from the
    // market it is filed under and not from the original.
    EXPECT_EQ(items[1]->m_strMarketName, "深港通");

    // One pair is expected for each record that holds the code: two categories times two markets
    // gives four.
    EXPECT_EQ(infoTable(center.getCategoryInfos("00700")),
              (Pairs{{1001, "腾讯控股"}, {1001, "腾讯控股"}, {1101, "腾讯控股"}, {1101, "腾讯控股"}}));
    // Both stock keys count as filed: a delta of either changes nothing.
    utils::CLogCapture capture;
    // These are the keys of the copies, not of the originals: the host lists 00700 under HGT and
    // 00001 under SGT. Adding an instrument writes a log line, so an empty capture shows that
    // neither was taken as new.
    center.updateItemsDelta("SGT", {makeInstrument("SGT", "00700"), makeInstrument("HGT", "00001")});
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(itemTable(center, 1001), expected);
    // The host's own record is not touched.
    EXPECT_EQ(dataCenter().getInstrument("HGT", "00700")->ExchangeID, "HGT");
}

// The AAA entry is in the first of the three maps. 010107 has AAA as its first rating and 010108
// as its second, so only 010107 belongs in 160005: the position of the rating counts, not just its
// text.
TEST_F(ItemCenterTest, CatalogueIsAskedThroughTheDispatchForRatingIds) {
    addCategories({makeCategory(160005, 0), makeCategory(1177, 0)});
    dataCenter().setRatingCategoryMaps({{160005, "AAA"}}, {}, {});
    dataCenter().setBondRating("010107", "AAA", "AA", "");
    dataCenter().setBondRating("010108", "AA", "AAA", "");
    // TradeTypeMatchTest expects SHFE cu2406 to pass the trade-type test for rating ids, so that
    // test is not what keeps it out of 160005.
    addInstruments({makeInstrument("SH", "010107"), makeInstrument("SH", "010108"),
                    makeInstrument("SHFE", "cu2406", "", 0, "cu")});

    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    EXPECT_EQ(itemTable(center, 160005), (ItemTable{{"SH", {"010107"}}}));
    // Trade type 0 and the host's own rule for the others.
    EXPECT_EQ(itemTable(center, 1177), (ItemTable{{"SH", {"010107", "010108"}}}));
}

// Only the AB-share, component-stock and rating ids take the catalogue's
// dispatch answer besides the item centre's own entry point: an abroad
// futures instrument is filed by its own exchange, not by the market it is
// listed under, though the dispatch would take it there.
TEST_F(ItemCenterTest, OnlyTheSpecialIdsTakeTheDispatchAnswer) {
    const auto cme = makeCategory(102002, 1), comex = makeCategory(102003, 1);
    addCategories({cme, comex});
    boost::shared_ptr<CInstrumentDetail> gold = makeInstrument("CME", "GC2506", "gold", 0, "GC");
    // The listing market and the abroad exchange now disagree, so 102002 and 102003 can each claim
    // the instrument, depending on which of the two is asked.
    gold->AbroadExchangeID = "COMEX";
    addInstruments({gold});
    // The two answers for 102002 have to differ, yes from the dispatch and no from the entry point
    // for the instrument itself. If they agreed, the result below would prove nothing, hence
    // ASSERT.
    ASSERT_TRUE(catalogue().isStockInCppCategory("CME", "GC2506", "gold", 102002));
    ASSERT_FALSE(catalogue().isStockInSysCategory(gold, cme));
    ItemCenterProbe center;
    // The categories go in first, because the build files exchange instruments only under those it
    // was given.
    center.initCategroyIds({cme, comex});
    center.initCategoryItems();
    EXPECT_TRUE(itemTable(center, 102002).empty());
    // The abroad exchange picks the category, but the record still carries the listing market,
    // CME.
    EXPECT_EQ(itemTable(center, 102003), (ItemTable{{"CME", {"GC2506"}}}));
}

// Passes its own maps to doParseOneInstrument to see what a single call adds. The second map is
// keyed by the code without its market, so both instruments share one entry.
TEST_F(ItemCenterTest, SameCodeOnTwoMarketsUnitesItsCategories) {
    addCategories({makeCategory(1001, 0), makeCategory(1003, 0), makeCategory(1006, 0)});
    // SH 510001 is a Shanghai fund; SZ 510001 is no Shenzhen A share.
    addInstruments({makeInstrument("SH", "510001", "上证基金"), makeInstrument("SZ", "510001", "深圳代码")});
    ItemCenterProbe center;
    CategoryItemCenter::CategoryItemMap items;
    CategoryItemCenter::CodeCategoryMap codes;
    center.initCategroyIds({makeCategory(1001, 0), makeCategory(1003, 0), makeCategory(1006, 0)});
    for (const auto& key : {std::make_pair("SH", "510001"), std::make_pair("SZ", "510001")}) {
        center.doParseOneInstrument(dataCenter().getInstrument(key.first, key.second), items, codes);
    }
    // A null instrument has to be skipped without adding anything. The size checks below come
    // after this call and would notice an extra entry.
    center.doParseOneInstrument(boost::shared_ptr<CInstrumentDetail>(), items, codes);
    ASSERT_EQ(codes.size(), 1u);
    // SH 510001 gives 1001 and 1006, SZ 510001 gives 1001 alone, and the union is {1001, 1006}.
    // 1003 was on offer too, but neither instrument belongs to it.
    EXPECT_EQ(codes.begin()->second, (std::set<int>{1001, 1006}));
    EXPECT_EQ(items.size(), 2u);
    // Within a category there is one entry per market: SH and SZ under 1001, SH alone under 1006.
    EXPECT_EQ(items[1001].size(), 2u);
    EXPECT_EQ(items[1006].size(), 1u);
    // Nothing reached the centre's own lists.
    EXPECT_TRUE(center.getCategoryItems(1001).empty());
}

// The input fields of one plan and the complete set of category ids it has to end up in. A missing
// id fails the row just as an extra one does.
struct PlanCase {
    int kind;
    int subKind;
    const char* kindCode;
    const char* subKindCode;
    std::set<int> ids;
};

// The rows show the rule. A plan goes into 1001 and 5503 whatever its kind. Kind 1 adds 5501, kind
// 0 adds 5502, kind 6 adds 5507 and kind 2 adds 5504. Kind 2 with sub-kind 21 also gets 5505 when
// the kind code is 11, or is 8 with sub-kind code 2, and 5506 otherwise. Sub-kind 22 gets 5505 for
// kind code 14 and neither id for the other codes tried.
TEST_F(ItemCenterTest, OtcFundPlansAreFiledByKindAndSubKind) {
    // Kind codes count by their leading number, past any spaces: " +2 units" is 2 and "  11x" is
    // 11. The twenty-digit code exceeds a 64-bit integer and matches neither 8 nor 11, so that
    // plan goes to 5506 although its sub-kind code is 2.
    const PlanCase kCases[] = {
        {1, 0, "", "", {1001, 5503, 5501}},
        {0, 0, "", "", {1001, 5503, 5502}},
        {6, 0, "", "", {1001, 5503, 5507}},
        {3, 21, "8", "2", {1001, 5503}},
        {-1, 0, "", "", {1001, 5503}},
        {2, 21, "8", "3", {1001, 5503, 5504, 5506}},
        {2, 21, "8", "2", {1001, 5503, 5504, 5505}},
        {2, 21, "8", " +2 units", {1001, 5503, 5504, 5505}},
        {2, 21, "11", "", {1001, 5503, 5504, 5505}},
        {2, 21, "  11x", "9", {1001, 5503, 5504, 5505}},
        {2, 21, "", "", {1001, 5503, 5504, 5506}},
        {2, 21, "99999999999999999999", "2", {1001, 5503, 5504, 5506}},
        {2, 22, "14", "", {1001, 5503, 5504, 5505}},
        {2, 21, "14", "", {1001, 5503, 5504, 5506}},
        {2, 22, "15", "", {1001, 5503, 5504}},
        {2, 22, "8", "2", {1001, 5503, 5504}},
        {2, 23, "11", "", {1001, 5503, 5504}},
    };
    const int kAllIds[] = {1001, 5501, 5502, 5503, 5504, 5505, 5506, 5507};
    std::vector<boost::shared_ptr<COTCFundPlanInfo>> plans;
    for (std::size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        // The index in the code ties a plan to its row: P5 is kCases[5], kind 2 with codes 8 and
        // 3.
        plans.push_back(makePlan("P" + std::to_string(i), kCases[i].kind, kCases[i].subKind, kCases[i].kindCode,
                                 kCases[i].subKindCode));
    }
    // A null entry in the host's list has to be passed over without stopping the build or filing
    // anything.
    plans.push_back(boost::shared_ptr<COTCFundPlanInfo>());
    instCenter().setOtcInstruments(plans);

    // None of these ids takes part: the plans are filed all the same.
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    std::map<std::string, std::set<int>> filed;
    // Turns the lists round, from the codes of a category to the categories of a code, so that
    // each plan can be compared with its row.
    for (int id : kAllIds) {
        for (const auto& record : center.getCategoryItems(id)) {
            EXPECT_EQ(record->m_strMarket, "OTC");
            EXPECT_EQ(record->m_strMarketName, "场外市场");
            for (const auto& code : record->m_vecCodes) filed[code].insert(id);
        }
    }
    for (std::size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const PlanCase& c = kCases[i];
        EXPECT_EQ(filed["P" + std::to_string(i)], c.ids)
            << "kind " << c.kind << ", sub-kind " << c.subKind << ", kind code \"" << c.kindCode
            << "\", sub-kind code \"" << c.subKindCode << "\"";
    }
    // Reading filed[...] above leaves an entry for each row, so a larger count can only come from
    // a code that no row has.
    EXPECT_EQ(filed.size(), sizeof(kCases) / sizeof(kCases[0]));
    // Only categories taking part answer getCategoryInfos.
    EXPECT_TRUE(center.getCategoryInfos("P0").empty());
}

// The plan is filed under 1001, 5501 and 5503, but 5503 is not in the catalogue. getCategoryItems
// still returns its record, while getCategoryInfos names only the other two.
TEST_F(ItemCenterTest, OtcFundPlanCodesAnswerOnlyForCategoriesTakingPart) {
    addCategories({makeCategory(1001, 0), makeCategory(5501, 20)});
    // Market 07 replaces the default OTC, so the market name checked below has to follow the
    // plan's own market.
    instCenter().setOtcInstruments({makePlan("F1", 1, 0, "", "", "07")});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    EXPECT_EQ(infoTable(center.getCategoryInfos("F1")), (Pairs{{1001, "plan F1"}, {5501, "plan F1"}}));
    auto items = center.getCategoryItems(5503);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->m_strMarketName, "非标债权市场");
}

// Market type 0 is filed under SH and type 1 under SZ, while type 2 and the null record are
// dropped. The 12xx ids are filled although only 1001 is in the catalogue.
TEST_F(ItemCenterTest, IssuanceRecordsAreFiledByMarketType) {
    addCategories({makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", "600000", "浦发银行")});
    // The map key gives the order: 0|600000 sorts before 0|730001 although it is written second.
    // With the exchange instrument in front, SH reads 600000, 600000, 730001.
    instCenter().setIssuanceInfos({{"0|730001", makeIssuance(0, "730001")},
                                   {"0|600000", makeIssuance(0, "600000")},
                                   {"1|080001", makeIssuance(1, "080001")},
                                   {"2|733001", makeIssuance(2, "733001")},
                                   {"3|null", boost::shared_ptr<COTCSecuritiesIssuanceInfo>()}});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    // Exchange first, then issuance in key order; 600000 stands twice.
    EXPECT_EQ(itemTable(center, 1001),
              (ItemTable{{"SH", {"600000", "600000", "730001"}}, {"SZ", {"080001"}}}));
    // 600000 also has market type 0 but is expected in neither 1213 nor 1222, so the code matters
    // here and not the market type alone.
    EXPECT_EQ(itemTable(center, 1213), (ItemTable{{"SH", {"730001"}}}));
    EXPECT_EQ(itemTable(center, 1217), (ItemTable{{"SZ", {"080001"}}}));
    EXPECT_EQ(itemTable(center, 1222), (ItemTable{{"SH", {"730001"}}, {"SZ", {"080001"}}}));
    for (int id : {1214, 1215, 1216, 1218, 1219, 1220, 1221}) EXPECT_TRUE(center.getCategoryItems(id).empty()) << id;
    // Market type 2 is filed nowhere.
    EXPECT_TRUE(center.getCategoryInfos("733001").empty());
    EXPECT_TRUE(center.getCategoryItems(1215).empty());
    // The name of the first position.
    EXPECT_EQ(infoTable(center.getCategoryInfos("600000")), (Pairs{{1001, "浦发银行"}}));
    // Issuance records are not marked as filed exchange instruments.
    utils::CLogCapture capture;
    center.updateItemsDelta("SH", {makeInstrument("SH", "730001", "申购")});
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"[pqservice::CategoryItemCenter::updateItemsDelta] "
                                                           "add instrument:730001, market:SH"});
}

TEST_F(ItemCenterTest, RebuildLogsItsFourLinesAndStartsFromScratch) {
    addCategories({makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", "600000"), makeInstrument("SZ", "000001")});
    // The null plan is still counted in the log, which gives size = 2 for one real plan.
    instCenter().setOtcInstruments({makePlan("F1", 1, 0, "", ""), boost::shared_ptr<COTCFundPlanInfo>()});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    {
        // The inner scope limits this capture to init, so the line written by the delta further
        // down stays out of it.
        utils::CLogCapture capture;
        center.init();
        const std::string prefix = "[pqservice::CategoryItemCenter::initCategoryItems] ";
        EXPECT_EQ(capture.messages(),
                  (std::vector<std::string>{prefix + "start parse instruments, size = 2", prefix + "end parse instruments",
                                            prefix + "start parse otc instruments, size = 2",
                                            prefix + "end parse otc instruments"}));
        for (const auto& line : capture.lines()) EXPECT_EQ(line.level, utils::LOG_INFO);
    }
    // 600001 goes to the centre without being added to the host, so it lasts only until the next
    // init.
    center.updateItemsDelta("SH", {makeInstrument("SH", "600001")});
    auto before = center.getCategoryItems(1001);
    // The records are OTC, SH and SZ, markets ascending, which makes index 1 the SH record. ASSERT
    // guards the indexing that follows.
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(before[1]->m_vecCodes, (std::vector<std::string>{"600000", "600001"}));

    // The delta's instrument is gone after a rebuild unless the host lists it.
    dataCenter().addInstrument(makeInstrument("SH", "600002"));
    // The rebuild reads the host again: 600002 comes in and 600001 drops out. The vector taken
    // earlier is kept to show that init makes new records instead of changing those already handed
    // out.
    center.init();
    EXPECT_EQ(itemTable(center, 1001),
              (ItemTable{{"OTC", {"F1"}}, {"SH", {"600000", "600002"}}, {"SZ", {"000001"}}}));
    EXPECT_TRUE(center.getCategoryInfos("600001").empty());
    // Records handed out before stay as they were.
    EXPECT_EQ(before[1]->m_vecCodes, (std::vector<std::string>{"600000", "600001"}));

    // An empty host gives empty lists and the log lines with size 0.
    pqtest::resetHost();
    utils::CLogCapture capture;
    // The four lines are expected even with nothing to parse, so they do not depend on there being
    // any records.
    center.init();
    EXPECT_TRUE(center.getCategoryItems(1001).empty());
    EXPECT_EQ(capture.messages().size(), 4u);
    EXPECT_EQ(capture.messages().front(), "[pqservice::CategoryItemCenter::initCategoryItems] start parse instruments, size = 0");
}

}  // namespace
}  // namespace itemcentertest
