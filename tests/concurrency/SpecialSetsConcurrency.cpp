// The sets that the host or a loader replaces while membership questions go
// on: the AB-share set, the component-stock sets, the industry members and
// the custom item lists of a conditional category. Readers check answers
// that hold in every state the writers pass through. It must pass under
// ThreadSanitizer too.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CppCategory;

#if defined(__SANITIZE_THREAD__)
const int kRounds = 300;
#else
const int kRounds = 3000;
#endif
const int kReaders = 4;
const int kConditionalId = 55001;

// The script's member lists grow by one code per call; the first call lists
// 600000 only.
const char* const kScript = R"lua(
itemCalls = 0
function queryCategoryItemIds(id, param)
    local out = StringVector()
    out:push_back('{"content":{"Markets":["SH"],"Codes":["600000"]}}')
    out:push_back('{"content":{"Markets":["SH"],"Codes":["' .. tostring(600000 + itemCalls % 50) .. '"]}}')
    itemCalls = itemCalls + 1
    return out
end
)lua";

class SpecialSetsConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        folder.writeCatalogueScript(kScript);
        for (int i = 0; i < 50; ++i) {
            pqservice::CInstrumentDetailPtr stock(new pqservice::CInstrumentDetail());
            stock->ExchangeID = "SH";
            stock->InstrumentID = std::to_string(600000 + i);
            pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(stock);
        }
        // The other start-up steps find no script functions: keep their lines out.
        utils::CLogCenter::instance()->setLogEnabled(false);
        utils::CMySQLConf conf;
        conf.m_strDatabase = folder.root() + "/service.db";
        cat().init(conf, -1, -1);
        utils::CLogCenter::instance()->setLogEnabled(true);
    }
    void TearDown() override {
        // The catalogue leaves its Lua state to the process; the test closes it.
        if (lua_State* L = cat().luaState()) lua_close(L);
        utils::CSingletonT<CppCategory>::release();
        pqtest::resetHost();
    }
    CppCategory& cat() { return *utils::CSingletonT<CppCategory>::instance(); }

    pqtest::ServiceFolder folder;
};

uint64_t key(const std::string& code) { return utils::stockKey("SH", code); }

TEST_F(SpecialSetsConcurrency, SetsAreReadWhileTheyAreReplaced) {
    // Always in every set: 600000. Never: 699999. Others come and go.
    const std::set<uint64_t> first = {key("600000"), key("600001")};
    const std::set<uint64_t> second = {key("600000"), key("600002")};
    std::map<std::string, boost::shared_ptr<pqservice::CStockDetail>> details;
    boost::shared_ptr<pqservice::CStockDetail> always(new pqservice::CStockDetail());
    always->m_strMarket = "SH";
    always->m_strCode = "600000";
    details["SH|600000"] = always;
    cat().updateAbInstruments(first);
    cat().updateComponentStockInstruments({{1254, first}});
    cat().updateIndustryCategory({{100001, details}});

    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            int i = 0;
            while (!stop.load()) {
                const std::string code = std::to_string(600001 + (i++ + r) % 2);
                if (!cat().isStockInAbCategory(key("600000")) || cat().isStockInAbCategory(key("699999"))) ++wrong;
                if (!cat().isStockInComponentStockCategory(1254, key("600000")) ||
                    cat().isStockInComponentStockCategory(1255, key("600000")))
                    ++wrong;
                if (!cat().isIndustryCategory("SH", "600000", 100001)) ++wrong;
                // Answers that vary are asked too: any answer will do.
                cat().isStockInAbCategory(key(code));
                cat().isIndustryCategory("SH", code, 100001);
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        cat().updateAbInstruments(round % 2 ? first : second);
        cat().updateComponentStockInstruments({{1254, round % 2 ? first : second}, {1256, first}});
        boost::shared_ptr<pqservice::CStockDetail> extra(new pqservice::CStockDetail());
        extra->m_strMarket = "SH";
        extra->m_strCode = std::to_string(601000 + round);
        cat().updateIndustryCategory({{100001, {{"x", extra}}}, {100002 + round % 7, details}});
    }
    stop.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(cat().isIndustryCategory("SH", std::to_string(601000 + kRounds - 1), 100001));
}

TEST_F(SpecialSetsConcurrency, CustomItemListsAreReadWhileTheyGrow) {
    const std::string condition = "{\"description\":{\"ScopeCategoryID\":1001,\"ConditionType\":2910}}";
    cat().updateConditionalCategory(kConditionalId, condition);
    ASSERT_TRUE(cat().isStockInCppCategory("SH", "600000", "", kConditionalId));

    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            int i = 0;
            while (!stop.load()) {
                cat().clearCategoryCache(kConditionalId);
                if (!cat().isStockInCppCategory("SH", "600000", "", kConditionalId)) ++wrong;
                cat().isStockInCppCategory("SH", std::to_string(600001 + (i++ + r) % 49), "", kConditionalId);
            }
        });
    }
    for (int round = 0; round < kRounds / 3; ++round) cat().updateConditionalCategory(kConditionalId, condition);
    stop.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every code the lists named is a member now: the lists only grow.
    cat().clearCategoryCache(-1);
    for (int i = 0; i < 50 && i <= kRounds / 3; ++i)
        EXPECT_TRUE(cat().isStockInCppCategory("SH", std::to_string(600000 + i), "", kConditionalId)) << i;
}

}  // namespace
