// Grouping categories: the reload, one category's read, the definition's
// parse, the id list and the member-table writer.
#include <algorithm>
#include <locale>
#include <regex>

#include "GroupingFixture.h"

namespace {

using pqtest::Access;

// Expected first in each reload, failed ones included, because it is logged before the id list is
// judged.
const char* const kInit = "INFO [pqservice::CppCategory::readGroupingCategoryIds] "
                          "[CppCategory::reloadGroupingCategorys] pqservice::CppCategory::readGroupingCategoryIds init.";
// Expected when the id list is a text that cannot be read as a JSON object. Address, port and
// database are those the fixture puts into its configuration.
const char* const kMySql = "ERROR [pqservice::CppCategory::readGroupingCategoryIds] [CppCategory::reloadSysGroups] "
                           "pqservice::CppCategory::readGroupingCategoryIds fail: my_sql : ip = db.example, port = 3306, "
                           "db = riskdb";
const char* const kReadOne = "ERROR [pqservice::CppCategory::readGroupingCategory] ";
// The rejected definition text follows this prefix unchanged.
const char* const kUpdate = "ERROR [pqservice::CppCategory::updateGroupingCategory] "
                            "failed to update user grouping category to risk control, parse error: ";

// Takes the members as JSON array text: "[1002]" gives {"description": {"SubCategoryIDs":
// [1002]}}.
std::string definition(const std::string& members) {
    return "{\"description\": {\"SubCategoryIDs\": " + members + "}}";
}

class GroupingLoadTest : public pqtest::GroupingTest {};

// The script is asked in the order of the list, 50000 before 40001, while
// getAllGroupingCategoryIds returns the ids ascending. For each id the definition is read first,
// then the name, then the institution; the category type is not asked.
TEST_F(GroupingLoadTest, ReloadReadsEveryListedIdInListOrderAndRegistersIt) {
    loadScript(R"lua(
groupingIds = '{"ids":[50000, 40001]}'
definitions["50000"] = '{"description": {"SubCategoryIDs": [1002, 1003]}, "other": 1}'
definitions["40001"] = '{"description": {"SubCategoryIDs": [1012]}}'
names["50000"] = "名称" insts["50000"] = "-7"
)lua");
    cat().updateGroupingCategory(40005, definition("[1]"));  // not listed: the reload drops it
    // Makes one membership lookup beforehand, so that the empty memo checked below is seen after a
    // lookup that may have filled it.
    cat().isStockInCppCategory("SH", "600000", "", 1002);
    utils::CLogCapture capture;
    cat().readGroupingCategoryIds();

    EXPECT_EQ(logLines(capture), std::vector<std::string>{kInit});
    EXPECT_EQ(calls(), (std::vector<std::string>{"groupingIds|P", "definition|50000|P", "name|50000|P",
                                                 "inst|50000|P", "definition|40001|P", "name|40001|P",
                                                 "inst|40001|P"}));
    EXPECT_EQ(cat().getAllGroupingCategoryIds(), (std::vector<int>{40001, 50000}));
    EXPECT_EQ(Access::groupMembers(cat(), 50000), (std::vector<int>{1002, 1003}));
    // The helper returns {-1} for an id without a record, which keeps it apart from a record with
    // an empty member list.
    EXPECT_EQ(Access::groupMembers(cat(), 40005), std::vector<int>{-1});
    EXPECT_EQ(Access::memo(cat()).size(), 0u);

    auto record = cat().getCategory(50000);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_strName, "名称");  // registered as it comes
    EXPECT_EQ(record->m_strDescription, "");
    EXPECT_EQ(record->m_eSysType, pqservice::ZV_CST_GROUPING);
    EXPECT_EQ(record->m_eTradeType, pqservice::ZV_CTT_ALL);
    EXPECT_EQ(record->m_nInstitution, -7);
    ASSERT_TRUE(cat().getCategory(40001));
    // The script has no institution entry for 40001, so its default "1" applies.
    EXPECT_EQ(cat().getCategory(40001)->m_nInstitution, 1);
}

// The line is drawn between an id list that cannot be read and one that reads as empty. A raised
// error, a non-text result, broken JSON and JSON null keep the stored groupings; a JSON object
// without a usable ids array counts as an empty list and removes them all.
TEST_F(GroupingLoadTest, FailedOrUnreadableIdListsKeepTheStore) {
    struct Case {
        const char* what;
        const char* ids;  // Lua expression of groupingIds
        std::vector<std::string> lines;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"script error", "function() error('no database', 0) end",
         {kInit, "ERROR [pqservice::CppCategory::readGroupingCategoryIds] execute function run lua runtime error, "
                 "run script error no database when luabind"},
         {40001}},
        {"not a text", "function() return 5 end",
         {kInit, "ERROR [pqservice::CppCategory::readGroupingCategoryIds] execute function run unknown error when luabind"},
         {40001}},
        {"not JSON", "'{ids'", {kInit, kMySql}, {40001}},
        {"JSON null", "'null'", {kInit, kMySql}, {40001}},
        {"no ids", "'{}'", {kInit}, {}},
        {"empty ids", "'{\"ids\": []}'", {kInit}, {}},
        {"ids not an array", "'{\"ids\": 40001}'", {kInit}, {}},
    };
    loadScript();
    for (const Case& c : cases) {
        // Stored again for each case, since the last three cases empty the store and would leave
        // the next one nothing to lose.
        cat().updateGroupingCategory(40001, definition("[1002]"));
        // The value is a Lua expression, so a case can supply either a text or a function that
        // raises. The assignment takes effect in the running state.
        lua("groupingIds = " + std::string(c.ids));
        utils::CLogCapture capture;
        cat().readGroupingCategoryIds();
        EXPECT_EQ(logLines(capture), c.lines) << c.what;
        EXPECT_EQ(cat().getAllGroupingCategoryIds(), c.after) << c.what;
    }
}

// A reload in which the read of some listed ids fails: those keep their
// old definitions, the others are replaced, ids no longer listed go.
TEST_F(GroupingLoadTest, AReloadKeepsTheDefinitionOfAnIdWhoseReadFails) {
    // The loop gives all six ids a good definition with 1003; the lines after it spoil one read
    // each for 40001, 40003, 40004 and 40006 and make 40005 empty. 40002 is left intact as the
    // control.
    loadScript(R"lua(
groupingIds = '{"ids":[40001, 40002, 40003, 40004, 40005, 40006]}'
for _, id in ipairs({"40001", "40002", "40003", "40004", "40005", "40006"}) do
  definitions[id] = '{"description": {"SubCategoryIDs": [1003]}}'
end
names["40001"] = function() error("no name", 0) end
definitions["40003"] = function() error("no definition", 0) end
definitions["40004"] = '{"description"'
definitions["40005"] = '{}'
insts["40006"] = "x"
)lua");
    // Each id starts with 1002 and the script offers 1003, so the stored number tells whether the
    // old or the new definition won. 40009 is stored but not listed.
    for (int id : {40001, 40002, 40003, 40004, 40005, 40006, 40009}) {
        cat().updateGroupingCategory(id, definition("[1002]"));
    }
    cat().readGroupingCategoryIds();
    const std::vector<int> old{1002};
    // In a reload a failed name also holds back the new definition, although that definition was
    // read well. Reading the one category through readGroupingCategory stores it, as the next test
    // shows.
    EXPECT_EQ(Access::groupMembers(cat(), 40001), old);                 // name failed
    EXPECT_EQ(Access::groupMembers(cat(), 40002), std::vector<int>{1003});
    EXPECT_EQ(Access::groupMembers(cat(), 40003), old);                 // definition failed
    EXPECT_EQ(Access::groupMembers(cat(), 40004), old);                 // definition not JSON
    EXPECT_EQ(Access::groupMembers(cat(), 40005), std::vector<int>{-1}); // read, and empty
    // During a reload a readable definition without members removes the record. Given straight to
    // updateGroupingCategory, the same "{}" leaves the old record in place.
    EXPECT_EQ(Access::groupMembers(cat(), 40006), old);                 // institution not a number
    EXPECT_EQ(Access::groupMembers(cat(), 40009), std::vector<int>{-1}); // no longer listed
    // SH 600000 is in 1002 and not in 1003, so these two answers follow the kept and the replaced
    // definition.
    EXPECT_TRUE(Access::group(cat(), "SH", "600000", 40001));
    EXPECT_FALSE(Access::group(cat(), "SH", "600000", 40002));
    // Registered: the ids whose every read succeeded.
    for (int id : {40002, 40004, 40005}) EXPECT_TRUE(cat().getCategory(id)) << id;
    // 40004 is absent here although its definition is broken: registration depends on the script
    // calls and the institution, not on the definition being valid JSON.
    for (int id : {40001, 40003, 40006}) EXPECT_FALSE(cat().getCategory(id)) << id;
}

// A single read works in steps: the definition is fetched and stored, then the name and the
// institution are fetched, and the category is registered last. A failure stops at its step and
// undoes nothing, so a bad name leaves the new 1003 stored but the category unregistered.
TEST_F(GroupingLoadTest, FailuresOfOneCategoryLeaveWhatWasReadBefore) {
    struct Case {
        const char* what;
        const char* setup;
        std::string line;
        bool stored;  // the new definition is stored
        bool registered;
    };
    // The institution must be an integer as a whole: "12a", an empty text and a leading blank are
    // refused with the general error line, while "+3" is accepted as 3.
    const Case cases[] = {
        {"definition call fails", "definitions['40001'] = function() error('gone', 0) end",
         std::string(kReadOne) + "execute function run lua runtime error, run script error gone when luabind", false,
         false},
        {"name call fails", "names['40001'] = function() error('no name', 0) end",
         std::string(kReadOne) + "execute function run lua runtime error, run script error no name when luabind", true,
         false},
        {"institution 12a", "insts['40001'] = '12a'",
         std::string(kReadOne) + "execute function run unknown error when luabind", true, false},
        {"institution empty", "insts['40001'] = ''",
         std::string(kReadOne) + "execute function run unknown error when luabind", true, false},
        {"institution with blank", "insts['40001'] = ' 3'",
         std::string(kReadOne) + "execute function run unknown error when luabind", true, false},
        {"institution +3", "insts['40001'] = '+3'", "", true, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new catalogue and Lua state, so a raising function or a registration
        // from one case cannot show up in the next. The configuration belongs to the instance and
        // has to be set again.
        utils::CSingletonT<pqservice::CppCategory>::release();
        Access::setConf(cat(), conf);
        loadScript(std::string("definitions['40001'] = '") + definition("[1003]") + "'\n" + c.setup);
        cat().updateGroupingCategory(40001, definition("[1002]"));
        utils::CLogCapture capture;
        cat().readGroupingCategory(40001);
        std::vector<std::string> expected;
        if (!c.line.empty()) expected.push_back(c.line);
        EXPECT_EQ(logLines(capture), expected) << c.what;
        EXPECT_EQ(Access::groupMembers(cat(), 40001), c.stored ? std::vector<int>{1003} : std::vector<int>{1002})
            << c.what;
        EXPECT_EQ(static_cast<bool>(cat().getCategory(40001)), c.registered) << c.what;
    }
    // Looks at the catalogue left by the last case, so "institution +3" has to stay at the end of
    // the table.
    EXPECT_EQ(cat().getCategory(40001)->m_nInstitution, 3);
}

// The institution is read by the strict rule whatever the process locale: a
// locale grouping thousands with ',' does not make "1,000" a number.
struct ThousandsComma : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The character with value 3 asks for groups of three digits. A stream using this locale would
    // read "1,000" as 1000, which is the reading the test rules out.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(GroupingLoadTest, AnInstitutionWithDigitGroupingIsNoIntegerInAnyLocale) {
    loadScript("definitions['40001'] = '" + definition("[1003]") + "' insts['40001'] = '1,000'");
    // The locale takes ownership of the facet, so it is not deleted here. The call returns the
    // previous global locale, kept for restoring.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new ThousandsComma));
    utils::CLogCapture capture;
    cat().readGroupingCategory(40001);
    // Restored before the first assertion, so a failing check cannot leave the rest of the process
    // with the grouping locale.
    std::locale::global(old);
    // The line's address is written under the grouping locale too, so only
    // its operation and text are compared.
    const std::string expected =
        "[pqservice::CppCategory::readGroupingCategory] execute function run unknown error when luabind";
    const std::vector<std::string> messages = capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& message = messages[0];
    // Compares the tail of the message. The min() keeps the start position from wrapping around
    // when the message is shorter than the expected text; the whole message is compared then.
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), expected.size())), expected);
    EXPECT_EQ(capture.lines()[0].level, utils::LOG_ERROR);
    // The definition is stored before the institution is read, so 1003 stays although the category
    // is not registered.
    EXPECT_EQ(Access::groupMembers(cat(), 40001), std::vector<int>{1003});
    EXPECT_FALSE(cat().getCategory(40001));
}

// Three outcomes are told apart: an empty text or an object without "description" is ignored
// silently; text that is not one JSON object, or a "description" that is not an object, is logged;
// both leave the stored members alone.
TEST_F(GroupingLoadTest, ADefinitionWithoutMembersChangesNothingAndOneThatCannotBeReadIsLogged) {
    cat().updateGroupingCategory(40001, definition("[1002]"));
    struct Case {
        const char* json;
        bool logged;
    };
    const Case cases[] = {
        {"", false},
        {"{}", false},
        {R"({"other": {"SubCategoryIDs": [1]}})", false},
        {"{\"description\"", true},
        {"null", true},
        {R"({"description": [1003]})", true},
        {R"({"description": "1003"})", true},
        {R"({"description": {}} trailing)", true},
    };
    for (const Case& c : cases) {
        utils::CLogCapture capture;
        cat().updateGroupingCategory(40001, c.json);
        EXPECT_EQ(logLines(capture), c.logged ? std::vector<std::string>{kUpdate + std::string(c.json)}
                                              : std::vector<std::string>{})
            << c.json;
        EXPECT_EQ(Access::groupMembers(cat(), 40001), std::vector<int>{1002}) << c.json;
    }
    // An object under "description" does count as a definition, even without SubCategoryIDs: it
    // replaces the members with an empty list, and the record still exists.
    cat().updateGroupingCategory(40001, R"({"description": {}})");
    EXPECT_EQ(Access::groupMembers(cat(), 40001), std::vector<int>{});
}

class GroupingWriterTest : public pqtest::GroupingTest {
protected:
    void SetUp() override {
        GroupingTest::SetUp();
        // SH is the one market given a name, so rows of the other markets end in an empty text.
        addMarket("SH", "上海");
        // The quotes in the name have to be escaped for the rows to stay valid JSON.
        addInstrument("SH", "600000", "东方\"宏\"软件");
        addInstrument("SZ", "300001");
        addInstrument("HGT", "00001");
        // The returned pointer is the record handed to the data centre, so the expiry date and
        // main-contract mark set after adding reach the rows.
        auto future = addInstrument("CFFEX", "IF2406", "沪深300指数2406", "IF");
        future->ExpireDate = "20240621";
        future->MainContract = 1;
        Access::addCategory(cat(), 60001, "IF", 1, pqservice::ZV_CST_SYSTEM);
    }
};

// A row holds seven texts: "1" for a future or "0" for a stock, the code, the market, the name,
// the expiry date, the main-contract mark and the market's name. IF2406 gives "1", "IF2406",
// "CFFEX", its name, "20240621", "1" and "".
TEST_F(GroupingWriterTest, RowsOfFuturesAndStocksOnlyWithTheirTextsEscaped) {
    loadScript();
    cat().updateGroupingCategory(40001, definition("[60001, 1002, 1056]"));  // 1056: connect stocks
    cat().updateGroupingCategory(40002, definition("[]"));
    cat().updateGroupingCategory(40003, definition("[1003]"));
    ASSERT_TRUE(Access::group(cat(), "HGT", "00001", 40001));
    utils::CLogCapture capture;
    cat().writeGroupingCategoryTable();

    EXPECT_EQ(logLines(capture),
              (std::vector<std::string>{"INFO start writeGroupingCategoryTable ", "INFO end writeGroupingCategoryTable "}));
    // 40002 has no members and is still written, with "[]", so rows from an earlier round would be
    // replaced.
    EXPECT_EQ(calls(), (std::vector<std::string>{"update|40001|P", "update|40002|P", "update|40003|P"}));
    // Key order of the instruments: CFFEX, HGT, SH, SZ; the HGT instrument is
    // a member but neither futures nor stock.
    EXPECT_EQ(table(40001),
              "[[\"1\", \"IF2406\", \"CFFEX\", \"沪深300指数2406\", \"20240621\", \"1\", \"\"], "
              "[\"0\", \"600000\", \"SH\", \"东方\\\"宏\\\"软件\", \"\", \"0\", \"上海\"]]");
    EXPECT_EQ(table(40002), "[]");
    EXPECT_EQ(table(40003), "[[\"0\", \"300001\", \"SZ\", \"300001\", \"\", \"0\", \"\"]]");
    // The rows are JSON that reads back to the texts.
    bson::BSONObj rows = bson::fromjson("{\"r\": " + table(40001) + "}");
    // The array is wrapped in an object for the parser. Row 1 is SH 600000 and field 3 its name,
    // whose quotes come back unescaped.
    EXPECT_EQ(rows.getField("r").Array()[1].Array()[3].String(), "东方\"宏\"软件");
}

TEST_F(GroupingWriterTest, AFailedTableCallIsLoggedAndTheNextCategoryIsWritten) {
    // The wrapper raises before it reaches the original function, so nothing is stored for 40001;
    // 40002 passes through and is stored as usual.
    loadScript(R"lua(
local update = updateGroupingCategoryTable
function updateGroupingCategoryTable(id, rows, param)
    if id == "40001" then error("disk full", 0) end
    update(id, rows, param)
end
)lua");
    cat().updateGroupingCategory(40001, definition("[1002]"));
    cat().updateGroupingCategory(40002, definition("[1002]"));
    utils::CLogCapture capture;
    cat().writeGroupingCategoryTable();
    EXPECT_EQ(logLines(capture),
              (std::vector<std::string>{"INFO start writeGroupingCategoryTable ",
                                        "ERROR [pqservice::CppCategory::writeGroupingCategoryTable] execute function "
                                        "run lua runtime error, run script error disk full when luabind",
                                        "INFO end writeGroupingCategoryTable "}));
    EXPECT_EQ(table(40001), "<none>");
    EXPECT_NE(table(40002), "<none>");
    // The failed call must leave nothing on the Lua stack, or each further failure would add to
    // it.
    EXPECT_EQ(lua_gettop(cat().luaState()), 0);
}

const char* const kBrokenReadLine =
    "ERROR [pqservice::LuaCategory::isStockInLuaCategory] [lua] run lua func [isStockInLuaCategory] error, "
    "category store unreachable";

// A failed member read is not the same as "not a member". Writing rows without the instrument in
// doubt would drop it from the table, so the whole category is skipped for this round.
TEST_F(GroupingWriterTest, ACategoryWithAMemberTestWithoutAnswerKeepsItsRows) {
    loadScript();
    startScriptCategories(pqtest::kBrokenScriptCategory);
    cat().updateGroupingCategory(40001, definition("[10001]"));
    cat().updateGroupingCategory(40002, definition("[1003]"));
    cat().updateGroupingCategory(40003, definition("[1003, 10001]"));  // SZ 300001 is settled by 1003
    // Rows planted directly in the script's table make an unwanted overwrite visible.
    for (const char* id : {"40001", "40002", "40003"}) lua(std::string("tables['") + id + "'] = 'old rows'");
    utils::CLogCapture capture;
    cat().writeGroupingCategoryTable();
    // Each read is tried once, at the first instrument that asks it; the
    // categories over it keep their rows.
    EXPECT_EQ(logLines(capture),
              (std::vector<std::string>{
                  "INFO start writeGroupingCategoryTable ", kBrokenReadLine,
                  "WARN [pqservice::CppCategory::writeGroupingCategoryTable] a member test of grouping category 40001 "
                  "could not be answered; its table is left as it was",
                  kBrokenReadLine,
                  "WARN [pqservice::CppCategory::writeGroupingCategoryTable] a member test of grouping category 40003 "
                  "could not be answered; its table is left as it was",
                  "INFO end writeGroupingCategoryTable "}));
    // No update call is made at all for 40001 and 40003; writing them an empty table would show up
    // here.
    EXPECT_EQ(calls(), std::vector<std::string>{"update|40002|P"});
    EXPECT_EQ(table(40001), "old rows");
    EXPECT_EQ(table(40002), "[[\"0\", \"300001\", \"SZ\", \"300001\", \"\", \"0\", \"\"]]");
    EXPECT_EQ(table(40003), "old rows");

    // Once the reads work, the next round writes them.
    serviceLua("broken = false");
    // The failure is not remembered as an answer: the second round asks again and now gets SH
    // 600000 for 10001.
    cat().writeGroupingCategoryTable();
    EXPECT_EQ(table(40001), "[[\"0\", \"600000\", \"SH\", \"东方\\\"宏\\\"软件\", \"\", \"0\", \"上海\"]]");
    EXPECT_EQ(table(40003), "[[\"0\", \"600000\", \"SH\", \"东方\\\"宏\\\"软件\", \"\", \"0\", \"上海\"], "
                            "[\"0\", \"300001\", \"SZ\", \"300001\", \"\", \"0\", \"\"]]");
}

TEST_F(GroupingWriterTest, ProgressLinesOfAnAsynchronousLogCentreCarryThreadAndTime) {
    utils::CLogCenter::instance()->setAsyncLog(true);
    utils::CLogCapture capture;
    cat().writeGroupingCategoryTable();  // no Lua state: no call, no failure line
    std::vector<std::string> messages = capture.messages();
    ASSERT_EQ(messages.size(), 2u);
    // Two bracketed fields come before the text; the first may be empty, the second may not. The
    // blank at the end is part of the message.
    const std::regex form(R"(\[[^\]]*\] \[[^\]]+\] (start|end) writeGroupingCategoryTable )");
    EXPECT_TRUE(std::regex_match(messages[0], form)) << messages[0];
    EXPECT_TRUE(std::regex_match(messages[1], form)) << messages[1];
    EXPECT_EQ(capture.lines()[0].file, "");  // through asyncLog
}

}  // namespace
