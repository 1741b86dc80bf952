// The one script-call discipline: result kinds, failure families, the stack
// height after failures, and calls that want no result.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "base/plugin/ScriptCall.h"
#include "host/utils/Bson.h"
#include "host/utils/LogCapture.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;

const char* const kScript = R"lua(
function text() return "ok" end
function number() return 42 end
function flag() return true end
function nothing() return nil end
function nothingButTable() return {} end
function fails() error("boom", 0) end
function failsTable() error({}) end
function failsNumber() error(42, 0) end
function list() local v = StringVector(); v:push_back("a"); v:push_back("b"); return v end
function bsons() local v = BsonVector(); v:push_back(bsonFromJson('{"a": 1}')); v:push_back(bsonFromJson('{}')); return v end
function echo(a, b, c) return a .. "|" .. tostring(b) .. "|" .. tostring(c) .. "|" .. type(b) end
calls = 0
function write(a) calls = calls + 1; last = a; return 1, 2, 3 end
function writeFails() error("write failed", 0) end
)lua";

class ScriptCall : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        L = initBaseLua();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, kScript), 0) << lua_tostring(L, -1);
    }
    void TearDown() override {
        if (L) lua_close(L);
    }

    script::LogSite site() { return PQ_LOG_SITE("pqservice::Test::call"); }

    lua_State* L = nullptr;
};

TEST_F(ScriptCall, ResultKindsConvertAndLeaveTheStackAsFound) {
    utils::CLogCapture capture;
    lua_pushinteger(L, 5);  // something below the call
    const int top = lua_gettop(L);

    std::string text;
    bool flag = false;
    std::vector<std::string> texts;
    std::vector<bson::BSONObj> objects;
    std::string echoed;
    bool ok = script::ScriptGuard::run(L, site(), script::genericFailure(), [&] {
        text = script::callResult<std::string>(L, "text");
        flag = script::callResult<bool>(L, "flag");
        texts = script::callResult<std::vector<std::string>>(L, "list");
        objects = script::callResult<std::vector<bson::BSONObj>>(L, "bsons");
        echoed = script::callResult<std::string>(L, "echo", std::string("a\0b", 3), 7, true);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "ok");
    EXPECT_TRUE(flag);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["a"].numberInt(), 1);
    EXPECT_TRUE(objects[1].isEmpty());
    // Texts keep their exact length, ints arrive as numbers, flags as booleans.
    EXPECT_EQ(echoed, std::string("a\0b|7|true|number", 17));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(capture.messages().empty());
}

struct FailureRow {
    const char* label;
    script::Failure failure;
    std::function<void(lua_State*)> call;
    const char* logged;
};

TEST_F(ScriptCall, EachFailureIsLoggedInItsFamilyAndTheStackComesBack) {
    const std::vector<FailureRow> rows = {
        {"missing function", script::genericFailure(),
         [](lua_State* L) { script::callResult<std::string>(L, "undefined"); },
         "execute function run lua runtime error, run script error attempt to call a nil value when luabind"},
        {"script error, named family", script::namedFailure("run lua func [fails] error, %1%", "run lua func [fails] unknown error"),
         [](lua_State* L) { script::callResult<std::string>(L, "fails"); }, "run lua func [fails] error, boom"},
        {"error value that is not a string", script::shortFailure(),
         [](lua_State* L) { script::callResult<std::string>(L, "failsTable"); },
         "error = lua runtime error, script error = (error object is not a string)"},
        {"error value that is a number", script::genericFailure(),
         [](lua_State* L) { script::callResult<bool>(L, "failsNumber"); },
         "execute function run lua runtime error, run script error 42 when luabind"},
        {"text wanted, number returned", script::genericFailure(),
         [](lua_State* L) { script::callResult<std::string>(L, "number"); },
         "execute function run unknown error when luabind"},
        {"flag wanted, nil returned", script::namedFailure("run lua func [nothing] error, %1%", "run lua func [nothing] unknown error"),
         [](lua_State* L) { script::callResult<bool>(L, "nothing"); }, "run lua func [nothing] unknown error"},
        {"list wanted, text returned", script::shortFailure(),
         [](lua_State* L) { script::callResult<std::vector<std::string>>(L, "text"); }, "unknown error"},
        {"BSON list wanted, Lua table returned", script::genericFailure(),
         [](lua_State* L) { script::callResult<std::vector<bson::BSONObj>>(L, "nothingButTable"); },
         "execute function run unknown error when luabind"},
        {"text wanted, list returned", script::genericFailure(),
         [](lua_State* L) { script::callResult<std::string>(L, "list"); },
         "execute function run unknown error when luabind"},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.label);
        utils::CLogCapture capture;
        const int top = lua_gettop(L);
        bool ok = script::ScriptGuard::run(L, site(), row.failure, [&] { row.call(L); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(lua_gettop(L), top);
        ASSERT_EQ(capture.messages(), std::vector<std::string>{std::string("[pqservice::Test::call] ") + row.logged});
        utils::CapturedLog line = capture.lines().at(0);
        EXPECT_EQ(line.level, utils::LOG_ERROR);
        EXPECT_NE(line.file.find("ScriptCallTest.cpp"), std::string::npos);
        EXPECT_FALSE(line.function.empty());
        EXPECT_GT(line.line, 0);
    }
}

TEST_F(ScriptCall, TwentyFailuresInARowKeepTheStackHeight) {
    utils::CLogCapture capture;
    const int top = lua_gettop(L);
    const char* names[] = {"undefined", "fails", "failsTable", "number"};
    for (int i = 0; i < 20; ++i) {
        std::string out;
        EXPECT_FALSE(script::ScriptGuard::run(L, site(), script::genericFailure(),
                                              [&] { out = script::callResult<std::string>(L, names[i % 4]); }));
        std::string error;
        EXPECT_FALSE(script::callNoResult(L, "writeFails", error));
        EXPECT_EQ(error, "write failed");
    }
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(capture.messages().size(), 20u);
    // The state still works.
    std::string text;
    EXPECT_TRUE(script::ScriptGuard::run(L, site(), script::genericFailure(),
                                         [&] { text = script::callResult<std::string>(L, "text"); }));
    EXPECT_EQ(text, "ok");
}

TEST_F(ScriptCall, NoResultCallsReadTheStatus) {
    utils::CLogCapture capture;
    const int top = lua_gettop(L);

    EXPECT_TRUE(script::ScriptGuard::runNoResult(L, site(), script::genericFailure(), "write", std::string("x")));
    EXPECT_EQ(lua_gettop(L), top);  // the script's three results are dropped
    lua_getglobal(L, "last");
    EXPECT_STREQ(lua_tostring(L, -1), "x");
    lua_pop(L, 1);
    EXPECT_TRUE(capture.messages().empty());

    EXPECT_FALSE(script::ScriptGuard::runNoResult(L, site(), script::genericFailure(), "writeFails"));
    EXPECT_FALSE(script::ScriptGuard::runNoResult(
        L, site(), script::namedFailure("run lua func [gone] error, %1%", "run lua func [gone] unknown error"), "gone"));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{
                  "[pqservice::Test::call] execute function run lua runtime error, run script error write failed when luabind",
                  "[pqservice::Test::call] run lua func [gone] error, attempt to call a nil value"}));
    for (const utils::CapturedLog& line : capture.lines()) EXPECT_EQ(line.level, utils::LOG_ERROR);
}

TEST_F(ScriptCall, NoStateMakesNoCallAndNoLogLine) {
    utils::CLogCapture capture;
    bool ran = false;
    EXPECT_FALSE(script::ScriptGuard::run(nullptr, site(), script::genericFailure(), [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(script::ScriptGuard::runNoResult(nullptr, site(), script::genericFailure(), "write"));
    std::string error = "old";
    EXPECT_FALSE(script::callNoResult(nullptr, "write", error));
    EXPECT_TRUE(capture.messages().empty());
}

int fortyTwo() { return 42; }

TEST_F(ScriptCall, GlobalsAreBoundInOrderUnderProtection) {
    // The guard refuses "late" alone: what came before it stays bound, what
    // comes after it is not reached; a name the bindings lack is skipped.
    ASSERT_EQ(luaL_dostring(L, R"lua(
seen = {}
setmetatable(_G, {__newindex = function(t, name, value)
  if name == "late" then error("no " .. name, 0) end
  seen[#seen + 1] = name
  rawset(t, name, value)
end})
)lua"),
              0);
    const int top = lua_gettop(L);
    std::string error;
    EXPECT_FALSE(script::bindGlobals(L, luabind::def("answer", &fortyTwo), {"undefined", "answer"},
                                     {{"first", 1}, {"late", 2}, {"never", 3}}, error));
    EXPECT_EQ(error, "no late");
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_EQ(luaL_dostring(L, "return table.concat(seen, ' ') .. ' ' .. answer() .. ' ' .. first"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "answer first 42 1");
    lua_settop(L, top);

    EXPECT_TRUE(script::setGlobal(L, "flag", true, error));
    EXPECT_FALSE(script::setGlobal(L, "late", true, error));
    EXPECT_EQ(error, "no late");
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptCall, TopErrorTextReadsOnlyAboveTheBase) {
    const int top = lua_gettop(L);
    EXPECT_EQ(script::topErrorText(L, top), "");
    lua_pushstring(L, "msg");
    EXPECT_EQ(script::topErrorText(L, top), "msg");
    EXPECT_EQ(script::topErrorText(L, top + 1), "");
    lua_newtable(L);
    EXPECT_EQ(script::topErrorText(L, top), "(error object is not a string)");
    EXPECT_EQ(lua_gettop(L), top + 2);  // nothing popped
    lua_settop(L, top);
}

TEST_F(ScriptCall, RunFileReportsLuasMessageAndKeepsTheStack) {
    pqtest::ServiceFolder folder;
    const int top = lua_gettop(L);
    std::string error;
    EXPECT_FALSE(script::runFile(L, "../config/none.lua", error));
    EXPECT_EQ(error, "cannot open ../config/none.lua: No such file or directory");

    folder.writeFile("config/bad.lua", "x = = 1\n");
    EXPECT_FALSE(script::runFile(L, "../config/bad.lua", error));
    EXPECT_EQ(error, "../config/bad.lua:1: unexpected symbol near '='");

    folder.writeFile("config/good.lua", "loaded = 'yes'\nreturn 1, 2, 3\n");
    EXPECT_TRUE(script::runFile(L, "../config/good.lua", error));
    EXPECT_EQ(lua_gettop(L), top);
    lua_getglobal(L, "loaded");
    EXPECT_STREQ(lua_tostring(L, -1), "yes");
    lua_pop(L, 1);
}

}  // namespace
