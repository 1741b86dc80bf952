// The catalogue's Lua state: start-up log lines and the published functions.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "CatalogueFixture.h"
#include "base/plugin/ScriptCall.h"
#include "host/records/Records.h"
#include "host/vkbase/TraderCenter.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::LocalAccess;

// Starts the catalogue's Lua state with scripts written by each test and then looks at it from
// both sides. The C++ side fills the catalogue through Access and LocalAccess, while eval() runs a
// Lua chunk in the same state and gives its result as text, which is why numbers and booleans go
// through tostring. Categories can be added before or after the script is loaded, but the index
// functions see only what genCategoryIdList last collected. The last test loads no script and so
// runs without a state.
class LuaState : public pqtest::CatalogueTest {};

const char* const kOp = "[pqservice::CppCategory::initLuaState] ";

// Runs initLuaState once for each kind of script file and expects exactly one log line from it. A
// script that fails to load is reported at INFO level like a success, so only the text tells them
// apart.
TEST_F(LuaState, StartUpLogLines) {
    struct Row {
        const char* label;
        const char* script;  // null: no script file
        int level;
        std::string message;
    };
    // A syntax error carries the script path and line, while error() with level 0 gives the bare
    // message. An error value that is a table has no text, so a fixed one is logged in its place.
    const Row rows[] = {
        {"loads", "x = 1\n", utils::LOG_INFO, "[cpp] init lua state success."},
        {"no file", nullptr, utils::LOG_INFO,
         "[cpp] init lua state fail, cannot open ../config/configForRiskControl.lua: No such file or directory"},
        {"syntax error", "x = = 1\n", utils::LOG_INFO,
         "[cpp] init lua state fail, ../config/configForRiskControl.lua:1: unexpected symbol near '='"},
        {"error while running", "error('broken at load', 0)\n", utils::LOG_INFO,
         "[cpp] init lua state fail, broken at load"},
        {"error value not a string", "error({})\n", utils::LOG_INFO,
         "[cpp] init lua state fail, (error object is not a string)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The state is closed before its owner is released, so each row begins without the state
        // that the row before left.
        if (utils::CSingletonT<CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<CppCategory>::release();
        if (row.script)
            folder.writeCatalogueScript(row.script);
        else
            folder.removeFile("config/configForRiskControl.lua");
        // The file is removed because the first row wrote one; otherwise this row would load that
        // script and succeed.
        utils::CLogCapture capture;
        Access::initLuaState(cat());
        ASSERT_EQ(capture.messages(), std::vector<std::string>{kOp + row.message});
        utils::CapturedLog line = capture.lines().at(0);
        EXPECT_EQ(line.level, row.level);
        // The source position must be that of initLuaState itself, not of a helper in another
        // file.
        EXPECT_NE(line.file.find("LuaState.cpp"), std::string::npos);
        EXPECT_NE(line.function.find("initLuaState"), std::string::npos);
        EXPECT_GT(line.line, 0);
        // The state stays, whether the script loaded or not.
        ASSERT_NE(cat().luaState(), nullptr);
        // An error message left on the stack by a failed load would show up here.
        EXPECT_EQ(lua_gettop(cat().luaState()), 0);
    }
}

TEST_F(LuaState, EightFunctionsArePublished) {
    loadScript("");
    const char* names[] = {"isStockInCppCategory",  "getCategoryIdNum",       "getCategoryIdAt",
                           "getCategory",           "getNewFtCategoryIdNum",  "getNewFtCategoryIdAt",
                           "isStockInInstrumentMap", "getDescription"};
    // The type of an unknown global is nil, so a function that was not published fails here under
    // its own name.
    for (const char* name : names) EXPECT_EQ(eval(std::string("return type(") + name + ")"), "function") << name;
}

// The functions must be registered before the script runs, or its first line would call a nil
// value and the load would fail. The id list is built beforehand too, since index 0 is read during
// the load.
TEST_F(LuaState, TheScriptCanUseThePublishedFunctionsWhileItLoads) {
    Access::addCategory(cat(), 1001, "all");
    Access::genCategoryIdList(cat());
    loadScript("seen = getCategoryIdNum() .. ':' .. getCategoryIdAt(0)\n");
    EXPECT_EQ(eval("return seen"), "1:1001");
}

// Indexes start at 0, and one below zero or past the end answers 0 instead of raising an error.
// With three listed ids, index 2 gives 60001 and index 3 gives 0.
TEST_F(LuaState, IndexFunctionsAtTheEdges) {
    loadScript("");
    for (int id : {1001, 2101, 60001}) Access::addCategory(cat(), id, "c");
    Access::genCategoryIdList(cat());
    Access::addCategory(cat(), 70001, "not listed until the list is rebuilt");
    // This list is separate from the category list: 60002 was never added as a category and is
    // still counted.
    for (int id : {60001, 60002}) LocalAccess::addNewFtCategory(cat(), id);

    EXPECT_EQ(eval("return tostring(getCategoryIdNum())"), "3");
    EXPECT_EQ(eval("return tostring(getNewFtCategoryIdNum())"), "2");
    struct Row {
        const char* call;
        const char* expected;
    };
    const Row rows[] = {
        {"getCategoryIdAt(-1)", "0"},      {"getCategoryIdAt(0)", "1001"},   {"getCategoryIdAt(2)", "60001"},
        {"getCategoryIdAt(3)", "0"},       {"getNewFtCategoryIdAt(-1)", "0"}, {"getNewFtCategoryIdAt(1)", "60002"},
        {"getNewFtCategoryIdAt(2)", "0"},  {"getNewFtCategoryIdAt(0)", "60001"},
    };
    for (const Row& row : rows) EXPECT_EQ(eval(std::string("return tostring(") + row.call + ")"), row.expected)
        << row.call;
}

// An absent id must read as nil in the script and leave the catalogue as it was, so the size is
// checked after the lookup.
TEST_F(LuaState, GetCategoryGivesTheRecordOrNil) {
    loadScript("");
    Access::addCategory(cat(), 1001, "all stocks", "d", ZV_CST_SYSTEM, ZV_CTT_STOCK, -1);
    EXPECT_EQ(eval("local c = getCategory(1001) return c.m_strName .. '/' .. c.m_nCategoryId"),
              "all stocks/1001");
    EXPECT_EQ(eval("return tostring(getCategory(7) == nil)"), "true");
    EXPECT_EQ(cat().getCategories().size(), 1u);  // the absent id was not inserted
}

TEST_F(LuaState, AScriptWritesItsOwnCopyOfARecordNeverTheCatalogues) {
    loadScript("");
    Access::addCategory(cat(), 3001, "bonds", "IF", ZV_CST_SYSTEM, ZV_CTT_STOCK, 5);
    Access::addCategory(cat(), 2101, "futures", "IF", ZV_CST_SYSTEM, ZV_CTT_FUTURE, -1);
    // Taken before the script writes, so that both a pointer already handed out and a fresh lookup
    // can be checked for changes.
    const boost::shared_ptr<CCategoryInfo> held = cat().getCategory(3001);
    // Every bound field written, then read back through a second call.
    EXPECT_EQ(eval("local c = getCategory(3001) c.m_strName = 'x' c.m_strDescription = 'y' c.m_nCategoryId = 9 "
                   "c.m_eSysType = 8 c.m_eTradeType = 1 c.m_nInstitution = 7 c.m_strExtra = 'e' "
                   "getCategory(2101).m_strDescription = 'IC' "
                   "local d = getCategory(3001) return c.m_strName .. '/' .. d.m_strName .. '/' .. d.m_nCategoryId"),
              "x/bonds/3001");
    // The stored values differ from those the script wrote, so a single field leaking through
    // would fail.
    for (const boost::shared_ptr<CCategoryInfo>& record : {held, cat().getCategory(3001)}) {
        ASSERT_TRUE(record);
        EXPECT_EQ(record->m_nCategoryId, 3001);
        EXPECT_EQ(record->m_strName, "bonds");
        EXPECT_EQ(record->m_strDescription, "IF");
        EXPECT_EQ(record->m_eSysType, ZV_CST_SYSTEM);
        EXPECT_EQ(record->m_eTradeType, ZV_CTT_STOCK);
        EXPECT_EQ(record->m_nInstitution, 5);
        EXPECT_EQ(record->m_strExtra, "");
    }
    EXPECT_EQ(cat().getCategory(3001), held);  // the catalogue's own record, not replaced
    EXPECT_EQ(cat().getCategory(2101)->m_strDescription, "IF");
    // The script gave its copy the id 9, which must not make a category of that id.
    EXPECT_FALSE(cat().getCategory(9));
    EXPECT_EQ(cat().getCategories().size(), 2u);
    // The futures product test still reads the catalogue's description.
    CInstrumentDetailPtr future(new CInstrumentDetail());
    future->ExchangeID = "CFFEX";
    future->InstrumentID = "IF2406";
    future->ProductCode = "IF";
    TraderCenter::instance()->getDataCenter()->addInstrument(future);
    // The product code IF is matched against the description of category 2101. Had the script's IC
    // reached the record, this future would no longer belong to it.
    EXPECT_TRUE(cat().isStockInCategoryForTS("CFFEX", "IF2406", "", 2101));
}

// The id decides before the stored text does: 5000 has a description and still answers with an
// empty text.
TEST_F(LuaState, GetDescriptionOnlyForNativeFuturesIds) {
    loadScript("");
    Access::descriptions(cat())[2101] = "{\"d\":1}";
    Access::descriptions(cat())[5000] = "stored but not a native futures id";
    EXPECT_EQ(eval("return getDescription(2101)"), "{\"d\":1}");
    EXPECT_EQ(eval("return getDescription(5000)"), "");
    EXPECT_EQ(eval("return getDescription(60001)"), "");
}

// The same code on another market must not be found, so the market counts in the lookup as well as
// the code.
TEST_F(LuaState, InstrumentMapAndMembershipReachTheirTargets) {
    loadScript("");
    CInstrumentDetailPtr inst(new CInstrumentDetail());
    inst->ExchangeID = "SH";
    inst->InstrumentID = "600000";
    TraderCenter::instance()->getDataCenter()->addInstrument(inst);
    EXPECT_EQ(eval("return tostring(isStockInInstrumentMap('SH', '600000'))"), "true");
    EXPECT_EQ(eval("return tostring(isStockInInstrumentMap('SZ', '600000'))"), "false");

    // The script sees the catalogue's own answer.
    for (int id : {1001, 2101, 40001}) {
        // The expected value is whatever the C++ call answers for the same arguments, so the test
        // holds the two equal without fixing the membership rule itself.
        bool direct = cat().isStockInCppCategory("SH", "600000", "pf", id);
        EXPECT_EQ(eval("return tostring(isStockInCppCategory('SH', '600000', 'pf', " + std::to_string(id) + "))"),
                  direct ? "true" : "false")
            << id;
    }
}

// With no state the call returns false, leaves the map empty and logs nothing.
TEST_F(LuaState, ScriptCallsBeforeTheStateExistFailQuietly) {
    utils::CLogCapture capture;
    boost::unordered_map<int, EZvCategoryTradeType> types;
    EXPECT_FALSE(cat().getAllCateGoryType(types));
    EXPECT_TRUE(types.empty());
    EXPECT_TRUE(capture.messages().empty());
}

}  // namespace
