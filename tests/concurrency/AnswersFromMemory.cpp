// Answers the script category service holds in memory never wait for its
// script: while one thread's script call is held inside the script (in a C
// function that waits until the test lets it go), another thread gets the
// memoised membership answers, the cached values and the answers of the
// maps. The test records whether those answers came before the script was
// let go; it lets the script go in any case (after a long wait when the
// answers do not come), so a getter that waits for the script fails the
// test instead of hanging it.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Singleton.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::LuaCategory;

// The gate the script waits at: "entered" once a script call is inside it,
// "released" when the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};
Gate* g_gate = nullptr;

int waitAtGate(lua_State*) {
    std::unique_lock<std::mutex> lock(g_gate->mutex);
    g_gate->entered = true;
    g_gate->changed.notify_all();
    g_gate->changed.wait(lock, [] { return g_gate->released; });
    return 0;
}

const char* const kScript = R"LUA(
function initLuaCategory(db) end
function writeBondInfo(list, db) end
function queryThirdCategory(first, last, db) return StringVector() end
function isStockInLuaCategory(market, code, name, id)
  if id == 19999 then waitAtGate() return true end
  return id == 10001 and code == '600000'
end
function getDuration(market, code) return '2.5' end
function getStartTradeDate(market, code) return '20200102' end
function getIssueId(market, code) return 'I1' end
function getIssueName(market, code) return 'issue one' end
function queryHGTVersusStock(db) return '{"AtoH":["SH600000","HK|00700"],"HtoA":["HK00700","SH|600000"]}' end
function queryAHShareInfo(db) return '{"AHStockFloatVol":["SH600000",5],"AHStockTotalVol":["SH600000",9]}' end
function getStrategyId(number) return 'S' .. number end
)LUA";

class AnswersFromMemory : public ::testing::Test {
protected:
    void SetUp() override {
        utils::CSingletonT<LuaCategory>::release();
        g_gate = &gate;
        folder.writeCategoryScript(kScript);
        service().init(utils::CMySQLConf());
        ASSERT_NE(service().luaState(), nullptr);
        lua_register(service().luaState(), "waitAtGate", &waitAtGate);
    }
    void TearDown() override {
        utils::CSingletonT<LuaCategory>::release();
        g_gate = nullptr;
    }
    static LuaCategory& service() { return *utils::CSingletonT<LuaCategory>::instance(); }

    pqtest::ServiceFolder folder;
    Gate gate;
};

TEST_F(AnswersFromMemory, MemoCacheAndMapAnswersComeWhileAScriptCallIsHeld) {
    LuaCategory& s = service();
    // Fill the memory: a memoised answer of each value, cached values, the maps.
    ASSERT_TRUE(s.isStockInLuaCategory("SH", "600000", "", 10001));
    ASSERT_FALSE(s.isStockInLuaCategory("SH", "600001", "", 10001));
    double duration = 0;
    ASSERT_TRUE(s.getDuration("SH", "019547", duration));
    std::string text;
    ASSERT_TRUE(s.getStartTradeDate("SH", "019547", text));
    std::string issueId, issueName;
    ASSERT_TRUE(s.getIssueData("SH", "019547", issueId, issueName));
    ASSERT_TRUE(s.getStrategyId(7, text));
    ASSERT_TRUE(s.updateAHVersusStock());
    ASSERT_TRUE(s.updateAHStockInfo());
    boost::shared_ptr<pqservice::CStockDetail> detail(new pqservice::CStockDetail());
    detail->m_strMarket = "SH";
    detail->m_strCode = "600000";
    detail->m_strIndustryId = "C1";
    s.updateIndustyInfos({{"C1", "banks"}}, {{"600000", detail}});

    std::thread held([&] { s.isStockInLuaCategory("SH", "600000", "", 19999); });
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.entered; });
    }

    std::atomic<bool> answered(false);
    std::atomic<bool> answeredBeforeRelease(false);
    std::atomic<int> wrong(0);
    std::thread asker([&] {
        auto check = [&](bool ok) {
            if (!ok) ++wrong;
        };
        check(s.isStockInLuaCategory("SH", "600000", "", 10001));
        check(!s.isStockInLuaCategory("SH", "600001", "", 10001));
        double value = 0;
        check(s.getDuration("SH", "019547", value) && value == 2.5);
        std::string out;
        check(s.getStartTradeDate("SH", "019547", out) && out == "20200102");
        std::string id, name;
        check(s.getIssueData("SH", "019547", id, name) && id == "I1" && name == "issue one");
        check(s.getStrategyId(7, out) && out == "S7");
        std::string market, code;
        check(s.getAHVersusStock("SH600000", market, code) && market == "HGT" && code == "00700");
        check(s.getAtoHStockVolume("SH", "600000", 2009, value) && value == 9);
        check(s.getStockDetail("SH", "600000") == detail);
        check(s.getIndustryNameById("C1") == "banks");
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            answeredBeforeRelease = !gate.released;
            answered = true;
        }
        gate.changed.notify_all();
    });

    {
        // A long wait bounds the test when an answer waits for the script;
        // it is no measure of speed.
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait_for(lock, std::chrono::seconds(20), [&] { return answered.load(); });
        gate.released = true;
    }
    gate.changed.notify_all();
    asker.join();
    held.join();
    EXPECT_TRUE(answeredBeforeRelease.load()) << "an answer from memory waited for the script";
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
