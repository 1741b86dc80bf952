// The system code-group and category index writers, and the decimal id text
// of per-id script calls.
#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <regex>

#include "common/IntText.h"
#include "common/SysCodeGroup.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;

// The trailing space is part of the logged line. The tests compare whole lines, so trimming it
// here would make them fail.
const char* const kStart = "INFO start writeSysCodeGroup ";
const char* const kDone = "INFO done updateSysCodeGroup";

// The script notes the Lua types and values of each call's arguments.
const char* const kScript = R"lua(
calls = {}
local function note(name, ...)
    local parts = { name }
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) .. ":" .. tostring(v)
    end
    calls[#calls + 1] = table.concat(parts, " ")
end
function updateSysCodeGroup(...) note("updateSysCodeGroup", ...) end
function updateCategoryIndexTable(...) note("updateCategoryIndexTable", ...) end
)lua";

// Runs the writers against a script whose two update functions only record their calls. The record
// is the Lua global `calls`, which grows until a test empties it.
class Writers : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        loadScript(kScript);
        // One stock, so that the code-group list is not empty.
        CInstrumentDetailPtr stock(new CInstrumentDetail());
        stock->ExchangeID = "SH";
        stock->InstrumentID = "600000";
        stock->InstrumentName = "pudong";
        TraderCenter::instance()->getDataCenter()->addInstrument(stock);
    }
    // Gives one line per recorded call, or an empty text when there was none. Comparing the result
    // with a single line therefore also proves that the script was called exactly once.
    std::string calls() { return eval("return table.concat(calls, '\\n')"); }
};

TEST_F(Writers, CodeGroupListIsSentOnlyFromModeOne) {
    const std::string list = genSysCodeGroupJson();
    ASSERT_NE(list, "[]");
    struct Row {
        int mode;
        std::string text;
    };
    // The call is expected in every mode; only its first argument changes. Modes of 1 and above
    // send the list, while zero and negative modes send an empty text. The two int limits show
    // that the sign decides, not a set of known modes.
    const Row rows[] = {{-1, ""}, {0, ""}, {1, list}, {2, list}, {INT_MAX, list}, {INT_MIN, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Without this reset the second row would read two joined lines and fail.
        ASSERT_EQ(eval("calls = {} return 'ok'"), "ok");
        Access::setSysCodeGroupMode(cat(), row.mode);
        utils::CLogCapture capture;
        cat().writeSysCodeGroup();
        // For mode 0 nothing follows the first "string:", so the text begins "updateSysCodeGroup
        // string: boolean:true" and ends in "number:0".
        EXPECT_EQ(calls(), "updateSysCodeGroup string:" + row.text + " boolean:true string:" + conf.toParam() +
                               " number:" + std::to_string(row.mode));
        EXPECT_EQ(pqtest::levelled(capture), (std::vector<std::string>{kStart, kDone}));
    }
}

TEST_F(Writers, AFailedCodeGroupCallIsLoggedAndTheWriterCompletes) {
    struct Row {
        const char* label;
        const char* lua;
        std::string line;
    };
    // Level 0 in `error` keeps Lua from putting a source position before the message, so the
    // logged text can be matched exactly.
    const Row rows[] = {
        {"raises", "updateSysCodeGroup = function() error('code group table locked', 0) end",
         "ERROR [pqservice::CppCategory::writeSysCodeGroup] execute function run lua runtime error, run script "
         "error code group table locked when luabind"},
        {"missing", "updateSysCodeGroup = nil",
         "ERROR [pqservice::CppCategory::writeSysCodeGroup] execute function run lua runtime error, run script "
         "error attempt to call a nil value when luabind"},
    };
    Access::setSysCodeGroupMode(cat(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(eval(std::string(row.lua) + " return 'ok'"), "ok");
        // Taken after the redefinition and compared after the call: a failed call must leave
        // nothing, such as its error message, on the Lua stack.
        const int top = luaTop();
        utils::CLogCapture capture;
        cat().writeSysCodeGroup();
        EXPECT_EQ(pqtest::levelled(capture), (std::vector<std::string>{kStart, row.line, kDone}));
        EXPECT_EQ(luaTop(), top);
    }
}

TEST_F(Writers, NoLuaStateNoCall) {
    Access::closeLua(cat());
    Access::setSysCodeGroupMode(cat(), 1);
    utils::CLogCapture capture;
    cat().writeSysCodeGroup();
    cat().writeCategoryIndexTable();
    // The code-group writer logs its start but no done line without a Lua state, and the index
    // writer logs nothing.
    EXPECT_EQ(pqtest::levelled(capture), std::vector<std::string>{kStart});
}

TEST_F(Writers, ProgressLinesOfAnAsynchronousLogCarryThreadAndTime) {
    utils::CLogCenter::instance()->setAsyncLog(true);
    Access::setSysCodeGroupMode(cat(), 0);
    utils::CLogCapture capture;
    cat().writeSysCodeGroup();
    std::vector<std::string> lines = pqtest::levelled(capture);
    ASSERT_EQ(lines.size(), 2u);
    // The thread name goes into a pattern, so each character that is not a letter or digit gets a
    // backslash: "a.1" becomes "a\.1", and the dot matches only itself.
    const std::string prefix = "INFO \\[" + std::regex_replace(utils::getThreadName(), std::regex("[^A-Za-z0-9]"),
                                                              "\\$&") +
                               "\\] \\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] ";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(prefix + "start writeSysCodeGroup "))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(prefix + "done updateSysCodeGroup"))) << lines[1];
}

TEST_F(Writers, CategoryIndexTableCallTakesTheParameterAlone) {
    utils::CLogCapture capture;
    cat().writeCategoryIndexTable();
    EXPECT_EQ(calls(), "updateCategoryIndexTable string:" + conf.toParam());
    // Success is silent here, unlike in the code-group writer. The same capture serves the failing
    // call below, so its one error line can only come from that call.
    EXPECT_TRUE(capture.lines().empty());

    ASSERT_EQ(eval("updateCategoryIndexTable = nil return 'ok'"), "ok");
    const int top = luaTop();
    cat().writeCategoryIndexTable();
    EXPECT_EQ(pqtest::levelled(capture),
              std::vector<std::string>{"ERROR [pqservice::CppCategory::writeCategoryIndexTable] execute function run "
                                       "lua runtime error, run script error attempt to call a nil value when luabind"});
    EXPECT_EQ(luaTop(), top);
}

// Digit grouping of the global locale must not reach the id texts.
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits, so a stream using this locale
    // would write 10001 as "10.001".
    std::string do_grouping() const override { return "\3"; }
};

TEST(IntText, DecimalTextOfAnInt) {
    struct Row {
        int value;
        const char* text;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    const Row rows[] = {{0, "0"},
                        {10001, "10001"},
                        {-1, "-1"},
                        {2147483647, "2147483647"},
                        {-2147483647 - 1, "-2147483648"}};
    // The locale owns the facet and deletes it. The global locale is process-wide, so it is put
    // back after the loop; EXPECT_EQ lets a failing row still reach that step.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    for (const Row& row : rows) EXPECT_EQ(intToString(row.value), row.text);
    std::locale::global(old);
}

}  // namespace
