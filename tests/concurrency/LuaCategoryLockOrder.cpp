// Lock order between the catalogue and the script category service.
//
// The catalogue's script runs under the catalogue's Lua lock and calls back
// into the catalogue ("isStockInCppCategory"). For a logic-grouping category
// (also one with an id of the grouping range) the dispatch evaluates the
// logic expression, whose script-defined operands (10001 to 40000) go through
// the base path to the script category service; a conditional category asks
// the service for its scope. So the catalogue's Lua lock is held while the
// service takes its own Lua lock, and the service must never call the
// catalogue while it holds its own. This test drives that path for real:
//   * the categories are set up through the catalogue's exported operations:
//     40001 (grouping range) "(10001)", also as a grouping list [10001] for
//     the grouping table writer; 50001, conditional with scope 10003 and a
//     float volume of at least 300; 50002, conditional with scope 10001 and
//     a bond period (a measure of the service) of at most 5; 70001
//     "(10001 & !10003) | (50001)"; 70002 "(70001 & !10001)" (a nested
//     logic group);
//   * catalogue threads: the catalogue's "getAllCateGoryType", whose script
//     asks "isStockInCppCategory" for every stock and each of these ids,
//     with the catalogue's Lua lock held; one of them also writes the
//     grouping table (the grouping test, then the catalogue's script);
//   * service threads: the service's membership test, its clears (the
//     value cache's too), setThirdCategory and
//     updateSingleCategoryStockGroup, called directly;
//   * one reader: the third categories and the catalogue's dispatch without
//     the catalogue's Lua lock.
// The service's script notes every question that came through the
// catalogue, so the test fails when the path does not reach the service.
// It must finish with the right answers and pass under ThreadSanitizer.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Log.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

#if defined(__SANITIZE_THREAD__)
const int kRounds = 100;
#else
const int kRounds = 400;
#endif
const int kShanghaiStocks = 16;             // SH 600000 to 600015, index = last two digits
const int kStocks = kShanghaiStocks + 1;    // and BJ 830001 (second code 430006), index 16
const int kBeijing = kShanghaiStocks;

std::string codeOf(int i) {
    char text[16];
    std::snprintf(text, sizeof(text), "%06d", 600000 + i);
    return text;
}

// The service script's categories: 10001 holds the codes whose last two
// digits are even, 10003 those divisible by 3, 10002 none. The Beijing stock
// is a member through its second code only.
bool in10001(int i) { return i == kBeijing || i % 2 == 0; }
bool in10003(int i) { return i == kBeijing || i % 3 == 0; }
double floatVolume(int i) { return i == kBeijing ? 1000.0 : 100.0 * i; }
// The bond period that the service's script gives: the last two digits of
// the (first) code modulo 8.
int bondPeriod(int i) { return i == kBeijing ? 1 : i % 8; }

// The catalogue's answers for the ids the catalogue script asks, as the bits
// of its mask: 40001 bit 0, 50001 bit 1, 70001 bit 2, 70002 bit 3, 50002
// bit 4.
bool in40001(int i) { return in10001(i); }
bool in50001(int i) { return in10003(i) && floatVolume(i) >= 300.0; }
bool in50002(int i) { return in10001(i) && bondPeriod(i) <= 5; }
bool in70001(int i) { return (in10001(i) && !in10003(i)) || in50001(i); }
bool in70002(int i) { return in70001(i) && !in10001(i); }
int expectedMask(int i) {
    return (in40001(i) ? 1 : 0) | (in50001(i) ? 2 : 0) | (in70001(i) ? 4 : 0) | (in70002(i) ? 8 : 0) |
           (in50002(i) ? 16 : 0);
}

const char* const kCatalogueScript = R"LUA(
local ids = {40001, 50001, 70001, 70002, 50002}
local stocks = {}
for i = 0, 15 do stocks[#stocks + 1] = {"SH", string.format("%06d", 600000 + i)} end
stocks[#stocks + 1] = {"BJ", "830001"}

-- "index:mask": the stock's memberships of the ids, one bit each, asked
-- through the published membership test.
function getAllCateGoryType(param)
  local v = StringVector()
  for index, stock in ipairs(stocks) do
    local mask, bit = 0, 1
    for _, id in ipairs(ids) do
      if isStockInCppCategory(stock[1], stock[2], "viaCatalogue", id) then mask = mask + bit end
      bit = bit * 2
    end
    v:push_back(tostring(index - 1) .. ":" .. tostring(mask))
  end
  return v
end

groupingRows = {}
groupingWrites = 0
function updateGroupingCategoryTable(id, rows, param)
  groupingRows[id] = rows
  groupingWrites = groupingWrites + 1
end
)LUA";

const char* const kServiceScript = R"LUA(
askedByCatalogue = {}
catalogueCalls = 0
groupUpdates = 0
periodAsked = {}
function initLuaCategory(param) end
function writeBondInfo(list, param) end
function queryThirdCategory(first, last, param)
  local v = StringVector()
  v:push_back('{"Category": {"CategoryID": 20001, "Name": "third"}}')
  return v
end
function isStockInLuaCategory(market, code, name, id)
  if name == "viaCatalogue" then
    catalogueCalls = catalogueCalls + 1
    askedByCatalogue[tostring(id) .. "|" .. code] = true
  end
  local n = tonumber(string.sub(code, -2))
  if id == 10001 then return n % 2 == 0 end
  if id == 10003 then return n % 3 == 0 end
  return false
end
function getBondPeriod(market, code)
  periodAsked[code] = true
  return tostring(tonumber(string.sub(code, -2)) % 8)
end
function updateSingleCategoryStockGroup(param, first, id, json)
  groupUpdates = groupUpdates + 1
end
)LUA";

// The value of a Lua expression as text ("<nil>" for nil, "<error> ..." on
// an error). Only while no other thread uses the state.
std::string luaText(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_dostring(L, ("return " + expression).c_str()) != 0) {
        const char* message = lua_tostring(L, -1);
        out = std::string("<error> ") + (message ? message : "?");
    } else if (lua_isnil(L, -1)) {
        out = "<nil>";
    } else {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out = text ? std::string(text, length) : "<not text>";
    }
    lua_settop(L, top);
    return out;
}

void addInstrument(const std::string& market, const std::string& code, const std::string& secondCode,
                   double volume) {
    pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = code;
    p->SecondCode = secondCode;
    p->FloatVolumn = volume;
    pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(p);
}

std::string logicTerms(const std::string& terms) { return "{\"m_logicCategory\": [" + terms + "]}"; }
std::string logicTerm(const std::string& ids, const std::string& ops) {
    return "{\"m_nCatalogID\": " + ids + ", \"m_logicalOperation\": " + ops + "}";
}

// One call of the catalogue's script: false when the call failed or an
// answer differs from the expected one.
bool catalogueAnswersRight(pqservice::CppCategory& catalogue, std::string& why) {
    boost::unordered_map<int, pqservice::EZvCategoryTradeType> masks;
    if (!catalogue.getAllCateGoryType(masks)) {
        why = "getAllCateGoryType failed";
        return false;
    }
    if (masks.size() != static_cast<std::size_t>(kStocks)) {
        why = "getAllCateGoryType gave " + std::to_string(masks.size()) + " stocks";
        return false;
    }
    for (int i = 0; i < kStocks; ++i) {
        auto it = masks.find(i);
        if (it == masks.end() || static_cast<int>(it->second) != expectedMask(i)) {
            why = "stock " + std::to_string(i) + ": mask " +
                  (it == masks.end() ? std::string("none") : std::to_string(static_cast<int>(it->second))) +
                  ", expected " + std::to_string(expectedMask(i));
            return false;
        }
    }
    return true;
}

// Whether the service's script was asked (id, code) through the catalogue.
bool askedByCatalogue(lua_State* service, int id, const std::string& code) {
    return luaText(service, "tostring(askedByCatalogue['" + std::to_string(id) + "|" + code + "'])") == "true";
}

TEST(LuaCategoryLockOrder, CatalogueScriptReachesTheServiceWhileServiceCallsRun) {
    pqtest::resetHost();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    utils::CSingletonT<pqservice::CppCategory>::release();
    {
        pqtest::ServiceFolder folder;
        folder.writeCatalogueScript(kCatalogueScript);
        folder.writeCategoryScript(kServiceScript);
        utils::CMySQLConf conf("SQLite3", "", 0, "tester", "secret", "risk.db");
        for (int i = 0; i < kShanghaiStocks; ++i) addInstrument("SH", codeOf(i), "", floatVolume(i));
        addInstrument("BJ", "830001", "430006", floatVolume(kBeijing));

        // Both singletons exist before any thread starts. The catalogue's
        // start-up asks for script functions this script does not define, so
        // its lines are kept out of the output.
        pqservice::LuaCategory* service = pqservice::LuaCategory::instance();
        pqservice::CppCategory* catalogue = pqservice::CppCategory::instance();
        service->setWriteBondIssue(false);
        service->init(conf);
        utils::CLogCenter::instance()->setLogEnabled(false);
        catalogue->init(conf, 1, 0);
        utils::CLogCenter::instance()->setLogEnabled(true);
        lua_State* serviceState = service->luaState();
        lua_State* catalogueState = catalogue->luaState();
        ASSERT_NE(serviceState, nullptr);
        ASSERT_NE(catalogueState, nullptr);

        // The user categories, through the catalogue's exported operations.
        catalogue->updateGroupingCategory(40001, R"({"description": {"SubCategoryIDs": [10001]}})");
        catalogue->updateLogicGroupingCategory(40001, logicTerms(logicTerm("[10001]", "[0]")));
        catalogue->updateConditionalCategory(
            50001, R"({"description": {"CategoryID": 50001, "ScopeCategoryID": 10003, "ConditionType": 2001,)"
                   R"( "ValueRange": {"LowerType": 1, "Lower": 300, "UpperType": 0}}})");
        catalogue->updateLogicGroupingCategory(
            70001, logicTerms(logicTerm("[10001, 10003]", "[0, 2]") + ", " + logicTerm("[50001]", "[1]")));
        catalogue->updateLogicGroupingCategory(70002, logicTerms(logicTerm("[70001, 10001]", "[0, 2]")));
        ASSERT_EQ(catalogue->getAllLogicGroupingCategoryIds(), (std::vector<int>{40001, 70001, 70002}));
        catalogue->updateConditionalCategory(
            50002, R"({"description": {"CategoryID": 50002, "ScopeCategoryID": 10001, "ConditionType": 2913,)"
                   R"( "ValueRange": {"LowerType": 0, "UpperType": 1, "Upper": 5}}})");
        ASSERT_EQ(catalogue->getAllConditionalCategoryIds(), (std::vector<int>{50001, 50002}));

        // Alone first: the catalogue's script gets the right answers, and
        // each of them was asked of the service's script on the way.
        std::string why;
        ASSERT_TRUE(catalogueAnswersRight(*catalogue, why)) << why;
        for (int i = 0; i < kShanghaiStocks; ++i) {
            EXPECT_TRUE(askedByCatalogue(serviceState, 10001, codeOf(i))) << codeOf(i);
            EXPECT_TRUE(askedByCatalogue(serviceState, 10003, codeOf(i))) << codeOf(i);
        }
        for (const char* code : {"830001", "430006"}) {
            EXPECT_TRUE(askedByCatalogue(serviceState, 10001, code)) << code;
            EXPECT_TRUE(askedByCatalogue(serviceState, 10003, code)) << code;
        }
        EXPECT_FALSE(askedByCatalogue(serviceState, 10002, codeOf(0)));
        // The measure of 50002 is asked for the members of its scope only.
        for (int i = 0; i < kShanghaiStocks; ++i) {
            EXPECT_EQ(luaText(serviceState, "tostring(periodAsked['" + codeOf(i) + "'])"),
                      in10001(i) ? "true" : "nil")
                << codeOf(i);
        }
        EXPECT_EQ(luaText(serviceState, "tostring(periodAsked['830001'])"), "true");
        const std::string callsBefore = luaText(serviceState, "catalogueCalls");

        // Together. Failure lines of either service would show here.
        utils::CLogCapture capture;
        std::atomic<int> wrong{0};
        std::atomic<bool> firstWhyTaken{false};
        std::string firstWhy;
        auto fail = [&](const std::string& reason) {
            ++wrong;
            bool expected = false;
            if (firstWhyTaken.compare_exchange_strong(expected, true)) firstWhy = reason;
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < kRounds; ++r) {
                    // Without the memos every question goes down again; a
                    // question for 10003 comes from the catalogue's path only.
                    catalogue->clearCategoryCache(-1);
                    service->clearCategoryCache(10003);
                    std::string reason;
                    if (!catalogueAnswersRight(*catalogue, reason)) fail("catalogue script: " + reason);
                    if (t == 1 && r % 4 == 0) catalogue->writeGroupingCategoryTable();
                }
            });
        }
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < kRounds; ++r) {
                    for (int i = 0; i < kShanghaiStocks; ++i) {
                        if (service->isStockInLuaCategory("SH", codeOf(i), "direct", 10001) != in10001(i))
                            fail("service 10001 " + codeOf(i));
                        if (service->isStockInLuaCategory("SH", codeOf(i), "direct", 10002))
                            fail("service 10002 " + codeOf(i));
                    }
                    if (service->isStockInLuaCategory("BJ", "830001", "direct", 10001) != true)
                        fail("service 10001 BJ 830001");
                    if (t == 0) {
                        service->clearCategoryCache(r % 2 == 0 ? 10001 : -1);
                        service->clearDoubleCache();
                        service->setThirdCategory(20001, 40001);
                    } else {
                        service->clearCustomCategoryCache();
                        if (!service->updateSingleCategoryStockGroup(1, r % 2 == 0 ? 10002 : 10003,
                                                                     {{"SH", {codeOf(r % kShanghaiStocks)}}})) {
                            fail("updateSingleCategoryStockGroup");
                        }
                    }
                }
            });
        }
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds * 4; ++r) {
                boost::shared_ptr<pqservice::CCategoryInfo> third = service->getThirdCategory(20001);
                if (!third || third->m_strName != "third") fail("third category 20001");
                if (service->getThirdCategory().size() != 1u) fail("third categories");
                const int i = r % kStocks;
                const std::string market = i == kBeijing ? "BJ" : "SH";
                const std::string code = i == kBeijing ? "830001" : codeOf(i);
                if (catalogue->isStockInCppCategory(market, code, "reader", 70001) != in70001(i))
                    fail("reader 70001 " + code);
                if (catalogue->isStockInCppCategory(market, code, "reader", 50001) != in50001(i))
                    fail("reader 50001 " + code);
                if (catalogue->isStockInCppCategory(market, code, "reader", 50002) != in50002(i))
                    fail("reader 50002 " + code);
            }
        });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0) << "first: " << firstWhy;

        std::vector<std::string> problems;
        for (const utils::CapturedLog& line : capture.lines()) {
            if (line.level >= utils::LOG_WARN) problems.push_back(line.message);
        }
        EXPECT_EQ(problems, std::vector<std::string>{});

        // The catalogue's path went on reaching the service's script while
        // the other threads ran.
        EXPECT_GT(std::stoi(luaText(serviceState, "catalogueCalls")), std::stoi(callsBefore));
        EXPECT_EQ(luaText(serviceState, "groupUpdates"), std::to_string(kRounds));

        // The grouping table: the members of 10001 among the host's stocks.
        EXPECT_EQ(luaText(catalogueState, "groupingWrites"), std::to_string((kRounds + 3) / 4));
        const std::string rows = luaText(catalogueState, "groupingRows['40001']");
        for (int i = 0; i < kShanghaiStocks; ++i) {
            EXPECT_EQ(rows.find("\"" + codeOf(i) + "\"") != std::string::npos, in10001(i)) << codeOf(i) << " " << rows;
        }
        EXPECT_NE(rows.find("\"830001\""), std::string::npos) << rows;
    }
    utils::CSingletonT<pqservice::CppCategory>::release();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    pqtest::resetHost();
}

}  // namespace
