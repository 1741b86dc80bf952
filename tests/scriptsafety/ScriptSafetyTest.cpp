// No Lua error reaches the host: every operation family that calls a script
// survives a script whose globals are guarded by a raising metatable ("strict
// globals") and a script that lacks the function, logs its own line and ends
// with its failure value; the entry points survive a refused allocation and a
// raising finalizer at any point of the call; the rule-checker bindings
// survive a guarded state.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "rulechecker/RuleChecker.h"
#include "host/vkbase/RuleCheckerState.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/LuaFaults.h"

namespace pqservice {
struct CppCategoryTestAccess::Local {
    static void initWindCategories(CppCategory& c) { c.initWindCategories(); }
    static void initOldFutureCategorys(CppCategory& c) { c.initOldFutureCategorys(); }
};
}  // namespace pqservice

namespace pqtest {
namespace {

using pqservice::CppCategory;
using pqservice::LuaCategory;
using Local = pqservice::CppCategoryTestAccess::Local;

// Every read of an undefined global and every new global raises. Running the
// file again (the script category service runs it at each init) finds the
// guard in place and changes nothing.
const char* const kStrictGlobals = R"lua(
if getmetatable(_G) == nil then
  setmetatable(_G, {
    __index = function(_, name) error("strict: undefined global " .. tostring(name), 0) end,
    __newindex = function(_, name) error("strict: assignment to undeclared global " .. tostring(name), 0) end,
  })
end
)lua";

const char* const kMissing = "attempt to call a nil value";

std::string strictRead(const std::string& name) { return "strict: undefined global " + name; }
std::string strictWrite(const std::string& name) { return "strict: assignment to undeclared global " + name; }

// "{msg}" in a format stands for the Lua message of the failure.
std::string fill(std::string format, const std::string& message) {
    const std::string mark = "{msg}";
    for (std::size_t at = format.find(mark); at != std::string::npos; at = format.find(mark))
        format.replace(at, mark.size(), message);
    return format;
}

class ScriptSafety : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        conf.m_strPassword.clear();
        Access::setConf(cat(), conf);
    }
    void TearDown() override {
        if (lua_State* L = luaCategory().luaState()) lua_close(L);
        CatalogueTest::TearDown();
    }

    LuaCategory& luaCategory() { return *LuaCategory::instance(); }

    // Both services on the same script: the catalogue's state made on it and
    // the script category service initialised (bond issue list off).
    // Each start begins from fresh states and an empty membership memo.
    void start(const std::string& lua) {
        if (lua_State* L = luaCategory().luaState()) lua_close(L);
        utils::CSingletonT<LuaCategory>::release();
        Access::closeLua(cat());
        cat().clearCategoryCache(-1);
        loadScript(lua);
        folder.writeCategoryScript(lua);
        luaCategory().setWriteBondIssue(false);
        luaCategory().init(conf);
        ASSERT_NE(cat().luaState(), nullptr);
        ASSERT_NE(luaCategory().luaState(), nullptr);
    }
};

// One operation: what it calls, how it ends, and its log lines at WARN and
// above, "[operation] text" with {msg} for the Lua message.
struct Row {
    const char* label;
    std::function<bool()> run;  // true when the operation ended with its failure value
    std::vector<std::string> lines;
    // The Lua message under the strict guard, where the first failure is not
    // the look-up of the row's script function.
    std::string strictMessage;
    std::string scriptFunction;
    int level = utils::LOG_ERROR;  // of the failure's lines
};

TEST_F(ScriptSafety, EveryScriptCallingFamilySurvivesStrictGlobalsAndMissingFunctions) {
    const std::string cpp = "[pqservice::CppCategory::";
    const std::string lua = "[pqservice::LuaCategory::";
    const std::string generic = "execute function run lua runtime error, run script error {msg} when luabind";
    // An operation without a result: completing is its failure value.
    auto completes = [](std::function<void()> op) -> std::function<bool()> {
        return [op] {
            op();
            return true;
        };
    };
    const std::vector<Row> rows = {
        // The catalogue.
        {"generic, text result",
         [&] { return cat().getBondInfo("SH", "019547").empty(); },
         {cpp + "getBondInfo] " + generic}, "", "getBondInfo"},
        {"generic, global set before a call without result",
         completes([&] { cat().queryBondInfo("{}"); }),
         {cpp + "queryBondInfo] " + generic}, strictWrite("g_bAutoUpdateBond"), "queryBondInfo"},
        {"short, list result",
         [&] {
             std::vector<boost::shared_ptr<pqservice::IData>> out;
             cat().queryBondValuationDatas(out);
             return out.empty();
         },
         {cpp + "queryBondValuationDatas] error = lua runtime error, script error = {msg}"}, "",
         "queryBondValuationDatasBson"},
        {"generic, reader",
         [&] {
             boost::unordered_map<int, pqservice::EZvCategoryTradeType> out;
             return !cat().getAllCateGoryType(out);
         },
         {cpp + "getAllCateGoryType] " + generic}, "", "getAllCateGoryType"},
        {"generic, writer without result",
         completes([&] { cat().writeCategoryIndexTable(); }),
         {cpp + "writeCategoryIndexTable] " + generic}, "", "updateCategoryIndexTable"},
        {"named",
         completes([&] {
             Access::ftBase(cat()) = {{"SHFE", 3000}};
             Local::initOldFutureCategorys(cat());
         }),
         {cpp + "initOldFutureCategorys] run lua func [queryFtCategories] error, {msg}"}, "", "queryFtCategories",
         utils::LOG_INFO},
        {"named, [cpp]",
         completes([&] { Local::initWindCategories(cat()); }),
         {cpp + "initWindCategories] [cpp] run lua func [queryWindCategories] error, {msg}"}, "",
         "queryWindCategories"},
        // The script category service, also reached through the catalogue.
        {"issuer category through the catalogue",
         [&] { return !cat().isStockInCppCategory("SH", "019547", "x", 120001); },
         {lua + "getIssueData] [lua] run lua func [getIssueData] error, {msg}"}, "", "getIssueId"},
        {"script-defined category",
         [&] { return !luaCategory().isStockInLuaCategory("SH", "600000", "x", 10001); },
         {lua + "isStockInLuaCategory] [lua] run lua func [isStockInLuaCategory] error, {msg}"}, "",
         "isStockInLuaCategory"},
        {"cached",
         [&] {
             std::string out;
             return !luaCategory().getStartTradeDate("SH", "019547", out);
         },
         {lua + "getStartTradeDate] [lua] run lua error [getStartTradeDate] lua runtime error"}, "",
         "getStartTradeDate"},
        {"cached, named",
         [&] {
             double out = 0;
             return !luaCategory().getVOL_AVG("SH", "600000", out, "5");
         },
         {lua + "getVOL_AVG] [lua] run lua func [getVOL_AVG] error, {msg}"}, "", "getVOL_AVG"},
        {"plain",
         [&] {
             std::string out;
             return !luaCategory().getCorporateRating("SH", "019547", out);
         },
         {lua + "getCorporateRating] " + generic}, "", "getCompanyCredit"},
        {"named, list result",
         [&] { return luaCategory().getLuaCategoryIDs().empty(); },
         {lua + "getLuaCategoryIDs] [lua] run lua func [getLuaCategoryIds] error, {msg}"}, "", "getLuaCategoryIds"},
        {"named, without result",
         [&] {
             std::string unused;
             return !luaCategory().initSysType(1, unused);
         },
         {lua + "initSysType] [lua] run lua func [initCategoryTable] error, {msg}"}, "", "initCategoryTable"},
        {"text loader",
         [&] {
             luaCategory().initBondIssuerInfos();
             return luaCategory().getBondIssuerInfoById("A").empty();
         },
         {lua + "initBondIssuerInfos] error = lua runtime error, script error = {msg}"}, "", "queryBondIssuerInfos"},
        {"list loader",
         completes([&] { luaCategory().initOTCFundPlanInfoBson(); }),
         {lua + "initOTCFundPlanInfoBson] " + generic}, "", "queryOTCFundPlanInfoBson"},
        {"init: calls without result, then the third categories",
         completes([&] { luaCategory().init(conf); }),
         {lua + "init] [lua] run lua func [initLuaCategory] error, {msg}",
          lua + "setThirdCategory] [lua] run lua func [queryThirdCategory] error, {msg}"},
         "", ""},
    };

    struct Variant {
        const char* label;
        std::string script;
        bool strict;
    };
    for (const Variant& variant : {Variant{"strict globals", kStrictGlobals, true}, Variant{"no functions", "", false}}) {
        SCOPED_TRACE(variant.label);
        start(variant.script);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            utils::CLogCapture capture;
            const int catalogueTop = lua_gettop(cat().luaState());
            const int serviceTop = lua_gettop(luaCategory().luaState());
            EXPECT_TRUE(row.run());
            EXPECT_EQ(lua_gettop(cat().luaState()), catalogueTop);
            EXPECT_EQ(lua_gettop(luaCategory().luaState()), serviceTop);

            std::vector<std::string> expected;
            for (std::size_t i = 0; i < row.lines.size(); ++i) {
                std::string message = kMissing;
                if (variant.strict) {
                    // init's lines: initLuaCategory, then queryThirdCategory.
                    const std::string name = row.scriptFunction.empty()
                                                 ? (i == 0 ? "initLuaCategory" : "queryThirdCategory")
                                                 : row.scriptFunction;
                    message = row.strictMessage.empty() ? strictRead(name) : row.strictMessage;
                }
                expected.push_back(fill(row.lines[i], message));
            }
            std::vector<std::string> logged;
            const std::vector<utils::CapturedLog> lines = capture.lines();
            const std::vector<std::string> messages = capture.messages();
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].level < std::min(row.level, static_cast<int>(utils::LOG_WARN))) continue;
                EXPECT_EQ(lines[i].level, row.level) << messages[i];
                logged.push_back(messages[i]);
            }
            EXPECT_EQ(logged, expected);
        }
    }
}

// An entry point under an injected fault: run(code, under) makes the call
// inside under(...) (the fault is armed only there) and is true when it
// answered right; codes are fresh for every call, so that no memo or cache
// answers in place of the script.
typedef std::function<void(const std::function<void()>&)> Under;
struct FaultRow {
    const char* label;
    std::function<bool(const std::string& code, const Under& under)> run;
    // Its lines at WARN and above after a failure, "{msg}" for the Lua
    // message. With `anyOf`, the operation makes several calls and the fault
    // ends the one it strikes: at least one line at INFO and above other
    // than its success lines, each one of these.
    std::vector<std::string> lines;
    bool anyOf = false;
};

// The messages of the captured lines at `level` and above, but for the
// lines that report a success.
std::vector<std::string> failureLines(const utils::CLogCapture& capture, int level = utils::LOG_WARN) {
    std::vector<std::string> out;
    const std::vector<utils::CapturedLog> lines = capture.lines();
    const std::vector<std::string> messages = capture.messages();
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i)
        if (lines[i].level >= level && messages[i].find(" success") == std::string::npos)
            out.push_back(messages[i]);
    return out;
}

const char* const kAnsweringScript = R"lua(
indexWrites = 0
function getBondInfo(market, code) return '{"content": [["issuer", "X"]]}' end
function updateCategoryIndexTable(param) indexWrites = indexWrites + 1 end
function isStockInLuaCategory(market, code, name, id) return id == 10001 end
function getStartTradeDate(market, code) return "2020-01-02" end
function queryBondInfo(param, json) bondInfo = json end
function initLuaCategory(param) end
function queryThirdCategory(first, last, param) return StringVector() end
)lua";

// For every n from 1 until the call completes untouched: a refused nth
// allocation and, separately, a finalizer raising at the nth collector
// step. Each time the call ends with its failure value, logs its family's
// line with Lua's message, leaves both stacks at their height, and the next
// call answers right. Today's pushes outside protection make Lua panic here.
TEST_F(ScriptSafety, EntryPointsSurviveARefusedAllocationOrARaisingFinalizerAnywhere) {
    start(kAnsweringScript);
    cat().updateLogicGroupingCategory(
        70001, R"({"m_logicCategory": [{"m_nCatalogID": [10001], "m_logicalOperation": [0]}]})");
    const std::string cpp = "[pqservice::CppCategory::";
    const std::string lua = "[pqservice::LuaCategory::";
    const std::string generic = "execute function run lua runtime error, run script error {msg} when luabind";
    const std::string scriptCategory =
        lua + "isStockInLuaCategory] [lua] run lua func [isStockInLuaCategory] error, {msg}";
    const std::vector<FaultRow> rows = {
        {"getBondInfo",
         [&](const std::string& code, const Under& under) {
             std::vector<std::pair<std::string, std::string>> info;
             under([&] { info = cat().getBondInfo("SH", code); });
             return info == std::vector<std::pair<std::string, std::string>>{{"issuer", "X"}};
         },
         {cpp + "getBondInfo] " + generic}},
        {"writeCategoryIndexTable",
         [&](const std::string&, const Under& under) {
             const std::string before = eval("return tostring(indexWrites)");
             under([&] { cat().writeCategoryIndexTable(); });
             return eval("return tostring(indexWrites)") == std::to_string(std::stoi(before) + 1);
         },
         {cpp + "writeCategoryIndexTable] " + generic}},
        {"queryBondInfo: a global set, then a call",
         [&](const std::string& code, const Under& under) {
             under([&] { cat().queryBondInfo(code); });
             return eval("return bondInfo") == code;
         },
         {cpp + "queryBondInfo] " + generic}},
        {"isStockInLuaCategory",
         [&](const std::string& code, const Under& under) {
             bool member = false;
             under([&] { member = luaCategory().isStockInLuaCategory("SH", code, "x", 10001); });
             return member;
         },
         {scriptCategory}},
        {"a logic group over a script-defined operand",
         [&](const std::string& code, const Under& under) {
             bool member = false;
             under([&] { member = cat().isStockInCppCategory("SH", code, "x", 70001); });
             return member;
         },
         {scriptCategory}},
        {"getStartTradeDate",
         [&](const std::string& code, const Under& under) {
             std::string out;
             bool read = false;
             under([&] { read = luaCategory().getStartTradeDate("SH", code, out); });
             return read && out == "2020-01-02";
         },
         {lua + "getStartTradeDate] [lua] run lua error [getStartTradeDate] lua runtime error"}},
        {"init: the script file, calls without result, the third categories",
         [&](const std::string&, const Under& under) {
             under([&] { luaCategory().init(conf); });
             return true;
         },
         {lua + "init] [lua] init lua state fail, {msg}", lua + "init] [lua] run lua func [initLuaCategory] error, {msg}",
          lua + "setThirdCategory] [lua] run lua func [queryThirdCategory] error, {msg}"},
         true},
    };

    LuaFaults faults({cat().luaState(), luaCategory().luaState()});
    int serial = 0;
    auto freshCode = [&] { return std::to_string(700000 + ++serial); };
    const int kLimit = 20000;
    for (LuaFaults::Kind kind : {LuaFaults::Kind::RefuseAllocation, LuaFaults::Kind::RaisingFinalizer}) {
        SCOPED_TRACE(LuaFaults::message(kind));
        for (const FaultRow& row : rows) {
            SCOPED_TRACE(row.label);
            int n = 1;
            for (; n < kLimit; ++n) {
                SCOPED_TRACE("n = " + std::to_string(n));
                const int catalogueTop = lua_gettop(cat().luaState());
                const int serviceTop = lua_gettop(luaCategory().luaState());
                std::vector<std::string> logged;
                bool right = false;
                {
                    utils::CLogCapture capture;
                    right = row.run(freshCode(), [&](const std::function<void()>& op) {
                        faults.arm(kind, n);
                        op();
                        faults.disarm();
                    });
                    logged = failureLines(capture, row.anyOf ? utils::LOG_INFO : utils::LOG_WARN);
                }
                EXPECT_EQ(lua_gettop(cat().luaState()), catalogueTop);
                EXPECT_EQ(lua_gettop(luaCategory().luaState()), serviceTop);
                if (!faults.fired()) {
                    EXPECT_TRUE(right);
                    EXPECT_EQ(logged, std::vector<std::string>());
                    break;
                }
                std::vector<std::string> expected;
                for (const std::string& line : row.lines) expected.push_back(fill(line, LuaFaults::message(kind)));
                if (row.anyOf) {
                    EXPECT_FALSE(logged.empty());
                    for (const std::string& line : logged)
                        EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end()) << line;
                } else {
                    EXPECT_FALSE(right);
                    EXPECT_EQ(logged, expected);
                }
                // The next call, without the fault, answers right.
                utils::CLogCapture capture;
                EXPECT_TRUE(row.run(freshCode(), [](const std::function<void()>& op) { op(); }));
                EXPECT_EQ(failureLines(capture, row.anyOf ? utils::LOG_INFO : utils::LOG_WARN),
                          std::vector<std::string>());
                if (::testing::Test::HasFailure()) return;
            }
            EXPECT_LT(n, kLimit);
            EXPECT_GT(n, 1);  // the fault did strike the call
        }
    }
}

TEST_F(ScriptSafety, AGuardThatRaisesOnlyForSomeNamesLeavesTheOthersWorking) {
    // The guard refuses the assignment of the flag alone; the call after it
    // is not made, and every other call goes on as usual.
    start(std::string(kCallRecorder) + R"lua(
function queryBondInfo(param, json) record("queryBondInfo", json) end
function getBondInfo(market, code) return '{"content": [["issuer", "X"]]}' end
setmetatable(_G, {__newindex = function(t, name, value)
  if name == "g_bAutoUpdateBond" then error("read-only flag", 0) end
  rawset(t, name, value)
end})
)lua");
    utils::CLogCapture capture;
    cat().queryBondInfo("{\"a\": 1}");
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"[pqservice::CppCategory::queryBondInfo] execute function run lua runtime "
                                       "error, run script error read-only flag when luabind"});
    EXPECT_TRUE(recordedCalls(cat().luaState()).empty());
    EXPECT_EQ(cat().getBondInfo("SH", "019547"),
              (std::vector<std::pair<std::string, std::string>>{{"issuer", "X"}}));
}

TEST_F(ScriptSafety, TheFlagIsAnOrdinaryAssignment) {
    // A guard that records assignments sees the flag, as the script's own
    // assignments would be seen.
    start(R"lua(
seen = {}
function queryBondInfo(param, json) seen[#seen + 1] = "call " .. json end
local store = {}
setmetatable(_G, {
  __newindex = function(_, name, value) seen[#seen + 1] = name .. "=" .. tostring(value); store[name] = value end,
  __index = function(_, name) return store[name] end,
})
)lua");
    utils::CLogCapture capture;
    cat().queryBondInfo("{}");
    EXPECT_EQ(eval("return table.concat(seen, ';')"), "g_bAutoUpdateBond=true;call {}");
    EXPECT_EQ(eval("return tostring(g_bAutoUpdateBond)"), "true");
    EXPECT_TRUE(capture.messages().empty());
}

// ---- the rule checker ----

class RuleCheckerSafety : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        L = pqservice::newRuleCheckerState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override {
        if (L) lua_close(L);
    }
    std::string run(const std::string& chunk) {
        const int top = lua_gettop(L);
        std::string out;
        if (luaL_dostring(L, chunk.c_str()) != 0) out = "<error> ";
        if (lua_gettop(L) > top && lua_isstring(L, -1)) out += lua_tostring(L, -1);
        lua_settop(L, top);
        return out;
    }
    lua_State* L = nullptr;
};

TEST_F(RuleCheckerSafety, AStrictGuardRefusingTheBindingsIsLoggedAndGivesFalse) {
    ASSERT_EQ(run(kStrictGlobals), "");
    utils::CLogCapture capture;
    const int top = lua_gettop(L);
    EXPECT_FALSE(pqservice::init_pqRuleChecker(L));
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_EQ(capture.messages(),
              std::vector<std::string>{"[pqservice::init_pqRuleChecker] registration failed: " +
                                       strictWrite("CFtProductComplianceMap")});
    EXPECT_EQ(capture.lines()[0].level, utils::LOG_ERROR);
    // The state still works.
    EXPECT_EQ(run("return tostring(CAccountInfo ~= nil)"), "true");
}

TEST_F(RuleCheckerSafety, AGuardThatLetsTheBindingsThroughSeesEachNameInOrder) {
    ASSERT_EQ(run(R"lua(
assigned = {}
setmetatable(_G, {__newindex = function(t, name, value) rawset(t, name, value); assigned[#assigned + 1] = name end})
)lua"),
              "");
    utils::CLogCapture capture;
    EXPECT_TRUE(pqservice::init_pqRuleChecker(L));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(run("return table.concat(assigned, ' ')"),
              "CFtProductComplianceMap CFtMarginRateLimitVec CFtCombProductPair CFtCombProductPairVec "
              "getCodeOrderParms getOneAccountInfo getPastDays ZV_CPositionDetail ZV_CDealDetail ZV_COrderDetail "
              "ZV_CAccountDetail CBD_POSITIVE CBD_NEGATIVE LLV_DEBUG LLV_INFO LLV_WARN LLV_ERROR LLV_FATAL");
    EXPECT_EQ(run("local v = CFtCombProductPairVec(); v:push_back(CFtCombProductPair()); "
                  "return tostring(v:size()) .. ' ' .. LLV_FATAL"),
              "1 5");
}

}  // namespace
}  // namespace pqtest
