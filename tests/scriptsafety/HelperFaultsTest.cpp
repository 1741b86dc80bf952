// The call helpers themselves under injected faults: a refused nth
// allocation and a finalizer raising at the nth collector step, for every n
// until the helper completes untouched. Each failure comes back as the
// helper reports failures (false with Lua's message, or a logged line when
// run through ScriptGuard), the stack is back at its height, and the next
// call answers right.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "base/plugin/ScriptCall.h"
#include "host/utils/Bson.h"
#include "host/utils/LogCapture.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/LuaFaults.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;
using pqtest::LuaFaults;

const char* const kScript = R"lua(
function text(a, b, c) return a .. "|" .. tostring(b) .. "|" .. tostring(c) end
function flag(code) return code ~= "" end
function list(code) local v = StringVector(); v:push_back(code); v:push_back("b"); return v end
function bsons(code) local v = BsonVector(); v:push_back(bsonFromJson('{"a": 1}')); return v end
written = 0
function write(code) written = written + 1; last = code end
)lua";

int fortyTwo() { return 42; }

// One helper call: call(L, code, answer) gives the error text of a failure
// ("" when it completed) and sets `answer` to what it answered; readBack,
// where given, reads the answer from the state afterwards (outside the
// fault). `expected` is the right answer.
struct HelperRow {
    const char* label;
    std::function<std::string(lua_State* L, const std::string& code, std::string& answer)> call;
    std::function<std::string(lua_State* L, const std::string& code)> readBack;
    std::function<std::string(const std::string& code)> expected;
};

std::string eval(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    std::string out = "<error>";
    if (luaL_dostring(L, chunk.c_str()) == 0 && lua_isstring(L, -1)) out = lua_tostring(L, -1);
    lua_settop(L, top);
    return out;
}

// A result call through ScriptGuard: the logged Lua message, "" when the
// body completed.
template <typename Body>
std::string guarded(lua_State* L, Body body) {
    utils::CLogCapture capture;
    static const char* const prefix =
        "[pqservice::Test::call] execute function run lua runtime error, run script error ";
    const bool ok = script::ScriptGuard::run(L, script::LogSite{nullptr, "pqservice::Test::call", __FILE__, "", 1},
                                             script::genericFailure(), body);
    if (ok) return capture.messages().empty() ? "" : "unexpected line: " + capture.messages()[0];
    const std::vector<std::string> lines = capture.messages();
    if (lines.size() != 1 || lines[0].compare(0, std::string(prefix).size(), prefix) != 0)
        return "unexpected lines";
    std::string message = lines[0].substr(std::string(prefix).size());
    const std::string tail = " when luabind";
    if (message.size() > tail.size()) message.erase(message.size() - tail.size());
    return message;
}

TEST(HelperFaults, EveryHelperReportsARefusedAllocationOrARaisingFinalizerAnywhere) {
    pqtest::resetHost();
    pqtest::ServiceFolder folder;
    folder.writeFile("config/helper.lua", "function fromFile() return 'file' end\n");
    lua_State* L = initBaseLua();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_dostring(L, kScript), 0);

    auto same = [](const std::string& code) { return code; };
    const std::vector<HelperRow> rows = {
        {"callResult<std::string>",
         [](lua_State* L, const std::string& code, std::string& answer) {
             return guarded(L, [&] { answer = script::callResult<std::string>(L, "text", code, 7, true); });
         },
         nullptr, [](const std::string& code) { return code + "|7|true"; }},
        {"callResult<bool>",
         [](lua_State* L, const std::string& code, std::string& answer) {
             return guarded(L, [&] { answer = script::callResult<bool>(L, "flag", code) ? "true" : "false"; });
         },
         nullptr, [](const std::string&) { return std::string("true"); }},
        {"callResult<std::vector<std::string>>",
         [](lua_State* L, const std::string& code, std::string& answer) {
             return guarded(L, [&] {
                 std::vector<std::string> out = script::callResult<std::vector<std::string>>(L, "list", code);
                 for (const std::string& text : out) answer += text + ";";
             });
         },
         nullptr, [](const std::string& code) { return code + ";b;"; }},
        {"callResult<std::vector<bson::BSONObj>>",
         [](lua_State* L, const std::string& code, std::string& answer) {
             return guarded(L, [&] {
                 std::vector<bson::BSONObj> out = script::callResult<std::vector<bson::BSONObj>>(L, "bsons", code);
                 for (const bson::BSONObj& o : out) answer += o.jsonString();
             });
         },
         nullptr, [](const std::string&) { return std::string("{ \"a\" : 1 }"); }},
        {"callNoResult",
         [](lua_State* L, const std::string& code, std::string&) {
             std::string error;
             return script::callNoResult(L, "write", error, code) ? std::string() : error;
         },
         [](lua_State* L, const std::string&) { return eval(L, "return last"); }, same},
        {"setGlobal",
         [](lua_State* L, const std::string& code, std::string&) {
             std::string error;
             return script::setGlobal(L, "assigned", code, error) ? std::string() : error;
         },
         [](lua_State* L, const std::string&) { return eval(L, "return assigned"); }, same},
        {"runFile",
         [](lua_State* L, const std::string&, std::string&) {
             std::string error;
             return script::runFile(L, "../config/helper.lua", error) ? std::string() : error;
         },
         [](lua_State* L, const std::string&) {
             return eval(L, "local r = fromFile and fromFile() or 'none'; fromFile = nil; return r");
         },
         [](const std::string&) { return std::string("file"); }},
        {"bindGlobals",
         [](lua_State* L, const std::string& code, std::string&) {
             std::string error;
             return script::bindGlobals(L, luabind::def("answer", &fortyTwo), {"answer"}, {{"constant" + code, 5}},
                                        error)
                        ? std::string()
                        : error;
         },
         [](lua_State* L, const std::string& code) {
             return eval(L, "return tostring(answer() + constant" + code + ")");
         },
         [](const std::string&) { return std::string("47"); }},
    };

    LuaFaults faults({L});
    int serial = 0;
    const int kLimit = 20000;
    for (LuaFaults::Kind kind : {LuaFaults::Kind::RefuseAllocation, LuaFaults::Kind::RaisingFinalizer}) {
        SCOPED_TRACE(LuaFaults::message(kind));
        for (const HelperRow& row : rows) {
            SCOPED_TRACE(row.label);
            int n = 1;
            for (; n < kLimit; ++n) {
                SCOPED_TRACE("n = " + std::to_string(n));
                const int top = lua_gettop(L);
                const std::string code = std::to_string(++serial);
                std::string answer;
                faults.arm(kind, n);
                const std::string error = row.call(L, code, answer);
                faults.disarm();
                EXPECT_EQ(lua_gettop(L), top);
                if (error.empty() && row.readBack) answer = row.readBack(L, code);
                if (!faults.fired()) {
                    EXPECT_EQ(error, "");
                    EXPECT_EQ(answer, row.expected(code));
                    break;
                }
                EXPECT_EQ(error, LuaFaults::message(kind));
                // The next call answers right.
                const std::string next = std::to_string(++serial);
                answer.clear();
                EXPECT_EQ(row.call(L, next, answer), "");
                if (row.readBack) answer = row.readBack(L, next);
                EXPECT_EQ(answer, row.expected(next));
                if (::testing::Test::HasFailure()) break;
            }
            EXPECT_LT(n, kLimit);
            if (kind == LuaFaults::Kind::RefuseAllocation) {
                EXPECT_GT(n, 1);  // the fault did strike
            }
            if (::testing::Test::HasFailure()) break;
        }
    }
    lua_close(L);
}

}  // namespace
