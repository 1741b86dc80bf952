// Custom categories: their catalogue records, the member keys handed to the
// host and the member lists kept for the conditional categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>

#include "host/utils/Text.h"
#include "CustomAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::LocalAccess;

// A custom category as the custom loader registers one (system type
// custom, stock trade type, institution 1).
void addCustomCategory(CppCategory& c, int id, const std::string& name) {
    Access::addCategory(c, id, name, "", ZV_CST_CUSTOM, ZV_CTT_STOCK, 1);
}

// A timing line's number replaced by "<ms>": "took [12.5] ms" -> "took [<ms>] ms".
std::string maskMs(const std::string& line) {
    // Only a number in brackets after " in [" is masked: "update custom categorys in [0.8] ms"
    // becomes "update custom categorys in [<ms>] ms". The last such place in the line counts, so
    // an earlier one inside a message is left alone.
    std::size_t open = line.rfind(" in [");
    if (open == std::string::npos) return line;
    std::size_t close = line.find(']', open);
    if (close == std::string::npos) return line;
    const std::string number = line.substr(open + 5, close - open - 5);
    // A bracket that is empty or holds something other than a number stays as it is, so a
    // malformed timing line still fails the comparison. The letter e and the signs allow for
    // exponent forms.
    if (number.empty() || number.find_first_not_of("0123456789.e+-") != std::string::npos) return line;
    return line.substr(0, open + 5) + "<ms>" + line.substr(close);
}

// The captured lines as pqtest::levelled gives them, timings masked.
std::vector<std::string> maskedLines(const utils::CLogCapture& capture) {
    std::vector<std::string> out = pqtest::levelled(capture);
    for (std::string& line : out) line = maskMs(line);
    return out;
}

// The three prefixes carry no level; tests put "INFO " or "ERROR " in front, since the level is
// part of what they check. The timing texts below include theirs.
const char* const kOpUpdate = "[pqservice::CppCategory::updateCustomCategory] ";
const char* const kOpCodes = "[pqservice::CppCategory::queryCustomCategoryCodes] ";
const char* const kOpItems = "[pqservice::CppCategory::queryCategoryItems] ";
const char* const kUpdateTiming = "INFO [cpp] update custom categorys in [<ms>] ms";
const char* const kQueryTiming = "INFO [cpp] query custom categorys in [<ms>] ms";

// The catalogue script of these tests: every answer comes from a global
// table that a test may change; a function in a table is called (so that it
// can raise), nil is returned as it is. Each call is noted in `calls`.
const char* const kScript = R"lua(
calls = {}
local function note(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
    calls[#calls + 1] = table.concat(parts, "|")
end
local function answer(value)
    if type(value) == "function" then return value() end
    return value
end
idsText = '{"ids":[10001,10002]}'
names = { ["10001"] = "alpha", ["10002"] = "beta" }
types = { ["10001"] = "0", ["10002"] = "13" }
insts = { ["10001"] = "1", ["10002"] = "2" }
items = {}
function queryCustomCategoryIds(param)
    note("ids", param)
    return answer(idsText)
end
function queryCategoryName(id, param) note("name", id, param) return answer(names[id]) end
function queryCategoryType(id, param) note("type", id, param) return answer(types[id]) end
function queryCategoryInstitution(id, param) note("inst", id, param) return answer(insts[id]) end
function queryCategoryItemIds(id, param)
    note("items", id, param)
    local list = items[id]
    if type(list) ~= "table" then return answer(list) end
    local out = StringVector()
    for i = 1, #list do out:push_back(list[i]) end
    return out
end
function member(id, market, code)
    return '{"content":{"CategoryID":' .. id .. ',"Markets":["' .. market .. '"],"Codes":["' .. code .. '"]}}'
end
)lua";

class Custom : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        loadScript(kScript);
    }
    // A fresh catalogue on the script.
    void restart() {
        // The order matters: the Lua state is closed on the old instance before that instance is
        // released. The next cat() gives a new one, which needs the configuration again before the
        // script is loaded, and loading also resets the script's tables.
        Access::closeLua(cat());
        utils::CSingletonT<CppCategory>::release();
        Access::setConf(cat(), conf);
        loadScript(kScript);
    }
    // The appended return gives eval a known answer, so a chunk that raises fails here with its
    // text. A failing ASSERT leaves this helper only, not the test that called it.
    void run(const std::string& lua) { ASSERT_EQ(eval(lua + " return 'ok'"), "ok") << lua; }
    std::vector<int> ids() {
        std::vector<int> out;
        for (const auto& entry : cat().getCategories()) out.push_back(entry.first);
        return out;
    }
};

TEST_F(Custom, AddsOneRecordPerListedIdWithTheCallsInOrder) {
    // Capturing starts after the set-up, so the single timing line expected at the end is also
    // proof that nothing else was logged.
    utils::CLogCapture capture;
    cat().updateCustomCategory();

    const std::string p = conf.toParam();
    // The id list is asked for once, then name, type and institution of one id before the next id
    // is begun. The configuration's parameter text is the last argument of each call.
    EXPECT_EQ(eval("return table.concat(calls, '\\n')"),
              "ids|" + p + "\nname|10001|" + p + "\ntype|10001|" + p + "\ninst|10001|" + p + "\nname|10002|" + p +
                  "\ntype|10002|" + p + "\ninst|10002|" + p);
    ASSERT_EQ(ids(), (std::vector<int>{10001, 10002}));
    CCategoryInfoPtr second = cat().getCategory(10002);
    EXPECT_EQ(second->m_strName, "beta");
    // The script supplies no description, so it stays empty. The type text "13" becomes the future
    // option type.
    EXPECT_EQ(second->m_strDescription, "");
    EXPECT_EQ(second->m_eSysType, ZV_CST_CUSTOM);
    EXPECT_EQ(second->m_eTradeType, ZV_CTT_FUTURE_OPTION);
    EXPECT_EQ(second->m_nInstitution, 2);
    EXPECT_EQ(maskedLines(capture), std::vector<std::string>{kUpdateTiming});
}

// The id texts are plain decimal in every process locale: one that groups
// thousands with ',' must not make the institution's id text "10,001".
struct ThousandsComma : std::numpunct<char> {
    // With groups of three digits and ',' between them, a number written through a stream in this
    // locale would give "10,001" for 10001, and the script would find no entry under that text.
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(Custom, IdTextsArePlainDecimalInALocaleThatGroupsDigits) {
    // The facet is handed over to the locale, which deletes it. The former global locale is put
    // back straight after the call, before the checks, so that it cannot affect them or later
    // tests.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new ThousandsComma));
    cat().updateCustomCategory();
    std::locale::global(old);
    const std::string p = conf.toParam();
    // Entries 2 to 4 are the three calls for 10001; entry 1 is the id list call.
    EXPECT_EQ(eval("return table.concat(calls, '\\n', 2, 4)"),
              "name|10001|" + p + "\ntype|10001|" + p + "\ninst|10001|" + p);
    EXPECT_EQ(ids(), (std::vector<int>{10001, 10002}));
}

TEST_F(Custom, NameIsStoredInTheHostCodePage) {
    run("names['10001'] = '核心股票池'");
    cat().updateCustomCategory();
    std::string gbk = "核心股票池";
    utils::safeUtf82Gbk(gbk);
    // Makes sure that the conversion really changed the bytes. If it had not, the next check would
    // also pass for a name stored without conversion.
    ASSERT_NE(gbk, "核心股票池");
    EXPECT_EQ(cat().getCategory(10001)->m_strName, gbk);
}

TEST_F(Custom, InstitutionTextMustBeAStrictInteger) {
    struct Row {
        const char* text;
        bool added;
        int institution;
    };
    // A sign and leading zeros are allowed, and the text is read as decimal: "0012" is 12, not
    // octal. Blanks, trailing characters and values outside int are refused, with 2147483648 being
    // the first one too large.
    const Row rows[] = {
        {"7", true, 7},
        {"+7", true, 7},
        {"-3", true, -3},
        {"0012", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {"12a", false, 0},
        {"99999999999", false, 0},
        {"2147483648", false, 0},
        {" 7", false, 0},
        {"7 ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1.0", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("institution text '") + row.text + "'");
        // A fresh catalogue for each row is needed because a failed read keeps an existing record;
        // one left by an earlier row would look like an accepted text.
        restart();
        run(std::string("insts['10001'] = '") + row.text + "'");

        utils::CLogCapture capture;
        cat().updateCustomCategory();
        // The other id is added whatever happens to this one.
        ASSERT_TRUE(cat().getCategory(10002));
        CCategoryInfoPtr first = cat().getCategory(10001);
        if (row.added) {
            ASSERT_TRUE(first);
            EXPECT_EQ(first->m_nInstitution, row.institution);
            EXPECT_EQ(maskedLines(capture), std::vector<std::string>{kUpdateTiming});
        } else {
            EXPECT_FALSE(first);
            EXPECT_EQ(maskedLines(capture),
                      (std::vector<std::string>{
                          std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] unknown error",
                          kUpdateTiming}));
        }
    }
}

TEST_F(Custom, TradeTypeIsTheLeadingNumberOfItsText) {
    struct Row {
        const char* text;
        EZvCategoryTradeType type;
    };
    // More lenient than the institution text: blanks before and characters after the number are
    // tolerated. No number, an unknown type such as 99 and an overflowing value all end as the
    // stock type, and none of them stops the category from being added.
    const Row rows[] = {{"abc", ZV_CTT_STOCK},  {"", ZV_CTT_STOCK},         {"13", ZV_CTT_FUTURE_OPTION},
                        {" 7x", ZV_CTT_HGT},    {"-1", ZV_CTT_ALL},         {"+10", ZV_CTT_SGT},
                        {"99", ZV_CTT_STOCK},   {"99999999999999", ZV_CTT_STOCK}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("type text '") + row.text + "'");
        run(std::string("types['10001'] = '") + row.text + "'");
        // No restart is needed between rows, since each read succeeds and replaces the record of
        // the row before.
        cat().updateCustomCategory(10001);
        ASSERT_TRUE(cat().getCategory(10001));
        EXPECT_EQ(cat().getCategory(10001)->m_eTradeType, row.type);
    }
}

TEST_F(Custom, AFailingPerIdCallSkipsOnlyThatId) {
    struct Row {
        const char* label;
        const char* lua;
        std::string line;
    };
    // The line names queryCategoryName whichever of the three per-id calls went wrong. An answer
    // of the wrong kind gives "unknown error", while a raised error adds its own text.
    const std::string unknown = std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] unknown error";
    // Three rows raise, one removes a function and three return something that is not a string. A
    // number counts as wrong too, although Lua could turn it into text.
    const Row rows[] = {
        {"name raises", "names['10001'] = function() error('no name here', 0) end",
         std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] error, no name here"},
        {"type raises", "types['10001'] = function() error('no type here', 0) end",
         std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] error, no type here"},
        {"institution raises", "insts['10001'] = function() error('no owner', 0) end",
         std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] error, no owner"},
        {"function missing", "queryCategoryInstitution = nil",
         std::string("INFO ") + kOpUpdate + "run lua func [queryCategoryName] error, attempt to call a nil value"},
        {"name is a number", "names['10001'] = 5", unknown},
        {"type is nil", "types['10001'] = nil", unknown},
        {"institution is a number", "insts['10001'] = 5", unknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        restart();
        run(row.lua);
        // Taken before the update, so the check at the end of the loop shows that failed calls
        // leave nothing on the Lua stack.
        const int top = luaTop();

        utils::CLogCapture capture;
        cat().updateCustomCategory();
        EXPECT_FALSE(cat().getCategory(10001));
        // This row takes the function away for both ids, so 10002 fails as well. In the other rows
        // the change concerns 10001 alone.
        if (std::string(row.label) != "function missing") {
            EXPECT_TRUE(cat().getCategory(10002));
        }
        std::vector<std::string> lines = maskedLines(capture);
        ASSERT_FALSE(lines.empty());
        // Just the first and last lines are compared, because the missing function logs one line
        // for each of the two ids.
        EXPECT_EQ(lines.front(), row.line);
        EXPECT_EQ(lines.back(), kUpdateTiming);
        EXPECT_EQ(luaTop(), top);
    }
}

TEST_F(Custom, AFailedIdListKeepsTheCustomCategories) {
    // 10005 is a custom category of the id list as last rebuilt.
    addCustomCategory(cat(), 10005, "kept");
    // A reload removes custom ids found in this list. Without the rebuild 10005 would survive in
    // any case and the test would show nothing.
    Access::genCategoryIdList(cat());
    struct Row {
        const char* label;
        const char* lua;
        const char* line;
    };
    const Row rows[] = {
        {"script error", "idsText = function() error('database is down', 0) end",
         "INFO [pqservice::CppCategory::updateCustomCategory] run lua func [queryCustomCategoryIds] error, "
         "database is down"},
        {"not a string", "idsText = 12",
         "INFO [pqservice::CppCategory::updateCustomCategory] run lua func [queryCustomCategoryIds] unknown error"},
        {"not JSON", "idsText = '{\"ids\": [10001'",
         "INFO [pqservice::CppCategory::updateCustomCategory] run lua func [queryCustomCategoryIds] unknown error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        run(row.lua);
        utils::CLogCapture capture;
        cat().updateCustomCategory();
        // The category registered before is still there and no listed id was added: a failed list
        // is not treated as an empty one.
        EXPECT_EQ(ids(), std::vector<int>{10005});
        EXPECT_EQ(maskedLines(capture), (std::vector<std::string>{row.line, kUpdateTiming}));
    }
}

TEST_F(Custom, ASuccessfulListReplacesTheCustomIdsOfTheIdList) {
    // One custom id that the new list drops, one it replaces and one it lists but cannot read,
    // followed by two ids outside the custom range, which a reload must not touch.
    addCustomCategory(cat(), 10005, "dropped");
    addCustomCategory(cat(), 10006, "old name");
    addCustomCategory(cat(), 10007, "kept on a failed read");
    addCustomCategory(cat(), 9999, "not custom");
    addCustomCategory(cat(), 20001, "not custom either");
    Access::genCategoryIdList(cat());
    run("idsText = '{\"ids\":[10006,10007]}' names['10006'] = 'new name' types['10006'] = '0' insts['10006'] = '1'"
        " names['10007'] = function() error('busy', 0) end");

    cat().updateCustomCategory();
    // 10005 is gone because the list was read and no longer names it. 10007 is named, so the
    // failure of its own read leaves the old record in place.
    EXPECT_EQ(ids(), (std::vector<int>{9999, 10006, 10007, 20001}));
    EXPECT_EQ(cat().getCategory(10006)->m_strName, "new name");
    EXPECT_EQ(cat().getCategory(10007)->m_strName, "kept on a failed read");

    // An empty list (or none) is a successful empty answer: custom ids of the
    // id list go.
    for (const char* text : {"{\"ids\":[]}", "{}", "", "{\"ids\":5}"}) {
        SCOPED_TRACE(text);
        run(std::string("idsText = '") + text + "'");
        cat().updateCustomCategory();
        EXPECT_EQ(ids(), (std::vector<int>{9999, 20001}));
    }
}

TEST_F(Custom, OnlyIdsOfTheRebuiltListAreEverRemoved) {
    // init's order: the id list is built before the custom categories are
    // read, so a later reload removes none of them.
    run("idsText = '{\"ids\":[5,10001]}' names['5'] = 'odd' types['5'] = '0' insts['5'] = '1'");
    // Built while the catalogue is empty, so neither of the two categories added next is in it.
    Access::genCategoryIdList(cat());
    cat().updateCustomCategory();
    EXPECT_EQ(ids(), (std::vector<int>{5, 10001}));

    run("idsText = '{\"ids\":[]}'");
    cat().updateCustomCategory();
    // The list names neither id now, yet both stay, because removal goes by the id list built
    // earlier.
    EXPECT_EQ(ids(), (std::vector<int>{5, 10001}));

    // Once the list is rebuilt, the custom id goes; the id outside the range
    // stays.
    Access::genCategoryIdList(cat());
    // The rebuilt list holds both ids. 10001 is removed as a custom id, while 5 is listed too but
    // lies outside the custom range.
    cat().updateCustomCategory();
    EXPECT_EQ(ids(), std::vector<int>{5});
}

TEST_F(Custom, ReloadingAllClearsTheMemoAndReloadingOneDoesNot) {
    MembershipMemo& memo = Access::memo(cat());
    // store() takes the result of a lookup to know where the answer belongs, so an entry is made
    // by looking it up first and then storing into it.
    memo.store(memo.lookup(10001, 42), true);
    cat().updateCustomCategory(10001);
    EXPECT_TRUE(memo.lookup(10001, 42).hit());
    cat().updateCustomCategory();
    // The same lookup that was a hit after the reload of one id misses now: the full reload has
    // dropped the remembered membership answers.
    EXPECT_FALSE(memo.lookup(10001, 42).hit());
}

TEST_F(Custom, OneIdIsReplacedAndTimedWhetherOrNotItsReadSucceeds) {
    addCustomCategory(cat(), 10002, "before");
    {
        utils::CLogCapture capture;
        cat().updateCustomCategory(10002);
        EXPECT_EQ(cat().getCategory(10002)->m_strName, "beta");
        EXPECT_EQ(maskedLines(capture), std::vector<std::string>{kUpdateTiming});
    }
    // The second reload fails. The record from the first one, "beta", must stay, and the timing
    // line is still written after the error line.
    run("names['10002'] = function() error('gone', 0) end");
    utils::CLogCapture capture;
    cat().updateCustomCategory(10002);
    EXPECT_EQ(cat().getCategory(10002)->m_strName, "beta");
    EXPECT_EQ(maskedLines(capture),
              (std::vector<std::string>{std::string("INFO ") + kOpUpdate +
                                            "run lua func [queryCategoryName] error, gone",
                                        kUpdateTiming}));
    // Ids outside the custom range are read the same way.
    run("names['5'] = 'five' types['5'] = '1' insts['5'] = '3'");
    cat().updateCustomCategory(5);
    // The last three calls are name, type and institution, so the name call is the third from the
    // end.
    EXPECT_EQ(eval("return calls[#calls - 2]"), "name|5|" + conf.toParam());
    ASSERT_TRUE(cat().getCategory(5));
    EXPECT_EQ(cat().getCategory(5)->m_nInstitution, 3);
}

TEST_F(Custom, WithoutALuaStateNothingChanges) {
    // Closed before the category is registered, which shows that records can be added without Lua
    // and that the calls below find a state that is missing.
    Access::closeLua(cat());
    addCustomCategory(cat(), 10005, "kept");
    Access::genCategoryIdList(cat());
    utils::CLogCapture capture;
    cat().updateCustomCategory();
    cat().updateCustomCategory(10005);
    std::map<int, std::vector<std::string>> codes;
    cat().queryCustomCategoryCodes(codes);
    LocalAccess::queryCategoryItems(cat(), 10005);
    EXPECT_EQ(ids(), std::vector<int>{10005});
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(LocalAccess::customItems(cat()).empty());
    // Two timing lines for the two updates and one for the code query; the item query without a
    // state logs nothing. No error line appears, as a missing state is not reported as a failed
    // call.
    EXPECT_EQ(maskedLines(capture), (std::vector<std::string>{kUpdateTiming, kUpdateTiming, kQueryTiming}));
}

// ---- member keys ----

TEST_F(Custom, CodesAreAppendedPerIdAsMarketColonCode) {
    run("items['10001'] = { member(10001, 'SH', '600000'), member(10001, 'SZ', '000001') }"
        " items['10002'] = { member(10002, 'BJ', '830001') }");
    std::map<int, std::vector<std::string>> codes;
    // An entry the host had before the call. It must come back unchanged beside the new ids.
    codes[7] = {"host's own"};
    utils::CLogCapture capture;
    cat().queryCustomCategoryCodes(codes);
    EXPECT_EQ(codes, (std::map<int, std::vector<std::string>>{
                         {7, {"host's own"}}, {10001, {"SH:600000", "SZ:000001"}}, {10002, {"BJ:830001"}}}));
    EXPECT_EQ(maskedLines(capture), std::vector<std::string>{kQueryTiming});
    // The first call is the id list, so the next two are the item lists in id order. The keys are
    // built without reading names, types or institutions.
    EXPECT_EQ(eval("return calls[2] .. ' ' .. calls[3]"),
              "items|10001|" + conf.toParam() + " items|10002|" + conf.toParam());

    // Not cleared first: a second call appends every key again.
    cat().queryCustomCategoryCodes(codes);
    // The second round doubles the two keys of 10001, so a host that wants a fresh answer has to
    // pass an empty map.
    EXPECT_EQ(codes[10001], (std::vector<std::string>{"SH:600000", "SZ:000001", "SH:600000", "SZ:000001"}));
}

TEST_F(Custom, NoIdsAppendNothing) {
    // An empty list, no list and an "ids" value that is not an array are three forms of the same
    // answer: no custom categories, and no error.
    for (const char* text : {"{\"ids\":[]}", "{}", "{\"ids\":\"10001\"}"}) {
        SCOPED_TRACE(text);
        run(std::string("idsText = '") + text + "'");
        std::map<int, std::vector<std::string>> codes;
        utils::CLogCapture capture;
        cat().queryCustomCategoryCodes(codes);
        EXPECT_TRUE(codes.empty());
        EXPECT_EQ(maskedLines(capture), std::vector<std::string>{kQueryTiming});
    }
}

TEST_F(Custom, MemberTextsWithoutARecordAreSkippedAndAnUnreadableOneEndsItsList) {
    // The first list mixes good texts with three whose "content" is missing or not an object;
    // these are skipped silently. '{broken' cannot be parsed and ends the list, so 600000 and
    // 600001 are kept and 600002 is not reached.
    run("items['10001'] = { member(10001, 'SH', '600000'), '{\"other\":1}', '{\"content\":[1]}',"
        "  '{\"content\":\"x\"}', member(10001, 'SH', '600001'), '{broken', member(10001, 'SH', '600002') }"
        " items['10002'] = { '{\"other\":1}' }");
    std::map<int, std::vector<std::string>> codes;
    utils::CLogCapture capture;
    cat().queryCustomCategoryCodes(codes);
    // 10002 made no record: no entry for it.
    EXPECT_EQ(codes, (std::map<int, std::vector<std::string>>{{10001, {"SH:600000", "SH:600001"}}}));
    EXPECT_EQ(maskedLines(capture),
              (std::vector<std::string>{std::string("ERROR ") + kOpCodes + "bson parse unknown error.", kQueryTiming}));
}

TEST_F(Custom, AFailedMemberListEndsTheQueryWithoutTiming) {
    struct Row {
        const char* label;
        const char* failure;
        std::string line;
    };
    const Row rows[] = {
        {"script error", "function() error('items table locked', 0) end",
         std::string("ERROR ") + kOpCodes + "error = lua runtime error, script error = items table locked"},
        {"a Lua table", "function() return {} end", std::string("ERROR ") + kOpCodes + "unknown error"},
        {"nil", "nil", std::string("ERROR ") + kOpCodes + "unknown error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The loop fills five lists and the last assignment then spoils the one in the middle, so
        // there are ids both before and after the failure.
        run("idsText = '{\"ids\":[10001,10002,10003,10004,10005]}' for i = 10001, 10005 do"
            " items[tostring(i)] = { member(i, 'SH', tostring(i)) } end"
            " items['10003'] = " + std::string(row.failure));
        const int top = luaTop();
        std::map<int, std::vector<std::string>> codes;
        utils::CLogCapture capture;
        cat().queryCustomCategoryCodes(codes);
        // What was collected before the failure stays in the host's map. 10004 and 10005 have good
        // lists but are absent, because the query stops at 10003.
        EXPECT_EQ(codes, (std::map<int, std::vector<std::string>>{{10001, {"SH:10001"}}, {10002, {"SH:10002"}}}));
        // Exactly one line: the query is left at the error and does not reach its timing line.
        EXPECT_EQ(maskedLines(capture), std::vector<std::string>{row.line});
        EXPECT_EQ(luaTop(), top);
    }
}

TEST_F(Custom, AFailedIdListStillTimesTheQuery) {
    run("idsText = function() error('down', 0) end");
    std::map<int, std::vector<std::string>> codes;
    utils::CLogCapture capture;
    cat().queryCustomCategoryCodes(codes);
    EXPECT_TRUE(codes.empty());
    // Unlike a failed member list, a failed id list is logged at INFO level and the query still
    // runs to its timing line, as with an empty list.
    EXPECT_EQ(maskedLines(capture),
              (std::vector<std::string>{
                  std::string("INFO ") + kOpCodes + "run lua func [queryCustomCategoryIds] error, down", kQueryTiming}));
}

TEST_F(Custom, MemberRecordsListingSeveralInstrumentsGiveOneKeyEach) {
    run("items['10001'] = { '{\"content\":{\"Markets\":[\"SH\",\"SZ\",\"BJ\"],\"Codes\":[\"1\",\"2\"]}}',"
        " '{\"content\":{\"Markets\":[\"\\\\u6df1\\\\u5733\"],\"Codes\":[\"3\"]}}' }"
        " idsText = '{\"ids\":[10001]}'");
    std::map<int, std::vector<std::string>> codes;
    cat().queryCustomCategoryCodes(codes);
    // Index for index; a market without a code is left out; \u escapes read.
    EXPECT_EQ(codes[10001], (std::vector<std::string>{"SH:1", "SZ:2", "深圳:3"}));
}

// ---- member lists of the conditional categories ----

TEST_F(Custom, ItemListsOnlyGainMembers) {
    // The first record is listed twice to show that a code is kept once per market.
    run("items['55001'] = { member(55001, 'SH', '600000'), member(55001, 'SH', '600000'),"
        " member(55001, 'SZ', '000001') }");
    LocalAccess::queryCategoryItems(cat(), 55001);
    // The lists are kept as category id, then market, then the codes of that market.
    EXPECT_EQ(LocalAccess::customItems(cat()),
              (pqtest::ItemMap{{55001, {{"SH", {"600000"}}, {"SZ", {"000001"}}}}}));
    EXPECT_EQ(eval("return calls[#calls]"), "items|55001|" + conf.toParam());

    // A second list adds to the first; what it no longer lists stays.
    run("items['55001'] = { member(55001, 'SH', '600009') }");
    LocalAccess::queryCategoryItems(cat(), 55001);
    EXPECT_EQ(LocalAccess::customItems(cat()),
              (pqtest::ItemMap{{55001, {{"SH", {"600000", "600009"}}, {"SZ", {"000001"}}}}}));

    // An empty list adds no entry.
    run("items['55002'] = {}");
    utils::CLogCapture capture;
    LocalAccess::queryCategoryItems(cat(), 55002);
    // An empty answer is no failure: nothing is logged, and the check below shows that no empty
    // entry is left for the id.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(LocalAccess::customItems(cat()).count(55002), 0u);
}

TEST_F(Custom, AFailedItemListChangesNothingAndAnUnreadableTextEndsIt) {
    run("items['55001'] = { member(55001, 'SH', '1') }");
    LocalAccess::queryCategoryItems(cat(), 55001);
    // A copy of the lists to compare with after each failure; both failing answers below must
    // leave it exactly as it is.
    const pqtest::ItemMap before = LocalAccess::customItems(cat());
    {
        run("items['55001'] = function() error('no items', 0) end");
        utils::CLogCapture capture;
        LocalAccess::queryCategoryItems(cat(), 55001);
        EXPECT_EQ(LocalAccess::customItems(cat()), before);
        EXPECT_EQ(maskedLines(capture),
                  std::vector<std::string>{std::string("ERROR ") + kOpItems +
                                           "error = lua runtime error, script error = no items"});
    }
    {
        // A string where a list of texts is expected. Nothing was raised, so there is no script
        // error to quote and the line just says "unknown error".
        run("items['55001'] = 'a text'");
        utils::CLogCapture capture;
        LocalAccess::queryCategoryItems(cat(), 55001);
        EXPECT_EQ(LocalAccess::customItems(cat()), before);
        EXPECT_EQ(maskedLines(capture), std::vector<std::string>{std::string("ERROR ") + kOpItems + "unknown error"});
    }
    run("items['55001'] = { member(55001, 'SH', '2'), '{\"content\":5}', 'not json', member(55001, 'SH', '3') }");
    utils::CLogCapture capture;
    LocalAccess::queryCategoryItems(cat(), 55001);
    // "1" is left from the first read and "2" was stored before the unreadable text. The record
    // with content 5 was skipped without a line, and "3" comes after the text that ended the list.
    EXPECT_EQ(LocalAccess::customItems(cat()), (pqtest::ItemMap{{55001, {{"SH", {"1", "2"}}}}}));
    EXPECT_EQ(maskedLines(capture),
              std::vector<std::string>{std::string("ERROR ") + kOpItems + "bson parse unknown error."});
}

}  // namespace
