// The membership dispatch: the choice of test by id, the memo, the system,
// futures product and rating tests, the base path and the two entry points.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/CppCategory/MembershipMemo.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Hash.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {
struct CppCategoryTestAccess::Local {
    typedef CppCategory::MembershipTest Kind;
    static Kind testOf(int id) { return CppCategory::membershipTestOf(id); }
};
}  // namespace pqservice

namespace {

using pqservice::CCategoryInfo;
using pqservice::CDataCenter;
using pqservice::CInstrumentDetail;
using pqservice::CInstrumentDetailPtr;
using pqservice::CppCategory;
typedef pqservice::CppCategoryTestAccess Access;
typedef Access::Local LocalAccess;
typedef LocalAccess::Kind Kind;

// A futures category as these tests register one: named "name", with the
// product code as its description.
void addProductCategory(CppCategory& c, int id, const std::string& product) {
    Access::addCategory(c, id, "name", product, pqservice::ZV_CST_SYSTEM, pqservice::ZV_CTT_FUTURE);
}
// The base path of the membership test (no name).
bool base(const CppCategory& c, const std::string& market, const std::string& code, int id) {
    return Access::isStockInCategory_base(c, market, code, "", id);
}

class MembershipTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        cat.reset(new CppCategory());
    }
    void TearDown() override {
        cat.reset();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        pqtest::resetHost();
    }

    boost::shared_ptr<CDataCenter> dataCenter() { return pqservice::TraderCenter::instance()->getDataCenter(); }
    CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, const std::string& product = "",
                                    const std::string& abroad = "") {
        return pqtest::instrument(market, code, product, "", abroad);
    }
    boost::shared_ptr<CCategoryInfo> category(int id, const std::string& description = "") {
        boost::shared_ptr<CCategoryInfo> c = pqservice::makeCategoryInfo();
        c->m_nCategoryId = id;
        c->m_strDescription = description;
        return c;
    }
    bool in(const std::string& market, const std::string& code, int id) {
        return cat->isStockInCppCategory(market, code, code, id);
    }
    bool inSys(const std::string& market, const std::string& code, int id) {
        return cat->isStockInSysCategory(instrument(market, code), category(id));
    }

    std::unique_ptr<CppCategory> cat;
};

// Every range bound of the dispatch, on both sides.
TEST_F(MembershipTest, DispatchChoosesTheTestByIdRange) {
    const std::pair<int, Kind> cases[] = {
        {-1, Kind::System},            {0, Kind::System},            {1001, Kind::System},
        {1252, Kind::System},          {1253, Kind::AbShare},        {1254, Kind::ComponentStock},
        {1255, Kind::ComponentStock},  {1256, Kind::ComponentStock}, {1257, Kind::ComponentStock},
        {1258, Kind::System},          {2030, Kind::System},         {2100, Kind::System},
        {2101, Kind::FtProduct},       {2300, Kind::FtProduct},      {2301, Kind::System},
        {2350, Kind::System},          {2351, Kind::FtProduct},      {2498, Kind::FtProduct},
        {2499, Kind::System},          {4100, Kind::System},         {4101, Kind::FtProduct},
        {4998, Kind::FtProduct},       {4999, Kind::System},         {10001, Kind::System},
        {40000, Kind::System},         {40001, Kind::LogicGroup},    {50000, Kind::LogicGroup},
        {50001, Kind::Conditional},    {59998, Kind::Conditional},   {59999, Kind::System},
        {60000, Kind::System},         {60001, Kind::FtProduct},     {65999, Kind::FtProduct},
        {66000, Kind::System},         {70000, Kind::System},        {70001, Kind::LogicGroup},
        {80000, Kind::LogicGroup},     {80001, Kind::System},        {80100, Kind::System},
        {80101, Kind::FtProduct},      {81200, Kind::FtProduct},     {81201, Kind::System},
        {90100, Kind::System},         {90101, Kind::FtProduct},     {90200, Kind::FtProduct},
        {90201, Kind::System},         {100000, Kind::System},       {100001, Kind::Industry},
        {100999, Kind::Industry},      {101000, Kind::System},       {102000, Kind::System},
        {102001, Kind::System},        {103000, Kind::System},       {103001, Kind::FtProduct},
        {109998, Kind::FtProduct},     {109999, Kind::System},       {120000, Kind::System},
        {120001, Kind::Issuer},        {130999, Kind::Issuer},       {131000, Kind::LogicGroup},
        {131999, Kind::LogicGroup},    {132000, Kind::System},       {160000, Kind::System},
        {160001, Kind::Rating},        {163000, Kind::Rating},       {163001, Kind::Rating},
        {166000, Kind::Rating},        {166001, Kind::Rating},       {170000, Kind::Rating},
        {170001, Kind::System},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.second), static_cast<int>(LocalAccess::testOf(c.first))) << c.first;
    }
}

// The bounds whose tests can answer true: the answer comes from the test of
// the id's own range.
TEST_F(MembershipTest, DispatchAnswersFromTheChosenTest) {
    std::map<int, std::string> facility{{160000, "AAA"}, {160001, "AAA"}, {163000, "AAA"}};
    std::map<int, std::string> guarantor{{170000, "AA"}, {170001, "AA"}};
    dataCenter()->setRatingCategoryMaps(facility, {}, guarantor);
    dataCenter()->setBondRating("019547", "AAA", "AA", "AA");
    EXPECT_FALSE(in("SH", "019547", 160000));
    EXPECT_TRUE(in("SH", "019547", 160001));
    EXPECT_TRUE(in("SH", "019547", 163000));
    EXPECT_TRUE(in("SH", "019547", 170000));
    EXPECT_FALSE(in("SH", "019547", 170001));

    dataCenter()->addInstrument(instrument("CME", "GC2506", "GC", "CME"));
    for (int id : {109998, 109999, 2350, 2351, 4100, 4101}) addProductCategory(*cat, id, "GC");
    EXPECT_TRUE(in("CME", "GC2506", 109998));
    EXPECT_FALSE(in("CME", "GC2506", 109999));
    EXPECT_FALSE(in("CME", "GC2506", 2350));
    EXPECT_TRUE(in("CME", "GC2506", 2351));
    EXPECT_FALSE(in("CME", "GC2506", 4100));
    EXPECT_TRUE(in("CME", "GC2506", 4101));
}

// An answer, true or false, is computed once and kept until it is cleared,
// whatever happens to the data it came from.
TEST_F(MembershipTest, MemoKeepsAnswersUntilCleared) {
    dataCenter()->setRatingCategoryMaps({{160001, "AAA"}, {160002, "AA"}}, {}, {});
    dataCenter()->setBondRating("019547", "AA", "", "");
    EXPECT_FALSE(in("SH", "019547", 160001));
    EXPECT_TRUE(in("SH", "019547", 160002));
    EXPECT_EQ(2u, Access::memo(*cat).size());

    // The data changes: the memoised answers stay, a new pair is computed.
    dataCenter()->setBondRating("019547", "AAA", "", "");
    EXPECT_FALSE(in("SH", "019547", 160001));
    EXPECT_TRUE(in("SH", "019547", 160002));
    EXPECT_TRUE(in("SZ", "019547", 160001));
    EXPECT_EQ(3u, Access::memo(*cat).size());

    // Clearing another id changes nothing; clearing the id recomputes it.
    cat->clearCategoryCache(160003);
    EXPECT_FALSE(in("SH", "019547", 160001));
    cat->clearCategoryCache(160001);
    EXPECT_EQ(1u, Access::memo(*cat).size());
    EXPECT_TRUE(in("SH", "019547", 160001));
    EXPECT_TRUE(in("SH", "019547", 160002));

    // Clearing everything recomputes every pair.
    cat->clearCategoryCache(-1);
    EXPECT_EQ(0u, Access::memo(*cat).size());
    EXPECT_TRUE(in("SH", "019547", 160001));
    EXPECT_FALSE(in("SH", "019547", 160002));

    // A new instrument list always empties the memo.
    dataCenter()->setBondRating("019547", "AA", "", "");
    cat->updateInstrumentList("SH", {});
    EXPECT_FALSE(in("SH", "019547", 160001));
}

// 1253 and 1254 to 1257 answer from the host's sets by stock key; their
// neighbours and the base path take the system test. A memoised false
// outlives the set's change until the memo is cleared.
TEST_F(MembershipTest, SpecialSetsAtTheirBounds) {
    const uint64_t key = utils::stockKey("SH", "600000");
    EXPECT_FALSE(in("SH", "600000", 1253));
    cat->updateAbInstruments({key});
    cat->updateComponentStockInstruments({{1252, {key}}, {1254, {key}}, {1257, {key}}, {1258, {key}}});
    EXPECT_FALSE(in("SH", "600000", 1253));  // memoised
    cat->clearCategoryCache(1253);
    EXPECT_TRUE(in("SH", "600000", 1253));
    EXPECT_FALSE(in("SZ", "600000", 1253));  // the key holds the market
    EXPECT_TRUE(in("SH", "600000", 1254));
    EXPECT_FALSE(in("SH", "600000", 1255));
    EXPECT_TRUE(in("SH", "600000", 1257));
    EXPECT_FALSE(in("SH", "600000", 1252));
    EXPECT_FALSE(in("SH", "600000", 1258));
    for (int id : {1253, 1254, 1257}) {
        EXPECT_FALSE(base(*cat, "SH", "600000", id)) << id;
        EXPECT_FALSE(cat->isStockInCategoryForTS("SH", "600000", "", id)) << id;
    }
}

// The batch of 1253 and 1254 to 1257 gives isStockInCppCategory's answers:
// a memoised one (even one the sets no longer hold), else the set's, which it
// memoises. Another test's id is refused before anything is asked.
TEST_F(MembershipTest, SetCategoriesAnsweredInABatchAsOneByOne) {
    auto key = [](const std::string& code) { return utils::stockKey("SH", code); };
    cat->updateAbInstruments({key("600000")});
    cat->updateComponentStockInstruments({{1254, {key("600000")}}});
    // Memoised under the first sets: 600000 in 1253 and 1254, 600001 in neither.
    for (const char* code : {"600000", "600001"})
        for (int id : {1253, 1254}) in("SH", code, id);
    cat->updateAbInstruments({key("600001"), key("600002")});
    cat->updateComponentStockInstruments({{1254, {key("600001")}}, {1257, {key("600000"), key("600002")}}});
    const std::size_t memoised = Access::memo(*cat).size();

    struct Case {
        const char* code;
        int id;
        bool answer;
    };
    const Case cases[] = {
        {"600000", 1253, true},  {"600001", 1253, false},  // memoised, no longer the sets'
        {"600000", 1254, true},  {"600001", 1254, false},
        {"600002", 1253, true},  {"600003", 1253, false},  // from the sets
        {"600002", 1254, false}, {"600000", 1257, true},  {"600002", 1257, true},
        {"600002", 1255, false}, {"600000", 1256, false},  // ids without a set
        {"600002", 1253, true},                            // asked twice
    };
    std::vector<pqservice::MembershipMemo::Question> questions;
    for (const Case& c : cases) questions.push_back({c.id, key(c.code), false, !c.answer});
    cat->isStockInSetCategories(questions);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].answer, questions[i].answer) << cases[i].code << " " << cases[i].id;
    // The new answers are memoised: the sets' change no longer shows.
    EXPECT_EQ(memoised + 7, Access::memo(*cat).size());
    cat->updateAbInstruments({});
    cat->updateComponentStockInstruments({});
    for (const Case& c : cases) EXPECT_EQ(c.answer, in("SH", c.code, c.id)) << c.code << " " << c.id;

    std::vector<pqservice::MembershipMemo::Question> mixed{{1253, key("600009"), false, false},
                                                           {1001, key("600009"), false, false}};
    EXPECT_THROW(cat->isStockInSetCategories(mixed), std::invalid_argument);
    EXPECT_EQ(memoised + 7, Access::memo(*cat).size());
}

// A batch finds what single stores put and stores what single lookups find,
// both into tables that grow and into tables with room; answers of hits are
// left alone; a clear between the batch's lookup and its store wins.
TEST(MembershipMemoTest, BatchesAgreeWithSingleLookupsAndStores) {
    typedef pqservice::MembershipMemo::Question Question;
    auto answerOf = [](int id, uint64_t k) { return (k + static_cast<uint64_t>(id)) % 3 == 0; };
    pqservice::MembershipMemo memo;
    // Every shard past its first table, with room left for a few more.
    for (uint64_t k = 0; k < 3000; ++k) memo.store(memo.lookup(1, k * 7919), answerOf(1, k));

    for (uint64_t batch : {20u, 10000u}) {  // into tables with room, then growing them
        SCOPED_TRACE(batch);
        std::vector<Question> questions;
        // Id 1: stored before below 3000; id 2: new.
        for (uint64_t k = 0; k < batch; ++k) {
            if (k % 2) {
                questions.push_back({1, k * 7919, true, true});
            } else {
                questions.push_back({2, (k + batch * 10) * 7919, true, true});
            }
        }
        const std::size_t before = memo.size();
        const pqservice::MembershipMemo::BatchToken token = memo.lookupBatch(questions.data(), questions.size());
        std::size_t fresh = 0;
        for (Question& q : questions) {
            const pqservice::MembershipMemo::Token single = memo.lookup(q.id, q.key);
            ASSERT_EQ(single.hit(), q.hit) << q.id << " " << q.key;
            if (q.hit) {
                ASSERT_EQ(single.answer(), q.answer) << q.id << " " << q.key;
                q.answer = !q.answer;  // a hit's answer is not stored
            } else {
                q.answer = answerOf(q.id, q.key / 7919);
                ++fresh;
            }
        }
        memo.storeBatch(token, questions.data(), questions.size());
        EXPECT_EQ(before + fresh, memo.size());
        for (const Question& q : questions) {
            const pqservice::MembershipMemo::Token single = memo.lookup(q.id, q.key);
            ASSERT_TRUE(single.hit()) << q.id << " " << q.key;
            ASSERT_EQ(answerOf(q.id, q.key / 7919), single.answer()) << q.id << " " << q.key;
        }
    }

    // A pair given twice keeps the later answer.
    std::vector<Question> twice{{3, 1, false, false}, {3, 1, false, false}};
    pqservice::MembershipMemo::BatchToken token = memo.lookupBatch(twice.data(), twice.size());
    twice[1].answer = true;
    memo.storeBatch(token, twice.data(), twice.size());
    EXPECT_TRUE(memo.lookup(3, 1).answer());

    // A clear of any id between lookup and store drops the whole batch.
    const std::size_t kept = memo.size();
    std::vector<Question> late{{4, 1, false, true}, {4, 2, false, false}};
    token = memo.lookupBatch(late.data(), late.size());
    memo.clear(99);
    memo.storeBatch(token, late.data(), late.size());
    EXPECT_EQ(kept, memo.size());
    EXPECT_FALSE(memo.lookup(4, 1).hit());
}

// An answer computed before a clear is not stored after it.
TEST(MembershipMemoTest, ClearWinsOverAnAnswerComputedBeforeIt) {
    pqservice::MembershipMemo memo;
    const uint64_t key = utils::stockKey("SH", "600000");

    pqservice::MembershipMemo::Token missed = memo.lookup(1001, key);
    memo.clearAll();
    memo.store(missed, true);
    EXPECT_FALSE(memo.lookup(1001, key).hit());

    missed = memo.lookup(1001, key);
    memo.clear(1101);
    memo.store(missed, true);
    EXPECT_FALSE(memo.lookup(1001, key).hit());

    // A token whose lookup came after the clear stores; a later one replaces.
    memo.store(memo.lookup(1001, key), true);
    const pqservice::MembershipMemo::Token hit = memo.lookup(1001, key);
    ASSERT_TRUE(hit.hit());
    EXPECT_TRUE(hit.answer());
    memo.store(hit, false);
    ASSERT_TRUE(memo.lookup(1001, key).hit());
    EXPECT_FALSE(memo.lookup(1001, key).answer());
    EXPECT_EQ(1u, memo.size());
    // The answer went under the token's pair only.
    EXPECT_FALSE(memo.lookup(1002, key).hit());
    EXPECT_FALSE(memo.lookup(1001, utils::stockKey("SH", "600001")).hit());
}

// Many answers across ids: clear(id) takes exactly that id's answers and
// every other answer stays readable.
TEST(MembershipMemoTest, ClearOfOneIdKeepsTheOthers) {
    pqservice::MembershipMemo memo;
    for (int id = 1; id <= 20; ++id) {
        for (uint64_t k = 0; k < 500; ++k) memo.store(memo.lookup(id, k * 7919), (k + id) % 3 == 0);
    }
    EXPECT_EQ(10000u, memo.size());
    memo.clear(7);
    memo.clear(7);
    memo.clear(99);
    EXPECT_EQ(9500u, memo.size());
    for (int id = 1; id <= 20; ++id) {
        for (uint64_t k = 0; k < 500; ++k) {
            const pqservice::MembershipMemo::Token t = memo.lookup(id, k * 7919);
            ASSERT_EQ(id != 7, t.hit()) << id << " " << k;
            if (t.hit()) {
                ASSERT_EQ((k + id) % 3 == 0, t.answer()) << id << " " << k;
            }
        }
    }
    memo.clearAll();
    EXPECT_EQ(0u, memo.size());
}

// 1001: the listed market predicates, and "WSS" by exact text.
TEST_F(MembershipTest, AllSecuritiesMarkets) {
    const std::pair<const char*, bool> markets[] = {
        {"SH", true},   {"SZ", true},   {"HGT", true},   {"SGT", true},  {"BANK", true}, {"WSS", true},
        {"OTC", true},  {"NEEQ", true}, {"BJ", true},    {"WSSX", false}, {"WS", false}, {"wss", false},
        {"HK", false},  {"SHFE", false}, {"SOTC", false}, {"", false},
    };
    for (const auto& m : markets) {
        SCOPED_TRACE(m.first);
        EXPECT_EQ(m.second, in(m.first, "000001", 1001));
        EXPECT_EQ(m.second, inSys(m.first, "000001", 1001));
        EXPECT_EQ(m.second, cat->isStockInCategoryForTS(m.first, "000001", "", 1001));
    }
}

// 1101: a Beijing market counts through the dispatch, not through the item
// centre's entry point.
TEST_F(MembershipTest, AllStocksAndTheBeijingMarket) {
    struct Case {
        const char* market;
        const char* code;
        bool dispatch;
        bool sys;
    };
    const Case cases[] = {
        {"BJ", "889001", true, false},   // a Beijing subscription code: not a stock code
        {"BJ", "830001", true, true},    // a Beijing stock code
        {"NEEQ", "400001", true, true},  {"HGT", "00700", true, true},  {"SGT", "00700", true, true},
        {"SH", "600000", true, true},    {"SH", "019547", false, false}, {"HK", "00700", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.market) + "." + c.code);
        EXPECT_EQ(c.dispatch, in(c.market, c.code, 1101));
        EXPECT_EQ(c.dispatch, cat->isStockInCategoryForTS(c.market, c.code, "", 1101));
        EXPECT_EQ(c.sys, inSys(c.market, c.code, 1101));
    }
}

// 1605, 1607 and 1608 test the market by the Beijing mode first; 1606 and the
// item centre's entry point do not.
TEST_F(MembershipTest, BeijingModeRule) {
    struct Case {
        int mode;
        const char* market;
        bool member;
    };
    const Case cases[] = {
        {-1, "NEEQ", true}, {-1, "BJ", true}, {0, "NEEQ", true}, {0, "BJ", false},
        {1, "NEEQ", false}, {1, "BJ", true},  {3, "NEEQ", false}, {3, "BJ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.market);
        Access::setBjMarketMode(*cat, c.mode);
        cat->clearCategoryCache(-1);
        EXPECT_EQ(c.member, in(c.market, "889001", 1607));
        EXPECT_EQ(c.member, cat->isStockInCategoryForTS(c.market, "889001", "", 1607));
        EXPECT_EQ(c.member, base(*cat, c.market, "889001", 1607));
        EXPECT_EQ(c.member, in(c.market, "889001", 1608));
        EXPECT_EQ(c.member, in(c.market, "830001", 1605));
        // The host rule alone decides here.
        EXPECT_TRUE(inSys(c.market, "889001", 1607));
        EXPECT_EQ(pqservice::isTypedStock(1606, c.market, "889001", ""), in(c.market, "889001", 1606));
    }
    // With the mode passed, the host rule still decides.
    Access::setBjMarketMode(*cat, 1);
    cat->clearCategoryCache(-1);
    EXPECT_FALSE(in("BJ", "830001", 1607));
}

// The futures product test: the instrument must be known to the data centre
// and the category registered with the instrument's product as description.
TEST_F(MembershipTest, FuturesProductCategory) {
    dataCenter()->addInstrument(instrument("SHFE", "cu2506", "cu"));
    EXPECT_FALSE(in("SHFE", "cu2506", 60002));  // no record
    addProductCategory(*cat, 60002, "cu");
    EXPECT_FALSE(in("SHFE", "cu2506", 60002));  // memoised
    cat->clearCategoryCache(60002);
    EXPECT_TRUE(in("SHFE", "cu2506", 60002));
    EXPECT_TRUE(cat->isStockInCategoryForTS("SHFE", "cu2506", "", 60002));
    EXPECT_TRUE(base(*cat, "SHFE", "cu2506", 60002));

    addProductCategory(*cat, 60003, "al");
    EXPECT_FALSE(in("SHFE", "cu2506", 60003));
    EXPECT_FALSE(in("SHFE", "cu2507", 60002));  // not in the data centre
    EXPECT_FALSE(cat->isStockInCategoryForTS("SHFE", "cu2507", "", 60002));

    // The item centre's entry point compares the record's product itself.
    EXPECT_TRUE(cat->isStockInSysCategory(instrument("SHFE", "cu2599", "cu"), category(60009, "cu")));
    EXPECT_FALSE(cat->isStockInSysCategory(instrument("SHFE", "cu2599", "cu"), category(60009, "al")));
}

// Each rating range compares its own rating texts; a category whose text the
// data centre does not know has no members, not even unrated bonds.
TEST_F(MembershipTest, RatingCategories) {
    dataCenter()->setRatingCategoryMaps({{160001, "AAA"}}, {{163001, "AA+"}}, {{166001, "A"}});
    dataCenter()->setBondRating("019547", "AAA", "AA+", "A");
    dataCenter()->setBondRating("019548", "AA+", "AAA", "");
    struct Case {
        const char* code;
        int id;
        bool member;
    };
    const Case cases[] = {
        {"019547", 160001, true},  {"019547", 163001, true},  {"019547", 166001, true},
        {"019548", 160001, false}, {"019548", 163001, false}, {"019548", 166001, false},
        {"019547", 160002, false}, {"019547", 163002, false}, {"019547", 166002, false},
        {"999999", 160002, false}, {"999999", 166002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.id));
        EXPECT_EQ(c.member, in("SH", c.code, c.id));
        EXPECT_EQ(c.member, in("", c.code, c.id));  // by code alone
        EXPECT_EQ(c.member, base(*cat, "SZ", c.code, c.id));
    }
}

// The operand path: no member for the grouping, conditional and logic
// ranges; the script category service for the script-defined ids; the
// system test for the second logic range and the special sets.
TEST_F(MembershipTest, BasePath) {
    pqtest::ServiceFolder folder;
    folder.writeCategoryScript(
        "function initLuaCategory(db) end\n"
        "function writeBondInfo(list, db) end\n"
        "function queryThirdCategory(first, last, db) return StringVector() end\n"
        "function isStockInLuaCategory(market, code, name, id)\n"
        "  return (id == 10001 or id == 40000) and market == 'SH'\n"
        "end\n");
    utils::CSingletonT<pqservice::LuaCategory>::instance()->init(utils::CMySQLConf());

    EXPECT_TRUE(base(*cat, "SH", "600000", 10001));
    EXPECT_TRUE(base(*cat, "SH", "600000", 40000));
    EXPECT_FALSE(base(*cat, "SZ", "000001", 10001));
    // The dispatch sends script-defined ids to the system test.
    EXPECT_FALSE(in("SH", "600000", 10001));

    for (int id : {40001, 50000, 50001, 59998, 70001, 80000}) EXPECT_FALSE(base(*cat, "SH", "600000", id));
    EXPECT_FALSE(base(*cat, "SH", "600000", 120001));
    // 1001 is a system category; 131000 and 100001 take the system test here.
    EXPECT_TRUE(base(*cat, "SH", "600000", 1001));
    EXPECT_EQ(pqservice::isTypedStock(131000, "SH", "600000", ""), base(*cat, "SH", "600000", 131000));
    EXPECT_EQ(pqservice::isTypedStock(1253, "SH", "600000", ""), base(*cat, "SH", "600000", 1253));
}

// The item centre's entry point: null arguments, and the instrument's own
// exchange for abroad futures markets.
TEST_F(MembershipTest, SysCategoryEntryPoint) {
    EXPECT_FALSE(cat->isStockInSysCategory(CInstrumentDetailPtr(), category(1001)));
    EXPECT_FALSE(cat->isStockInSysCategory(instrument("SH", "600000"), boost::shared_ptr<CCategoryInfo>()));

    // An instrument of the abroad market "CME" whose own exchange is COMEX
    // is tested as a COMEX instrument.
    CInstrumentDetailPtr gold = instrument("CME", "GC2506", "GC", "COMEX");
    EXPECT_TRUE(cat->isStockInSysCategory(gold, category(102003)));
    EXPECT_FALSE(cat->isStockInSysCategory(gold, category(102002)));
    EXPECT_TRUE(cat->isStockInSysCategory(instrument("OF", "CL2506", "CL", "NYMEX"), category(102004)));
    // A domestic market keeps its own text.
    EXPECT_TRUE(cat->isStockInSysCategory(instrument("SH", "600000", "", "COMEX"), category(1101)));
}

}  // namespace
