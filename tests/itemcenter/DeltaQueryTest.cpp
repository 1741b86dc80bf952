// Deltas between rebuilds and the two queries.
#include "ItemCenterFixture.h"

#include <random>
#include <stdexcept>

#include "FailingAllocation.h"
#include "host/utils/Hash.h"
#include "host/utils/LogCapture.h"

namespace itemcentertest {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;
// The tests compare whole log messages, so this prefix and the wording after it are part of what
// they fix; a changed log text in updateItemsDelta fails them.
const std::string kDeltaPrefix = "[pqservice::CategoryItemCenter::updateItemsDelta] ";

// An instrument counts as known by its own market and code, not by its name. The deltas run
// against a centre that init() has already filled, so 600000 is known from the start.
TEST_F(ItemCenterTest, DeltaFilesNewInstrumentsOnceUnderTheirOwnMarket) {
    addCategories({makeCategory(1001, 0), makeCategory(1101, 0)});
    addInstruments({makeInstrument("SH", "600000", "浦发银行")});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();

    // The capture starts after init(), so the messages compared below come from the deltas alone.
    utils::CLogCapture capture;
    center.updateItemsDelta("SH", {});
    center.updateItemsDelta("SH", {makeInstrument("SH", "600000", "renamed")});
    EXPECT_TRUE(capture.messages().empty()) << "a known instrument is ignored, even renamed";

    // One batch mixes a new code, a known one, a null pointer, a repeat within the batch and an
    // instrument of another market. The first 600001 is filed as "new"; the later one, "again", is
    // already known by then and changes nothing.
    center.updateItemsDelta("SH", {makeInstrument("SH", "600001", "new"), makeInstrument("SH", "600000"),
                                   boost::shared_ptr<CInstrumentDetail>(), makeInstrument("SH", "600001", "again"),
                                   makeInstrument("SZ", "000001", "平安银行")});
    // The logged market is the argument of the call, not the instrument's own: 000001 is reported
    // with SH, yet the table below has it under SZ.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{kDeltaPrefix + "add instrument:600001, market:SH",
                                                            kDeltaPrefix + "add instrument:000001, market:SH"}));
    const ItemTable expected = {{"SH", {"600000", "600001"}}, {"SZ", {"000001"}}};
    EXPECT_EQ(itemTable(center, 1001), expected);
    EXPECT_EQ(itemTable(center, 1101), expected);
    EXPECT_EQ(infoTable(center.getCategoryInfos("600001")), (Pairs{{1001, "new"}, {1101, "new"}}));
    EXPECT_EQ(infoTable(center.getCategoryInfos("600000")), (Pairs{{1001, "浦发银行"}, {1101, "浦发银行"}}));
}

// Callers may keep the records they got from getCategoryItems. A delta that touches such a record
// must put a new one in its place, so that a reader's code and name lists do not change while it
// holds them.
TEST_F(ItemCenterTest, DeltaReplacesRecordsThatWereHandedOut) {
    setMarketName("SH", "上海交易所");
    addCategories({makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", "600000")});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    auto before = center.getCategoryItems(1001);
    ASSERT_EQ(before.size(), 1u);

    // The argument HGT does not decide the filing: 600001 goes to the SH record because that is
    // its own market.
    center.updateItemsDelta("HGT", {makeInstrument("SH", "600001"), makeInstrument("HGT", "00700", "", 5)});
    EXPECT_EQ(before[0]->m_vecCodes, std::vector<std::string>{"600000"});
    EXPECT_EQ(before[0]->m_vecNames.size(), 1u);
    auto after = center.getCategoryItems(1001);
    ASSERT_EQ(after.size(), 2u) << "a delta makes no connect copy";
    // Records come with markets ascending, so HGT takes index 0 and the replaced SH record moves
    // to index 1, which is why after[1] is compared with before[0].
    EXPECT_EQ(after[0]->m_strMarket, "HGT");
    EXPECT_NE(after[1], before[0]);
    EXPECT_EQ(after[1]->m_vecCodes, (std::vector<std::string>{"600000", "600001"}));
    // The replacement record has to carry over the market name and category id as well as the
    // codes.
    EXPECT_EQ(after[1]->m_strMarketName, "上海交易所");
    EXPECT_EQ(after[1]->m_nCategoryId, 1001);
}

TEST_F(ItemCenterTest, FixedTestDeltaAddsNothingTheSecondTime) {
    ItemCenterProbe center;
    center.initCategroyIds({makeCategory(1001, 0)});
    utils::CLogCapture capture;
    center.testupdateItemsDelta();
    // Code 2222222222 is logged twice because it comes on both SH and SZ, which makes two
    // instruments; both lines show the call's market, SH.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{kDeltaPrefix + "add instrument:1111111111, market:SH",
                                                            kDeltaPrefix + "add instrument:2222222222, market:SH",
                                                            kDeltaPrefix + "add instrument:2222222222, market:SH"}));
    capture.clear();
    center.testupdateItemsDelta();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(itemTable(center, 1001),
              (ItemTable{{"SH", {"1111111111", "2222222222"}}, {"SZ", {"2222222222"}}}));
    // The two equal pairs stand for the two markets of the code; they are not merged, although id
    // and name are the same.
    EXPECT_EQ(infoTable(center.getCategoryInfos("2222222222")), (Pairs{{1001, ""}, {1001, ""}}));
}

// Filing has to leave no trace when it throws. If an instrument were marked as known before its
// record existed, later deltas would skip it and it would stay missing from the lists.
TEST_F(ItemCenterTest, InstrumentWhoseFilingThrewIsNotLeftFiled) {
    addCategories({makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", "600000")});
    CategoryItemCenter& center = *utils::CSingletonT<CategoryItemCenter>::instance();
    center.init();
    auto before = center.getCategoryItems(1001);
    const std::vector<boost::shared_ptr<CInstrumentDetail>> delta = {makeInstrument("SH", "600001"),
                                                                     makeInstrument("SZ", "000001")};
    {
        // The record that filing makes cannot be allocated.
        FailingAllocation failing(sizeof(CategoryItemInfo));
        // Allocations of exactly the record's size are refused while `failing` lives; the inner
        // block ends that before the checks and the retry, which need to allocate again.
        EXPECT_THROW(center.updateItemsDelta("SH", delta), std::bad_alloc);
        // At least one refusal shows that the exception came from the allocation under test.
        EXPECT_GE(failing.refused(), 1);
    }
    // Nothing half filed, and the records handed out are as they were.
    EXPECT_EQ(itemTable(center, 1001), (ItemTable{{"SH", {"600000"}}}));
    EXPECT_EQ(before[0]->m_vecCodes, std::vector<std::string>{"600000"});
    EXPECT_TRUE(center.getCategoryInfos("600001").empty());

    // Both instruments can still come with a later delta.
    utils::CLogCapture capture;
    // The very same delta is sent again. Two messages mean that both instruments were still
    // unknown, the one whose filing threw as well as the one after it.
    center.updateItemsDelta("SH", delta);
    EXPECT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(itemTable(center, 1001), (ItemTable{{"SH", {"600000", "600001"}}, {"SZ", {"000001"}}}));
}

TEST_F(ItemCenterTest, CategoryInfosOfACodeOnSeveralMarkets) {
    // 159001 is a corporate bond in Shanghai and a fund in Shenzhen.
    addCategories({makeCategory(1020, 0), makeCategory(1019, 0), makeCategory(1008, 0), makeCategory(1007, 0),
                   makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", "159001", "沪债"), makeInstrument("SZ", "159001", "深基"),
                    makeInstrument("SZ", "000001", "平安银行")});
    instCenter().setOtcInstruments({makePlan("159001", 1, 0, "", "")});
    instCenter().setIssuanceInfos({{"0|159001", makeIssuance(0, "159001")}});
    // The probe gets its categories directly, in descending order, so the ascending ids in the
    // expected pairs come from the centre and not from the input.
    ItemCenterProbe center;
    center.initCategroyIds({makeCategory(1020, 0), makeCategory(1019, 0), makeCategory(1008, 0),
                            makeCategory(1007, 0), makeCategory(1001, 0)});
    center.initCategoryItems();

    // Ids ascending, markets ascending ("OTC" < "SH" < "SZ"); the OTC-only ids
    // 5501 and 5503 take no part; the issuance copy in (1001, SH) adds no pair.
    const Pairs expected = {{1001, "plan 159001"}, {1001, "沪债"}, {1001, "深基"}, {1007, "深基"},
                            {1008, "沪债"},       {1019, "深基"}, {1020, "沪债"}};
    EXPECT_EQ(infoTable(center.getCategoryInfos("159001")), expected);
    EXPECT_EQ(infoTable(center.scanCategoryInfos("159001")), expected);
    // The list itself keeps the issuance copy, so 159001 stands twice under SH, while the query
    // above gives one pair for that category and market.
    EXPECT_EQ(itemTable(center, 1001),
              (ItemTable{{"OTC", {"159001"}}, {"SH", {"159001", "159001"}}, {"SZ", {"000001", "159001"}}}));

    // An unknown code, an empty code and an unknown category give an empty answer, not an error.
    EXPECT_TRUE(center.getCategoryInfos("159002").empty());
    EXPECT_TRUE(center.getCategoryInfos("").empty());
    EXPECT_TRUE(center.getCategoryItems(4242).empty());
}

// Codes that share a hash are told apart by their text: the CRC-64 starts
// from 0, so a leading NUL byte does not change it. Both codes stand in the
// same record, whether filed by the rebuild or by a delta.
TEST_F(ItemCenterTest, CodesOfOneHashAnswerEachForItself) {
    const std::string code = "600000";
    // The NUL is added through the count constructor, since a string literal would end at it.
    const std::string twin = std::string(1, '\0') + code;
    // The test rests on this collision; were the hash to change, it would stop here instead of
    // passing without testing anything.
    ASSERT_EQ(utils::hash(code), utils::hash(twin));
    const std::string third = std::string(2, '\0') + code;
    addCategories({makeCategory(1001, 0)});
    addInstruments({makeInstrument("SH", code, "plain"), makeInstrument("SH", twin, "twin")});
    ItemCenterProbe center;
    center.initCategroyIds({makeCategory(1001, 0)});
    center.initCategoryItems();
    center.updateItemsDelta("SH", {makeInstrument("SH", third, "third")});

    const std::pair<std::string, Pairs> cases[] = {
        {code, {{1001, "plain"}}}, {twin, {{1001, "twin"}}}, {third, {{1001, "third"}}}};
    for (const auto& c : cases) {
        // The trace shows the length (6, 7 or 8), because the codes may look alike when printed.
        SCOPED_TRACE(c.first.size());
        EXPECT_EQ(infoTable(center.getCategoryInfos(c.first)), c.second);
        EXPECT_EQ(infoTable(center.scanCategoryInfos(c.first)), c.second);
    }
    ItemTable table = itemTable(center, 1001);
    ASSERT_EQ(table.size(), 1u);
    // Sorting keeps the check independent of the order of codes within the record. NUL sorts
    // before '6', so the code with two leading NULs comes first.
    std::sort(table[0].second.begin(), table[0].second.end());
    EXPECT_EQ(table, (ItemTable{{"SH", {third, twin, code}}}));
}

// The code position index answers as a scan of the lists does, through a
// rebuild and deltas.
TEST_F(ItemCenterTest, CategoryInfosMatchAScanOfTheLists) {
    std::vector<boost::shared_ptr<CCategoryInfo>> categories = {
        makeCategory(1001, 0), makeCategory(1002, 0), makeCategory(1003, 0), makeCategory(1006, 0),
        makeCategory(1007, 0), makeCategory(1019, 0), makeCategory(1101, 0), makeCategory(1056, 0),
        makeCategory(1222, 0), makeCategory(60005, 1, 1, "cu")};
    addCategories(categories);
    const char* const kMarkets[] = {"SH", "SZ", "BJ", "HGT", "SGT", "SHFE", "OTC"};
    const char* const kPrefixes[] = {"600", "510", "159", "000", "730", "080", "920", "007", "cu2"};
    // The fixed seed lets a failure be repeated with the same build.
    std::mt19937 random(7);
    std::vector<std::string> codes;
    for (int i = 0; i < 300; ++i) {
        // Nine prefixes and sixty numbers allow 540 codes, so 300 draws over seven markets give
        // repeats and codes that stand on several markets.
        std::string code = std::string(kPrefixes[random() % 9]) + std::to_string(100 + random() % 60);
        codes.push_back(code);
        dataCenter().addInstrument(makeInstrument(kMarkets[random() % 7], code, "n" + std::to_string(i),
                                                  random() % 4 == 0 ? 5 : 0, "cu"));
    }
    std::map<std::string, boost::shared_ptr<COTCSecuritiesIssuanceInfo>> issues;
    for (int i = 0; i < 40; ++i) {
        issues[std::to_string(i)] = makeIssuance(static_cast<int>(random() % 3), codes[random() % codes.size()]);
    }
    instCenter().setIssuanceInfos(issues);

    ItemCenterProbe center;
    center.initCategroyIds(categories);
    center.initCategoryItems();
    // `codes` is captured by reference, so the second call also covers the codes that the deltas
    // appended. A failed ASSERT leaves the lambda only, not the test.
    auto compareAll = [&](const char* when) {
        for (const auto& code : codes) {
            ASSERT_EQ(infoTable(center.getCategoryInfos(code)), infoTable(center.scanCategoryInfos(code)))
                << code << " " << when;
        }
    };
    compareAll("after the rebuild");
    for (int round = 0; round < 5; ++round) {
        std::vector<boost::shared_ptr<CInstrumentDetail>> delta;
        for (int i = 0; i < 30; ++i) {
            // The numbers now run from 100 to 179: those from 160 up cannot have been in the
            // rebuild, while lower ones may be known already, so a delta mixes new and ignored
            // instruments.
            std::string code = std::string(kPrefixes[random() % 9]) + std::to_string(100 + random() % 80);
            codes.push_back(code);
            delta.push_back(makeInstrument(kMarkets[random() % 7], code, "d" + std::to_string(i)));
        }
        center.updateItemsDelta("SH", delta);
    }
    compareAll("after the deltas");
}

// The comparison must be a strict weak ordering, as std::sort requires: equal codes, and two null
// pointers, are not less than one another.
TEST(ItemCenterOrder, SortComparesCodesBytewise) {
    auto instrument = [](const char* code) { return makeInstrument("SH", code); };
    const boost::shared_ptr<CInstrumentDetail> none;
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(instrument("600000"), instrument("600001")));
    EXPECT_FALSE(ItemCenterProbe::sortIDataCompare(instrument("600001"), instrument("600000")));
    EXPECT_FALSE(ItemCenterProbe::sortIDataCompare(instrument("600000"), instrument("600000")));
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(instrument("6000"), instrument("600000")));
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(instrument("600000"), instrument("61"))) << "not length first";
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(instrument("B"), instrument("a")));
    // As signed chars, 0x80 would be -128 and sort before 0x7f.
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(instrument("\x7f"), instrument("\x80"))) << "unsigned bytes";
    // A null pointer sorts before an instrument, and the reverse call has to say false.
    EXPECT_TRUE(ItemCenterProbe::sortIDataCompare(none, instrument("600000")));
    EXPECT_FALSE(ItemCenterProbe::sortIDataCompare(instrument("600000"), none));
    EXPECT_FALSE(ItemCenterProbe::sortIDataCompare(none, none));
}

}  // namespace
}  // namespace itemcentertest
