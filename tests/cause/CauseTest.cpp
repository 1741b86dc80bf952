// The cause of a failure: every failure that the catalogue logs in its fixed
// words also writes, at DEBUG on the cause logger, the exception's type and
// what() and, for a script error, Lua's message and traceback, which name
// the script's lines. The written lines stay word for word as they were.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "base/plugin/ScriptCall.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/LuaFaults.h"

namespace pqtest {
namespace {

// Makes script calls fail on purpose and compares, text for text, what arrives on two loggers: the
// usual one and the cause logger. The catalogue tests put a script in place, let the category
// services read through it and look at both captures afterwards. The later tests call functions in
// a bare Lua state that they open and close themselves. Expected texts are composed from the
// script's path and line numbers, so moving a line inside a chunk changes what the tests must
// expect.
const char* const kScript = "../config/configForRiskControl.lua";

// Line numbers matter: the traceback names them.
const char* const kCatalogue = R"lua(
local function innermost() error("no database here") end
local function middle() innermost() return 1 end
function queryGroupingCategoryIds(param) local text = answer() return text end
function queryGroupingCategory(id, param) return '{"description": {"SubCategoryIDs": [1]}}' end
function queryCategoryName(id, param) return "name" end
function queryCategoryInstitution(id, param) return institution end
function nested() middle() return 1 end
institution = "1"
)lua";

std::string at(int line) { return std::string(kScript) + ":" + std::to_string(line) + ":"; }

// The traceback of the error raised at line 2 through `middle` (line 3) from
// `caller` at its line.
std::string traceback(const std::string& caller, int line) {
    // These frames exist only because the script's functions do something after each inner call
    // (`return 1`, `return text`). A plain `return middle()` would be a tail call, and Lua would
    // drop the caller's frame. The text ends without a line break, so a test can append the frames
    // below `caller`.
    return "stack traceback:\n"
           "\t[C]: in function 'error'\n"
           "\t" + at(2) + " in function 'innermost'\n"
           "\t" + at(3) + " in function 'middle'\n"
           "\t" + at(line) + " in function '" + caller + "'";
}

class CauseTest : public CatalogueTest {};

TEST_F(CauseTest, EachFailedIdListAnswerGivesItsOwnCauseLineBesideTheFixedOne) {
    const std::string readIds = "pqservice::CppCategory::readGroupingCategoryIds";
    const std::string readOne = "pqservice::CppCategory::readGroupingCategory";
    // Failed JSON parsing is reported in the words of a database failure, so the expected line
    // carries the connection settings of the fixture's `conf`.
    const std::string mySql = "ERROR [" + readIds + "] [CppCategory::reloadSysGroups] " + readIds +
                              " fail: my_sql : ip = " + conf.m_strHost + ", port = " + std::to_string(conf.m_nPort) +
                              ", db = " + conf.m_strDatabase;
    const std::string init = "INFO [" + readIds + "] [CppCategory::reloadGroupingCategorys] " + readIds + " init.";
    struct Case {
        const char* what;
        const char* lua;  // run before the reload
        std::vector<std::string> written;
        std::vector<std::string> causes;
    };
    // The wrong-type case returns the number 5, which Lua itself would turn into a string, yet the
    // cast refuses it. The last case needs a readable id list: only then does id 40001 lead on to
    // `readGroupingCategory`, whose name then stands in both lines instead of that of the list
    // reader.
    const Case cases[] = {
        {"a Lua error in a nested function", "answer = nested",
         {init, "ERROR [" + readIds + "] execute function run lua runtime error, run script error " + at(2) +
                    " no database here when luabind"},
         {"[" + readIds + "] pqservice::script::LuaError: lua runtime error, " + at(2) + " no database here\n" +
          traceback("answer", 8) + "\n\t" + at(4) + " in function <" + kScript + ":4>\n\t[C]: in ?"}},
        {"a result of the wrong type", "answer = function() return 5 end",
         {init, "ERROR [" + readIds + "] execute function run unknown error when luabind"},
         {"[" + readIds + "] pqservice::script::CastFailed: unable to make cast, a Lua number where "
          "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > was wanted"}},
        {"a text that is not JSON", "answer = function() return 'not json' end", {init, mySql},
         {"[" + readIds + "] mongo::MsgAssertionException: code FailedToParse: FailedToParse: Expecting '{': "
          "offset:0 of:not json"}},
        {"JSON null", "answer = function() return 'null' end", {init, mySql},
         {"[" + readIds + "] mongo::MsgAssertionException: code FailedToParse: FailedToParse: Expecting '{': "
          "offset:0 of:null"}},
        {"an institution that is no integer",
         "answer = function() return '{\"ids\": [40001]}' end institution = 'x'",
         {init, "ERROR [" + readOne + "] execute function run unknown error when luabind"},
         {"[" + readOne + "] std::invalid_argument: institution is not an integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, because the cases overwrite the globals `answer` and
        // `institution`.
        loadScript(kCatalogue);
        ASSERT_EQ(eval(std::string(c.lua) + " return 'ok'"), "ok");
        // Both captures start after the script is in place, so they hold just the lines of the
        // read below.
        utils::CLogCapture written;
        utils::CLogCapture causes(g_PQCauseLogger);
        cat().readGroupingCategoryIds();
        EXPECT_EQ(levelled(written), c.written);
        EXPECT_EQ(causes.messages(), c.causes);
        Access::closeLua(cat());
    }
}

// The two reads that skip an unreadable text without a written line still
// say why on the cause logger.
TEST_F(CauseTest, ATextThatIsSkippedWritesOnlyItsCause) {
    folder.writeCategoryScript(R"lua(
function initLuaCategory(param) end
local function texts() local v = StringVector() v:push_back("not json") return v end
function queryThirdCategory(first, last, param) return texts() end
function queryStockDetails(param) return texts() end
)lua");
    pqservice::LuaCategory& service = *utils::CSingletonT<pqservice::LuaCategory>::instance();
    service.setWriteBondIssue(false);
    // Logging must be on again before the captures below, or the empty `written` would prove
    // nothing and the causes would be missing.
    utils::CLogCenter::instance()->setLogEnabled(false);  // its start-up lines are not this test's
    service.init(conf);
    utils::CLogCenter::instance()->setLogEnabled(true);
    ASSERT_NE(service.luaState(), nullptr);
    const std::string cause = "mongo::MsgAssertionException: code FailedToParse: FailedToParse: Expecting '{': "
                              "offset:0 of:not json";
    utils::CLogCapture written;
    utils::CLogCapture causes(g_PQCauseLogger);
    service.setThirdCategory(20001, 40001);
    service.setStockDetails();
    EXPECT_EQ(written.messages(), std::vector<std::string>{});
    EXPECT_EQ(causes.messages(), (std::vector<std::string>{"[pqservice::LuaCategory::setThirdCategory] " + cause,
                                                           "[pqservice::LuaCategory::setStockDetails] " + cause}));
}

// A state of the host with a chunk named "=cause" loaded and run.
lua_State* stateWith(const char* chunk) {
    // The "=" in the chunk name makes Lua show the name as it is, giving "cause:2:" in messages.
    // Loading and running both leave their error text on the stack, and it is read before the
    // state that owns it is closed. On success the caller owns the state and must close it; null
    // means failure.
    lua_State* L = pqservice::initBaseLua();
    if (L && (luaL_loadbuffer(L, chunk, std::strlen(chunk), "=cause") != 0 || lua_pcall(L, 0, 0, 0) != 0)) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_close(L);
        return nullptr;
    }
    return L;
}

const char* const kNested = R"lua(
local function innermost(code) error("refused " .. code) end
local function middle(code) innermost(code) return 1 end
function write(code) local kept = {code} middle(code) return kept end
)lua";

// `write` is called from C, where Lua finds no name for it, so its frame reads `<cause:4>` instead
// of a quoted name.
std::string nestedTraceback() {
    return "stack traceback:\n"
           "\t[C]: in function 'error'\n"
           "\tcause:2: in function 'innermost'\n"
           "\tcause:3: in function 'middle'\n"
           "\tcause:4: in function <cause:4>\n"
           "\t[C]: in ?";
}

TEST(CauseOfACall, AFailedCallWithoutResultLogsItsFixedLineAndTheTracebackBesideIt) {
    resetHost();
    lua_State* L = stateWith(kNested);
    ASSERT_NE(L, nullptr);
    utils::CLogCapture written;
    utils::CLogCapture causes(g_PQCauseLogger);
    EXPECT_FALSE(pqservice::script::ScriptGuard::runNoResult(
        L, pqservice::script::LogSite{nullptr, "pqservice::Test::write", __FILE__, "", 1},
        pqservice::script::genericFailure(), "write", std::string("7")));
    EXPECT_EQ(written.messages(),
              std::vector<std::string>{"[pqservice::Test::write] execute function run lua runtime error, run script "
                                       "error cause:2: refused 7 when luabind"});
    EXPECT_EQ(causes.messages(), std::vector<std::string>{"[pqservice::Test::write] script error: cause:2: refused 7\n" +
                                                          nestedTraceback()});
    // A failed call must leave neither message nor traceback on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
    lua_close(L);
}

// A refused allocation or a raising finalizer anywhere in a call that raises
// in a nested function: the call fails with the script's own message, or
// with the fault's where the fault came first; a fault while the traceback
// is taken keeps the script's message (without a traceback).
TEST(CauseOfACall, AFaultWhileTheTracebackIsTakenKeepsTheScriptsMessage) {
    resetHost();
    lua_State* L = stateWith(kNested);
    ASSERT_NE(L, nullptr);
    LuaFaults faults({L});
    // Every call gets a number of its own, also across the two kinds of fault. Lua shares equal
    // short strings, so a repeated text might need no new allocation, and a message left from an
    // earlier call could pass for the current one.
    int serial = 0;
    for (LuaFaults::Kind kind : {LuaFaults::Kind::RefuseAllocation, LuaFaults::Kind::RaisingFinalizer}) {
        SCOPED_TRACE(LuaFaults::message(kind));
        int kept = 0;
        int n = 1;
        // Each round arms the fault with the next n, until a call ends before the fault fires. The
        // limit of 20000 only keeps a sweep that never gets there from running forever.
        for (; n < 20000; ++n) {
            SCOPED_TRACE("n = " + std::to_string(n));
            const std::string code = std::to_string(++serial);
            const std::string own = "cause:2: refused " + code;
            pqservice::script::CallError error;
            faults.arm(kind, n);
            EXPECT_FALSE(pqservice::script::callNoResult(L, "write", error, code));
            faults.disarm();
            EXPECT_EQ(lua_gettop(L), 0);
            // The fault did not fire, so the call must show the full message and traceback, and
            // the sweep is complete.
            if (!faults.fired()) {
                EXPECT_EQ(error.message, own);
                EXPECT_EQ(error.traceback, nestedTraceback());
                break;
            }
            // With the script's own message the traceback is either empty or whole, never cut
            // short. `kept` counts the empty ones, where the fault struck while the traceback was
            // taken.
            if (error.message == own) {
                if (error.traceback.empty()) ++kept;
                else EXPECT_EQ(error.traceback, nestedTraceback());
            } else {
                EXPECT_EQ(error.message, LuaFaults::message(kind));
                EXPECT_EQ(error.traceback, "");
            }
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_LT(n, 20000);
        // Without at least one such round the sweep would not have reached the case this test is
        // for.
        EXPECT_GT(kept, 0);
    }
    lua_close(L);
}

}  // namespace
}  // namespace pqtest
