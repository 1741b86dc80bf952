// Conditional-category questions from many threads while others reload the
// conditional categories, replace single conditions (loading item lists) and
// write the member tables. Answers of categories whose definition does not
// change may be false only while a reload has emptied the store; after the
// run every answer is checked exactly. It must pass under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CInstrumentDetail;
using pqservice::CInstrumentDetailPtr;
using pqservice::CppCategory;

#if defined(__SANITIZE_THREAD__)
const int kRounds = 40;
const int kQueriesPerReader = 3000;
#else
const int kRounds = 300;
const int kQueriesPerReader = 30000;
#endif
const int kReaders = 4;
const int kInstruments = 20;

// 50001: float volume 100 to 200 (codes 5 to 10); 50002: the item list of
// the script (codes 0 and 1), reloaded as a single condition too; 50003:
// scope of a logic grouping, never a member.
const char* const kScript = R"LUA(
local range = '{"LowerType": 1, "Lower": 100, "UpperType": 1, "Upper": 200}'
conditions = {
  ["50001"] = '{"description": {"ScopeCategoryID": 1101, "ConditionType": 2001, "ValueRange": ' .. range .. '}}',
  ["50002"] = '{"description": {"ScopeCategoryID": 1101, "ConditionType": 2910, "ValueRange": {}}}',
  ["50003"] = '{"description": {"ScopeCategoryID": 70001, "ConditionType": 9999, "ValueRange": {}}}',
}
function queryConditionalCategoryIds(param) return '{"ids": [50001, 50002, 50003]}' end
function queryConditionalCategory(id, param) return conditions[id] or "{}" end
function queryCategoryName(id, param) return "name " .. id end
function queryCategoryType(id, param) return "0" end
function queryCategoryInstitution(id, param) return "1" end
function queryCategoryItemIds(id, param)
  local v = StringVector()
  if id == "50002" then
    v:push_back('{"content":{"Markets":["SH","SH"],"Codes":["600000","600001"]}}')
  end
  return v
end
tables = 0
function updateConditionalCategoryTable(id, rows, param) tables = tables + 1 end
function updateConditionalCategoryTableFromLuaCategory(param, scope, id) end
function updateConditionalCategoryIndexTable(param) end
)LUA";

std::string code(int i) {
    char text[8];
    std::snprintf(text, sizeof(text), "6%05d", i);
    return text;
}

bool expected(int id, int i) {
    if (id == 50001) return i >= 5 && i <= 10;
    if (id == 50002) return i <= 1;
    return false;
}

class ConditionalConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        for (int i = 0; i < kInstruments; ++i) {
            CInstrumentDetailPtr p(new CInstrumentDetail());
            p->ExchangeID = "SH";
            p->InstrumentID = code(i);
            p->InstrumentName = p->InstrumentID;
            p->FloatVolumn = 20.0 * i;
            pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(p);
        }
        folder.writeCatalogueScript(kScript);
        // The other start-up steps find no script functions of theirs: keep
        // their lines out of the output.
        utils::CLogCenter::instance()->setLogEnabled(false);
        cat()->init(utils::CMySQLConf("SQLite3", "", 0, "", "", ":memory:"), -1, -1);
        utils::CLogCenter::instance()->setLogEnabled(true);
    }
    void TearDown() override {
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        pqtest::resetHost();
    }
    CppCategory* cat() { return utils::CSingletonT<CppCategory>::instance(); }

    pqtest::ServiceFolder folder;
};

TEST_F(ConditionalConcurrency, QuestionsDuringReloadsAndWrites) {
    CppCategory* c = cat();
    c->readConditionalCategoryIds();
    ASSERT_TRUE(c->isStockInCppCategory("SH", code(0), code(0), 50002));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            for (int q = 0; q < kQueriesPerReader; ++q) {
                const int i = (q * 7 + r) % kInstruments;
                const int id = 50001 + q % 3;
                const std::string s = code(i);
                bool answer = c->isStockInCppCategory("SH", s, s, id);
                if (answer && !expected(id, i)) ++wrong;
            }
        });
    }
    threads.emplace_back([&] {
        for (int k = 0; k < kRounds; ++k) {
            c->readConditionalCategoryIds();
            c->updateConditionalCategory(50002, "{\"description\": {\"ScopeCategoryID\": 1101, "
                                                "\"ConditionType\": 2910, \"ValueRange\": {}}}");
            c->clearCategoryCache(50002);
        }
    });
    threads.emplace_back([&] {
        for (int k = 0; k < kRounds / 4 + 1; ++k) {
            c->writeConditionalCategoryTable();
            c->writeCategoryConditionIndexTable();
            (void)c->getAllConditionalCategoryIds();
        }
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);

    c->readConditionalCategoryIds();
    for (int id = 50001; id <= 50003; ++id)
        for (int i = 0; i < kInstruments; ++i)
            EXPECT_EQ(c->isStockInCppCategory("SH", code(i), code(i), id), expected(id, i)) << id << " " << i;
}

}  // namespace
