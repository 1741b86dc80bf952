// Grouping and logic-grouping categories used from many threads while one
// thread replaces their definitions, deletes them and clears the memo, and
// another writes the grouping tables. Cycle tests of different threads must
// not mix their visit marks. It must pass under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/records/GroupRecords.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CppCategory;

#if defined(__SANITIZE_THREAD__)
const int kRounds = 150;
#else
const int kRounds = 1500;
#endif
const int kReaders = 4;

std::string logic(const std::string& ids, const std::string& ops) {
    return "{\"m_logicCategory\": [{\"m_nCatalogID\": " + ids + ", \"m_logicalOperation\": " + ops + "}]}";
}

class GroupingConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        for (const char* code : {"600000", "600001"}) add("SH", code);
        for (const char* code : {"000001", "300001"}) add("SZ", code);
    }
    void TearDown() override {
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        pqtest::resetHost();
    }
    static void add(const std::string& market, const std::string& code) {
        pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
        p->ExchangeID = market;
        p->InstrumentID = code;
        pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(p);
    }
    static CppCategory& cat() { return *utils::CSingletonT<CppCategory>::instance(); }
};

TEST_F(GroupingConcurrency, DefinitionsChangeWhileMembersAreTested) {
    CppCategory& c = cat();
    c.updateLogicGroupingCategory(70002, logic("[70001, 1012]", "[0, 2]"));  // (70001 & !1012)
    // A fixed part of the topology: one chain without a cycle, one cycle.
    c.updateLogicGroupingCategory(131000, logic("[131001]", "[0]"));
    c.updateLogicGroupingCategory(131001, logic("[1002]", "[0]"));
    c.updateLogicGroupingCategory(131500, logic("[1002]", "[0]"));
    c.updateLogicGroupingCategory(131501, logic("[131500]", "[0]"));

    // log4cxx makes its level objects on first use, without a lock: the
    // first log lines are written before the threads start.
    c.writeGroupingCategoryTable();
    c.readLogicGroupingCategoryIds(70003, 0);

    std::atomic<bool> done{false};
    std::atomic<int> wrongCycleAnswers{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            const bool shanghai = round % 2 == 0;
            c.updateLogicGroupingCategory(70001, logic(shanghai ? "[1002]" : "[1003]", "[0]"));
            c.updateGroupingCategory(40001, shanghai ? R"({"description": {"SubCategoryIDs": [1002]}})"
                                                     : R"({"description": {"SubCategoryIDs": [1003, 1012]}})");
            c.updateLogicGroupingCategory(70003, logic("[70002, 50001]", "[0, 1]"));
            c.readLogicGroupingCategoryIds(70003, 0);
            c.clearCategoryCache(round % 3 == 0 ? -1 : 70002);
        }
        done = true;
    });
    threads.emplace_back([&] {
        while (!done) c.writeGroupingCategoryTable();  // no Lua state: the scans only
    });
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            boost::shared_ptr<pqservice::CGroupCategorySubInfo> sub(new pqservice::CGroupCategorySubInfo());
            sub->m_vecCategoryIds = {10005, 1002};
            sub->m_vecFlags = {1, 0};
            const std::vector<boost::shared_ptr<pqservice::CGroupCategorySubInfo>> subs{sub};
            while (!done) {
                for (int id : {70001, 70002, 70003, 40001, 131000}) {
                    c.isStockInCppCategory("SH", "600000", "", id);
                    c.isStockInCppCategory("SZ", "300001", "", id);
                }
                c.isStockInGroupCategory("SH", "600000", "", subs, {{10005, {"SZ:000001"}}});
                c.getAllLogicGroupingCategoryIds();
                c.getAllGroupingCategoryIds();
                // Ids of its own on each thread, on top of the shared part.
                const int own = 71000 + r;
                if (!c.testUpdateNestCategoryTopologyCircular(own, own, {131000, 70002})) ++wrongCycleAnswers;
                if (c.testUpdateNestCategoryTopologyCircular(131500, 131500, {131501})) ++wrongCycleAnswers;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrongCycleAnswers.load(), 0);

    // The last definitions hold once the memo is cleared: 70001 = (1003).
    c.clearCategoryCache(-1);
    EXPECT_FALSE(c.isStockInCppCategory("SH", "600000", "", 70001));
    EXPECT_TRUE(c.isStockInCppCategory("SZ", "000001", "", 70001));
    EXPECT_FALSE(c.isStockInCppCategory("SH", "600000", "", 70002));
    EXPECT_TRUE(c.isStockInCppCategory("SZ", "000001", "", 70002));
    EXPECT_FALSE(c.isStockInCppCategory("SZ", "300001", "", 70002));  // ChiNext
    EXPECT_EQ(c.getAllLogicGroupingCategoryIds(), (std::vector<int>{70001, 70002, 131000, 131001, 131500, 131501}));
}

}  // namespace
