// Logic-grouping categories: delete, single read and full reload, the parse
// of a definition with its cycle test, the item query and the member-table
// writer.
#include <climits>

#include "GroupingFixture.h"
#include "host/utils/Text.h"

namespace {

using pqtest::Access;

// Both the text after the level and part of the message repeat this name, so the expected lines
// below are built from it. Log lines are compared whole: a change in the logged wording must be
// made here too, letter for letter.
const char* const kOp = "pqservice::CppCategory::readLogicGroupingCategoryIds";
// Logged first by readLogicGroupingCategoryIds, on a delete (second argument 0) as well as on a
// single read or a full reload.
const std::string kInit = std::string("INFO [") + kOp + "] [CppCategory::reloadLogicGroupingCategorys] " + kOp + " init.";
// The rejected JSON text follows this prefix unchanged, so a check appends the very string it
// passed in.
const std::string kParse = "ERROR [pqservice::CppCategory::updateLogicGroupingCategory] "
                           "failed to update user logic grouping category to risk control, parse error: ";

// The argument is pasted in as raw JSON: several terms are joined with ", " by the caller, and a
// bare 5 gives an array whose element is not an object.
std::string terms(const std::string& inner) { return "{\"m_logicCategory\": [" + inner + "]}"; }
// Both lists are raw JSON text, so a caller can also pass a number or a list of texts in their
// place. The operator at each position belongs to the id at the same position. As the token checks
// show, 0 reads as &, 1 as |, 2 as & ! and 3 as | !, so ids [80000, 50001] with [0, 2] become "(
// 80000 & ! 50001 )".
std::string term(const std::string& ids, const std::string& ops) {
    return "{\"m_nCatalogID\": " + ids + ", \"m_logicalOperation\": " + ops + "}";
}
// One such line is expected for each id whose texts were read. The type is the raw text from the
// script, before it becomes a number: "12a" is logged as it stands while the record holds 12.
std::string parsed(int id, const std::string& name, const std::string& type) {
    return std::string("INFO [") + kOp + "] [" + kOp + "] the LgicGLoroupCategory after parsing: id:" +
           std::to_string(id) + " strCategoryName:" + name + " strCategoryType:" + type;
}

class LogicGroupingTest : public pqtest::GroupingTest {};

// The second argument 0 selects the delete, which needs nothing from the script: the list of calls
// stays empty. Record, tokens and nest node of 70001 go, but its item ids remain.
TEST_F(LogicGroupingTest, DeleteUnregistersAndDropsNodeAndTokensButKeepsItemIds) {
    loadScript();
    Access::addCategory(cat(), 70001, "");
    cat().updateLogicGroupingCategory(70001, terms(term("[80000, 10001]", "[0, 1]")));
    // A node of another id, there to show that the delete removes the node of 70001 and no other.
    Access::setNest(cat(), 80000, {});
    ASSERT_TRUE(Access::hasTokens(cat(), 70001));
    // These two queries fill the memo for the id to be deleted and for an unrelated one. The size
    // of 1 expected afterwards tells a selective drop from a full clear, which would leave 0.
    cat().isStockInCppCategory("SH", "600000", "", 70001);
    cat().isStockInCppCategory("SH", "600000", "", 1002);

    utils::CLogCapture capture;
    cat().readLogicGroupingCategoryIds(70001, 0);
    EXPECT_EQ(logLines(capture), std::vector<std::string>{kInit});
    EXPECT_EQ(calls(), std::vector<std::string>{});
    EXPECT_FALSE(cat().getCategory(70001));
    EXPECT_FALSE(Access::hasTokens(cat(), 70001));
    EXPECT_EQ(Access::nest(cat()), (std::map<int, std::vector<int>>{{80000, {}}}));
    EXPECT_EQ(Access::itemIds(cat()).at(70001), (std::vector<int>{80000, 10001}));
    EXPECT_EQ(Access::memo(cat()).size(), 1u);  // only the id's answers go

    capture.clear();
    // With 0 the writer sends one delete to the script and stops: no items are asked for and no
    // update follows.
    cat().writeLogicGroupingCategoryTable(70001, 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"delete|70001|P"});
    EXPECT_EQ(logLines(capture), (std::vector<std::string>{"INFO start writeLogicGroupingCategoryTable ",
                                                           "INFO done deleteGroupingCategoryTable"}));
    // The script's delete now raises an error. The writer catches and logs it, and the "done" line
    // is missing, so that line stands for a delete that went through.
    lua("failDelete = true");
    capture.clear();
    cat().writeLogicGroupingCategoryTable(70001, 0);
    EXPECT_EQ(logLines(capture),
              (std::vector<std::string>{"INFO start writeLogicGroupingCategoryTable ",
                                        "ERROR [pqservice::CppCategory::writeLogicGroupingCategoryTable] execute "
                                        "function run lua runtime error, run script error delete refused when luabind"}));
}

// An id of -1 asks for a full reload. State set up by hand beforehand shows what is replaced, what
// is removed because the list lacks it, and what lies outside the logic ids and stays.
TEST_F(LogicGroupingTest, FullReloadReplacesTokensAndLogicNodesAndRegistersEveryId) {
    const std::string utf8Name = "核心池";
    std::string gbkName = utf8Name;
    utils::safeUtf82Gbk(gbkName);
    // The conversion must really change the bytes. If it did nothing, the later comparison of the
    // stored name with gbkName would pass without any conversion in the reload.
    ASSERT_NE(gbkName, utf8Name);
    loadScript(R"lua(
logicIds = '{"ids":[80000, 70001]}'
names["70001"] = "核心池" types["70001"] = "12a" insts["70001"] = " 5x"
types["80000"] = "" insts["80000"] = "-2"
definitions["80000"] = '{"m_logicCategory": [{"m_nCatalogID": [1002], "m_logicalOperation": [0]}]}'
definitions["70001"] = '{"m_logicCategory": [{"m_nCatalogID": [80000, 50001], "m_logicalOperation": [0, 2]}]}'
)lua");
    // Leftovers for the reload: 70009 and 131000 are logic ids the new list lacks, so their tokens
    // and nodes must go. 50001 is a nested category of another kind, and its node {1002} must
    // survive.
    Access::setTokens(cat(), 70009, "1002");
    Access::setNest(cat(), 50001, {1002});
    Access::setNest(cat(), 70009, {80000});
    Access::setNest(cat(), 131000, {});
    cat().isStockInCppCategory("SH", "600000", "", 1002);

    utils::CLogCapture capture;
    cat().readLogicGroupingCategoryIds(-1, 1);
    std::vector<std::string> lines = logLines(capture);
    // One init line, one with the raw id list, and one for each of the two ids read.
    ASSERT_EQ(lines.size(), 4u);
    // The converted name is in the host's code page, which the log's own
    // text conversion does not keep: only the rest of its line is compared.
    const std::string last = lines.back();
    lines.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{kInit,
                                               std::string("INFO [") + kOp + "] [" + kOp +
                                                   "] the result of queryLogicGroupingCategoryIds :\n{\"ids\":[80000, 70001]}",
                                               parsed(80000, "name80000", "")}));
    // The name is built empty and both strings are cut before the type, so the comparison covers
    // everything up to and including "strCategoryName:". The next check covers the end of the
    // line, which leaves out just the converted name.
    const std::string head = parsed(70001, "", "");
    EXPECT_EQ(last.substr(0, head.find(" strCategoryType:")), head.substr(0, head.find(" strCategoryType:")));
    EXPECT_EQ(last.substr(last.size() - std::string(" strCategoryType:12a").size()), " strCategoryType:12a");
    // The ids are read in the order of the list, 80000 before 70001, and for each id the four
    // texts are fetched as name, type, institution, definition. The definition comes last, so a
    // failure in an earlier text means it is not asked for.
    EXPECT_EQ(calls(), (std::vector<std::string>{"logicIds|P", "name|80000|P", "type|80000|P", "inst|80000|P",
                                                 "definition|80000|P", "name|70001|P", "type|70001|P", "inst|70001|P",
                                                 "definition|70001|P"}));
    // Ascending order, not the order of the list the script returned.
    EXPECT_EQ(cat().getAllLogicGroupingCategoryIds(), (std::vector<int>{70001, 80000}));
    EXPECT_EQ(Access::tokens(cat(), 70001), "( 80000 & ! 50001 )");
    // 80000 has a node without children because its operand 1002 is not a nested category. 70001
    // lists 50001 as a child although that operand is negated: the sign plays no part in the nest.
    EXPECT_EQ(Access::nest(cat()),
              (std::map<int, std::vector<int>>{{50001, {1002}}, {70001, {80000, 50001}}, {80000, {}}}));
    // Unlike a delete of one id, a full reload clears the whole memo, even the answer for 1002,
    // which is not a logic category.
    EXPECT_EQ(Access::memo(cat()).size(), 0u);

    auto record = cat().getCategory(70001);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_strName, gbkName);
    EXPECT_EQ(record->m_eSysType, pqservice::ZV_CST_GROUPING);
    // The text "12a" gives 12 and " 5x" gives 5: leading blanks are skipped and reading ends at
    // the first character that is not a digit. An empty text gives 0, as for 80000 below.
    EXPECT_EQ(record->m_eTradeType, 12);
    EXPECT_EQ(record->m_nInstitution, 5);
    EXPECT_EQ(cat().getCategory(80000)->m_eTradeType, 0);
    EXPECT_EQ(cat().getCategory(80000)->m_nInstitution, -2);

    // One id: read alone, the others stay.
    lua("definitions['80000'] = '" + terms(term("[1003]", "[0]")) + "'");
    lua("calls = {}");
    // A value other than 0, here 7, reads just as 1 does. With an explicit id the list query is
    // not sent, and the tokens of 70001 stay.
    cat().readLogicGroupingCategoryIds(80000, 7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"name|80000|P", "type|80000|P", "inst|80000|P", "definition|80000|P"}));
    EXPECT_EQ(Access::tokens(cat(), 80000), "( 1003 )");
    EXPECT_EQ(Access::tokens(cat(), 70001), "( 80000 & ! 50001 )");
}

// The old definitions may be dropped only once a new list is in hand. If they were cleared first,
// a database error would leave the logic categories without members.
TEST_F(LogicGroupingTest, FailedOrUnreadableIdListsKeepTokensAndNodes) {
    struct Case {
        const char* what;
        const char* ids;
        std::vector<std::string> lines;
    };
    // The ids are Lua source pasted after "logicIds = ": the first is a function that raises, the
    // second a plain string that does not parse. Level 0 in error() keeps Lua from putting a
    // position before the message, so the logged text can be compared exactly.
    const Case cases[] = {
        {"script error", "function() error('no database', 0) end",
         {kInit, std::string("ERROR [") + kOp + "] execute function run lua runtime error, run script error no "
                                                "database when luabind"}},
        {"not JSON", "'ids'",
         {kInit, std::string("ERROR [") + kOp + "] [CppCategory::reloadLogicGroupingCategoryIds] " + kOp +
                     " fail: my_sql : ip = db.example, port = 3306, db = riskdb"}},
    };
    loadScript();
    for (const Case& c : cases) {
        // Set again for each case, so that a case cannot pass or fail because of what the one
        // before it left.
        Access::setTokens(cat(), 70001, "1002");
        Access::setNest(cat(), 70001, {80000});
        lua(std::string("logicIds = ") + c.ids);
        utils::CLogCapture capture;
        cat().readLogicGroupingCategoryIds(-1, 1);
        EXPECT_EQ(logLines(capture), c.lines) << c.what;
        EXPECT_EQ(Access::tokens(cat(), 70001), "1002") << c.what;
        EXPECT_EQ(Access::nest(cat()).at(70001), std::vector<int>{80000}) << c.what;
    }
}

// Two kinds of failure in one reload: a script error on the name of 70001, then a type of 70002
// that is a number instead of a text. Both are logged and neither ends the loop over the ids.
TEST_F(LogicGroupingTest, AFailingIdIsLoggedAndTheNextOneRead) {
    loadScript(R"lua(
logicIds = '{"ids":[70001, 70002]}'
names["70001"] = function() error("no row", 0) end
definitions["70002"] = '{"m_logicCategory": [{"m_nCatalogID": [1002], "m_logicalOperation": [0]}]}'
types["70002"] = 5
)lua");
    utils::CLogCapture capture;
    cat().readLogicGroupingCategoryIds(-1, 1);
    std::vector<std::string> lines = logLines(capture);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], std::string("ERROR [") + kOp +
                            "] execute function run lua runtime error, run script error no row when luabind");
    // A number where a text is wanted is a cast failure.
    EXPECT_EQ(lines[3], std::string("ERROR [") + kOp + "] execute function run unknown error when luabind");
    // The name is read before the record is registered, so an id that fails there gets no record.
    EXPECT_FALSE(cat().getCategory(70001));
    lua("types['70002'] = '5'");
    cat().readLogicGroupingCategoryIds(70002, 1);
    EXPECT_EQ(Access::tokens(cat(), 70002), "( 1002 )");
    // After two failures and one success the Lua stack is empty again. Values left behind by an
    // error path would pile up with each reload.
    EXPECT_EQ(lua_gettop(cat().luaState()), 0);
}

// A full reload in which the read of some listed ids fails: those keep
// their old definitions and nodes (and answer as they did before the
// reload), the others are replaced, and ids no longer listed go.
TEST_F(LogicGroupingTest, AFullReloadKeepsTheDefinitionOfAnIdWhoseReadFails) {
    // Four ids fail at different steps: 70001 at the name, 70003 at the definition, 70004 on JSON
    // that breaks off, 70006 on a type that is a number. 70005 does not fail: its '{}' is a valid
    // answer that defines nothing.
    loadScript(R"lua(
logicIds = '{"ids":[70001, 70002, 70003, 70004, 70005, 70006, 70007]}'
names["70001"] = function() error("no name", 0) end
definitions["70002"] = '{"m_logicCategory": [{"m_nCatalogID": [70007], "m_logicalOperation": [0]}]}'
definitions["70007"] = '{"m_logicCategory": [{"m_nCatalogID": [1003], "m_logicalOperation": [0]}]}'
definitions["70003"] = function() error("no definition", 0) end
definitions["70004"] = '{"m_logicCategory"'
definitions["70005"] = '{}'
types["70006"] = 6
)lua");
    // The same starting definition for these ids, 70009 included, which the list lacks. After the
    // reload the tokens "( 1002 | 80000 )" therefore mean "kept", and anything else means
    // "replaced" or "removed".
    for (int id : {70001, 70002, 70003, 70004, 70005, 70006, 70009}) {
        cat().updateLogicGroupingCategory(id, terms(term("[1002, 80000]", "[0, 1]")));
    }
    // The old definition of 70007 names 70002, whose new one names 70007:
    // old and new together would close a cycle, the new ones alone do not.
    cat().updateLogicGroupingCategory(70007, terms(term("[70002]", "[0]")));
    ASSERT_EQ(Access::nest(cat()).at(70009), std::vector<int>{80000});
    // Puts an answer for 70001 in place before the reload, so the same question afterwards shows
    // that the kept definition still gives it.
    ASSERT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 70001));

    cat().readLogicGroupingCategoryIds(-1, 1);
    const std::string old = "( 1002 | 80000 )";
    EXPECT_EQ(Access::tokens(cat(), 70001), old);       // name failed
    EXPECT_EQ(Access::tokens(cat(), 70002), "( 70007 )");
    EXPECT_EQ(Access::tokens(cat(), 70007), "( 1003 )");
    EXPECT_EQ(Access::tokens(cat(), 70003), old);       // definition failed
    EXPECT_EQ(Access::tokens(cat(), 70004), old);       // definition not JSON
    EXPECT_EQ(Access::tokens(cat(), 70005), "<none>");  // read, and empty
    EXPECT_EQ(Access::tokens(cat(), 70006), old);       // type not a text
    EXPECT_EQ(Access::tokens(cat(), 70009), "<none>");  // no longer listed
    const std::map<int, std::vector<int>> nest = Access::nest(cat());
    for (int id : {70001, 70003, 70004, 70006}) EXPECT_EQ(nest.at(id), (std::vector<int>{80000})) << id;
    EXPECT_EQ(nest.at(70002), std::vector<int>{70007});
    // A definition without nested operands leaves an empty node, while an id whose definition was
    // read as empty, 70005, has no node at all.
    EXPECT_EQ(nest.at(70007), std::vector<int>{});
    EXPECT_EQ(nest.count(70005), 0u);
    EXPECT_EQ(nest.count(70009), 0u);
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 70001));
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 70003));
    // 70002 now means 70007, which means 1003. In these checks 1002 holds SH 600000 and 1003 holds
    // SZ 000001, so the answer switches from the first instrument to the second.
    EXPECT_FALSE(cat().isStockInCppCategory("SH", "600000", "", 70002));
    EXPECT_TRUE(cat().isStockInCppCategory("SZ", "000001", "", 70002));
}

TEST_F(LogicGroupingTest, TypeAndInstitutionTextsAreReadAsAtoiReadsThem) {
    // The atoi rule (beyond int it saturates, where glibc's atoi wraps round:
    // "4294967309" would be trade type 13 and institution 13); a number no
    // trade type holds is the stock type.
    struct Case {
        const char* text;
        // Type and institution are read from the same text but part ways when no trade type has
        // that number: "99" gives institution 99 and type 0. "4294967309" becomes INT_MAX first,
        // which is no trade type either, hence 0 again.
        int type;
        int institution;
    } cases[] = {{"12a", 12, 12},   {"", 0, 0},  {" -3", -3, -3},           {"x1", 0, 0},
                 {"+22", 22, 22},   {"99", 0, 99}, {"4294967309", 0, INT_MAX}, {"-2147483649", 0, INT_MIN}};
    for (const Case& c : cases) {
        // Each case starts with a new category object, so that a record from the case before
        // cannot answer. The configuration belongs to the object and has to be set again before
        // the script is loaded.
        utils::CSingletonT<pqservice::CppCategory>::release();
        Access::setConf(cat(), conf);
        loadScript(std::string("types['70001'] = '") + c.text + "' insts['70001'] = '" + c.text + "'");
        cat().readLogicGroupingCategoryIds(70001, 1);
        ASSERT_TRUE(cat().getCategory(70001)) << c.text;
        EXPECT_EQ(cat().getCategory(70001)->m_eTradeType, c.type) << c.text;
        EXPECT_EQ(cat().getCategory(70001)->m_nInstitution, c.institution) << c.text;
        Access::closeLua(cat());
    }
}

// Called directly, an update with '{}' leaves the old definition in place. In a full reload the
// same text counts as a successful read, and the old definition goes.
TEST_F(LogicGroupingTest, DefinitionsThatCannotBeReadChangeNothing) {
    struct Case {
        std::string json;
        // An empty text, or one without the expected key, is skipped silently. Broken JSON, a term
        // that is not an object, the unknown operator 9 and an operator given as text are logged.
        bool logged;
    };
    const Case cases[] = {
        {"", false},
        {"{}", false},
        {R"({"other": []})", false},
        {"{\"m_logicCategory\"", true},
        {terms("5"), true},
        {terms(term("[1003]", "[9]")), true},
        {terms(term("[1003]", "[\"or\"]")), true},
    };
    cat().updateLogicGroupingCategory(70001, terms(term("[1002]", "[0]")));
    for (const Case& c : cases) {
        utils::CLogCapture capture;
        cat().updateLogicGroupingCategory(70001, c.json);
        EXPECT_EQ(logLines(capture), c.logged ? std::vector<std::string>{kParse + c.json} : std::vector<std::string>{})
            << c.json;
        EXPECT_EQ(Access::tokens(cat(), 70001), "( 1002 )") << c.json;
        EXPECT_EQ(Access::nest(cat()).at(70001), std::vector<int>{}) << c.json;
    }
    // Terms that are not an array: a definition without operands.
    cat().updateLogicGroupingCategory(70001, R"({"m_logicCategory": {"m_nCatalogID": [1002]}})");
    // The key is present, so this does replace the old definition, though with nothing in it. An
    // empty token list matches no instrument.
    EXPECT_EQ(Access::tokens(cat(), 70001), "");
    EXPECT_FALSE(cat().isStockInCppCategory("SH", "600000", "", 70001));
}

TEST_F(LogicGroupingTest, DefinitionGivesNestedChildrenItemIdsAndSubIds) {
    cat().updateLogicGroupingCategory(70001, terms(term("[50001, 70002, 1002]", "[0, 1, 1]") + ", " +
                                                   term("[10001, 120001, 50001, 131000]", "[0, 3, 0, 1]")));
    // Each term becomes one group in parentheses. The operator of a term's first operand shows
    // before the group: the 0 of 10001 is the & between the two groups.
    EXPECT_EQ(Access::tokens(cat(), 70001), "( 50001 | 70002 | 1002 ) & ( 10001 | ! 120001 & 50001 | 131000 )");
    // Only nested categories become children, in order of first appearance and without repeats:
    // 50001 occurs in both terms but is listed once.
    EXPECT_EQ(Access::nest(cat()).at(70001), (std::vector<int>{50001, 70002, 131000}));
    // The item ids are a wider set: the nested categories plus 10001 and 120001, again without
    // repeats. Only 1002 is left out.
    EXPECT_EQ(Access::itemIds(cat()).at(70001), (std::vector<int>{50001, 70002, 10001, 120001, 131000}));

    struct Case {
        std::string json;
        std::vector<int> sub;
    };
    // Ids and operators are paired up to the shorter list, so three ids with two operators give
    // two ids. An id that is a text or a fraction is skipped along with its operator, and a term
    // where either list is not an array adds nothing. No range filter applies here: 1 and 2 are
    // returned too.
    const Case cases[] = {
        {terms(term("[70002, 80000, 131000]", "[0, 1]")), {70002, 80000}},
        {terms(term("[70002, \"80000\", 1.5, 131000]", "[0, 1, 1, 1]")), {70002, 131000}},
        {terms(term("[4295037297]", "[0]")), {70001}},  // 2^32 + 70001, cut to 32 bits
        {terms(term("[70002]", "5") + ", " + term("7", "[0]")), {}},
        {terms(term("[70002]", "[0]") + ", " + term("[1, 2]", "[0, 0]")), {70002, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(Access::subIds(cat(), c.json), c.sub) << c.json;
}

// The cycle is found when the second definition arrives: 80000 already names 70001, and 70001 now
// names 80000. Only the newcomer loses its tokens, which is enough to stop the member test from
// recursing for ever.
TEST_F(LogicGroupingTest, ADefinitionClosingACycleLosesItsTokensOnly) {
    Access::addCategory(cat(), 70001, "");
    cat().updateLogicGroupingCategory(80000, terms(term("[70001, 1002]", "[0, 1]")));
    utils::CLogCapture capture;
    cat().updateLogicGroupingCategory(70001, terms(term("[80000, 10001]", "[0, 0]")));
    EXPECT_EQ(logLines(capture),
              std::vector<std::string>{"ERROR [pqservice::CppCategory::updateLogicGroupingCategory] "
                                       "testNestCategoryCircular : exist groupingCategory circular, remove invalid "
                                       "categoryId 70001"});
    EXPECT_FALSE(Access::hasTokens(cat(), 70001));
    EXPECT_TRUE(cat().getCategory(70001));
    // Children and item ids are stored even though the definition was refused. A later valid
    // definition has to replace them, as the end of this test checks.
    EXPECT_EQ(Access::nest(cat()).at(70001), std::vector<int>{80000});
    EXPECT_EQ(Access::itemIds(cat()).at(70001), (std::vector<int>{80000, 10001}));
    // The list follows the tokens, not the records: 70001 is registered but missing, while 80000
    // was never registered here and is listed.
    EXPECT_EQ(cat().getAllLogicGroupingCategoryIds(), std::vector<int>{80000});
    // The member test of 80000 does not loop through 70001.
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 80000));
    // Without tokens 70001 counts as not matching, so 80000 comes down to its other operand 1002,
    // which does not hold this instrument.
    EXPECT_FALSE(cat().isStockInCppCategory("SZ", "000001", "", 80000));

    // A self reference is refused too; a later definition without the cycle
    // passes and replaces children and item ids.
    cat().updateLogicGroupingCategory(131000, terms(term("[131000]", "[0]")));
    EXPECT_FALSE(Access::hasTokens(cat(), 131000));
    cat().updateLogicGroupingCategory(70001, terms(term("[1003]", "[0]")));
    EXPECT_EQ(Access::tokens(cat(), 70001), "( 1003 )");
    EXPECT_EQ(Access::nest(cat()).at(70001), std::vector<int>{});
    EXPECT_EQ(Access::itemIds(cat()).at(70001), std::vector<int>{});
}

TEST_F(LogicGroupingTest, ItemsOfTheItemCategoriesAreAppended) {
    loadScript(R"lua(
items["[10001, 120001]"] = '{"categorys":[{"CategoryID":10001,"Market":"SH","Code":"600000","Name":"a"},'
    .. '{"Code":"600001"}, 5]}'
items["[]"] = function() error("no items", 0) end
)lua");
    cat().updateLogicGroupingCategory(70001, terms(term("[10001, 1002, 120001]", "[0, 1, 1]")));
    // Starts with one null entry, so that appending can be told from overwriting: four entries are
    // expected, this one plus three from the script.
    std::vector<pqservice::CLogicCategoryItemInfoPtr> out(1);
    ASSERT_TRUE(Access::items(cat(), 70001, out));
    // The query carries the item ids as a JSON array in the order of the definition. 1002 is an
    // operand too but not an item category, so it is not sent.
    EXPECT_EQ(calls(), std::vector<std::string>{"items|[10001, 120001]|P"});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FALSE(out[0]);
    EXPECT_EQ(out[1]->m_strCode, "600000");
    EXPECT_EQ(out[2]->m_strCode, "600001");
    EXPECT_EQ(out[2]->m_strMarket, "SH");  // read over the item before it
    // The array element 5 is not an object and still takes a place, as a null pointer. Callers
    // that walk the result have to check each entry.
    EXPECT_FALSE(out[3]);

    struct Case {
        const char* what;
        const char* answer;
        std::string line;
    };
    // The last case parses as far as the closing brace and then meets more text. The whole answer
    // is refused, and the items already seen are not handed out.
    const Case cases[] = {
        {"script error", "function() error('no items', 0) end",
         "ERROR [pqservice::CppCategory::getCategoryItemsByLogicCategoryId] execute function run lua runtime error, "
         "run script error no items when luabind"},
        {"not JSON", "'{categorys'", "ERROR [pqservice::CppCategory::getCategoryItemsByLogicCategoryId] bson parse unknown error."},
        {"text after the object", "'{\"categorys\":[{\"Market\":\"SH\"}, {\"Attr\":\"x\"}]} x'",
         "ERROR [pqservice::CppCategory::getCategoryItemsByLogicCategoryId] bson parse unknown error."},
    };
    for (const Case& c : cases) {
        lua(std::string("items['[10001, 120001]'] = ") + c.answer);
        std::vector<pqservice::CLogicCategoryItemInfoPtr> none;
        utils::CLogCapture capture;
        EXPECT_FALSE(Access::items(cat(), 70001, none)) << c.what;
        EXPECT_TRUE(none.empty()) << c.what;
        EXPECT_EQ(logLines(capture), std::vector<std::string>{c.line}) << c.what;
    }
    // An empty text is no items; an id without item ids sends "[]".
    lua("items['[10001, 120001]'] = ''");
    std::vector<pqservice::CLogicCategoryItemInfoPtr> none;
    EXPECT_TRUE(Access::items(cat(), 70001, none));
    EXPECT_TRUE(none.empty());
    lua("calls = {}");
    // 70009 was never defined, so the list sent is "[]". The script raises an error for that key,
    // hence false, whereas the empty text above counted as success.
    EXPECT_FALSE(Access::items(cat(), 70009, none));
    EXPECT_EQ(calls(), std::vector<std::string>{"items|[]|P"});
}

class LogicWriterTest : public pqtest::GroupingTest {
protected:
    // The writer needs both halves: the record supplies the trade type that picks the way rows are
    // written, and the definition supplies the tokens for the member test.
    void define(int id, int tradeType, const std::string& ids, const std::string& ops) {
        Access::addCategory(cat(), id, "", tradeType);
        cat().updateLogicGroupingCategory(id, terms(term(ids, ops)));
    }
    // The script's item answer for the list text "[]".
    void items(const std::string& json) { lua("items['[]'] = [==[" + json + "]==]"); }
};

// Items are tested for membership and written once per market and code. The first "600000" wins,
// so "again" is dropped, and SZ 000001 is left out because it is not in 1002.
TEST_F(LogicWriterTest, TradeType22WritesEachItemOnceWithItsTexts) {
    loadScript();
    define(70001, 22, "[1002]", "[0]");
    items(R"({"categorys":[
        {"Market":"SH","Code":"600000","Name":"名\"称\\","Attr1":"a","Attr2":"b","Attr3":"c","Attr":7},
        {"Market":"SH","Code":"600000","Name":"again","Attr1":"","Attr2":"","Attr3":"","Attr":0},
        {"Market":"SZ","Code":"000001","Name":"out","Attr1":"","Attr2":"","Attr3":"","Attr":0}]})");
    cat().writeLogicGroupingCategoryTable(70001, 1);
    // Eight values here, against seven in the other rows of these tests: the three attribute texts
    // and the number follow the name. Quotes and backslashes in the name are escaped, so the
    // stored table remains valid JSON.
    EXPECT_EQ(table(70001), "[[\"8\", \"600000\", \"SH\", \"名\\\"称\\\\\", \"a\", \"b\", \"c\", \"7\"]]");
}

TEST_F(LogicWriterTest, TradeType0LeavesHostInstrumentsToTheInstrumentPassWhichDropsBeijing) {
    loadScript();
    addMarket("BJ", "北京");
    addInstrument("BJ", "920002");
    addInstrument("SH", "600000", "浦发");
    addInstrument("HGT", "00001", "长和");
    addInstrument("CFFEX", "IF2406", "", "IF");
    define(70002, 0, "[1001]", "[0]");  // all securities, Beijing included
    // 920001 is unknown to the host, so the item itself gives the row. 920002 is known and
    // therefore left to the instrument pass, which drops Beijing, so it appears nowhere. 600000 is
    // known too and takes the host's name instead of "sh".
    items(R"({"categorys":[
        {"Market":"BJ","Code":"920001","Name":"bj1"},
        {"Market":"BJ","Code":"920002","Name":"bj2"},
        {"Market":"SH","Code":"600000","Name":"sh"},
        {"Market":"CFFEX","Code":"IF2406","Name":"if"}]})");
    utils::CLogCapture capture;
    cat().writeLogicGroupingCategoryTable(70002, 1);
    // Rows from items come first, with row type "-1" and the market's name at the end. The
    // instrument rows follow, HGT before SH although it was added later.
    EXPECT_EQ(table(70002), "[[\"-1\", \"920001\", \"BJ\", \"bj1\", \"\", \"\", \"北京\"], "
                            "[\"7\", \"00001\", \"HGT\", \"长和\", \"\", \"0\", \"\"], "
                            "[\"0\", \"600000\", \"SH\", \"浦发\", \"\", \"0\", \"\"]]");
    EXPECT_EQ(calls(), (std::vector<std::string>{"items|[]|P", "update|70002|P"}));
    EXPECT_EQ(logLines(capture), (std::vector<std::string>{"INFO start writeLogicGroupingCategoryTable ",
                                                           "INFO end writeLogicGroupingCategoryTable "}));
}

// For 131000 the host's instruments get no row of their own: 600000 is a member and known to the
// host, yet it is missing. Ids such as 70001 do write such instruments.
TEST_F(LogicWriterTest, SecondRangeWritesOnlyItemsTheHostLacks) {
    loadScript();
    addInstrument("SH", "600000");
    define(131000, -1, "[1001]", "[0]");
    items(R"({"categorys":[{"Market":"SH","Code":"600000","Name":"known"},{"Market":"SZ","Code":"000009","Name":"new"}]})");
    cat().writeLogicGroupingCategoryTable(131000, 1);
    EXPECT_EQ(table(131000), "[[\"-1\", \"000009\", \"SZ\", \"new\", \"\", \"\", \"\"]]");
}

TEST_F(LogicWriterTest, InstrumentRowsTakeTheFirstMatchingRowType) {
    loadScript();
    struct Case {
        const char* market;
        const char* code;
        const char* type;  // null: no row
    };
    // Market and code decide together: on CFFEX the future IF2406 gets "1" and the option
    // IO2406-C-3500 gets "13", and on HGT 00001 gets "7" while 990001 gets no row.
    const Case cases[] = {
        {"CFFEX", "IF2406", "1"},       {"CME", "ES2406", "1"},      {"SH", "600000", "0"},
        {"SH", "204001", "0"},          {"HGT", "00001", "7"},       {"HGT", "990001", nullptr},
        {"SGT", "00141", "10"},         {"NEEQ", "430001", "4"},     {"SHO", "10007000", "3"},
        {"CFETS", "USD.CNY", "12"},     {"SGE", "Au99.99", "8"},     {"CFFEX", "IO2406-C-3500", "13"},
        {"BANK", "R001", "16"},         {"OTC", "F0001", nullptr},
    };
    for (const Case& c : cases) addInstrument(c.market, c.code);
    // 99999 matches no instrument, so its negation lets them all through. A missing row is then
    // due to the row type and not to the member test.
    define(70003, -1, "[99999]", "[2]");  // (!99999): every instrument
    items(R"({"categorys":[]})");
    cat().writeLogicGroupingCategoryTable(70003, 1);
    // The stored table is a bare array and fromjson is given an object, hence the wrapper with a
    // "rows" field.
    bson::BSONObj obj = bson::fromjson("{\"rows\": " + table(70003) + "}");
    std::map<std::string, std::string> written;
    for (const bson::BSONElement& row : obj.getField("rows").Array()) {
        std::vector<bson::BSONElement> values = row.Array();
        // Must stop the test before the values are indexed: 0 is the row type, 1 the code and 2
        // the market.
        ASSERT_EQ(values.size(), 7u);
        written[values[2].String() + ":" + values[1].String()] = values[0].String();
    }
    for (const Case& c : cases) {
        const std::string key = std::string(c.market) + ":" + c.code;
        if (c.type) {
            // If the row is missing, operator[] gives an empty text, which equals no expected
            // type, so the check fails as it should.
            EXPECT_EQ(written[key], c.type) << key;
        } else {
            EXPECT_EQ(written.count(key), 0u) << key;
        }
    }
}

TEST_F(LogicWriterTest, EveryCategoryWithTokensIsWrittenAndOneWhoseItemsFailIsLeftAsItWas) {
    loadScript(R"lua(
items["[10001]"] = function() error("items gone", 0) end
)lua");
    define(70004, -1, "[99998]", "[0]");   // no member
    define(70005, -1, "[10001]", "[0]");   // its items cannot be read
    // Tokens alone, without record or item ids, are enough for the writer to pick up a category.
    Access::setTokens(cat(), 70006, "1002");
    lua("tables['70005'] = 'old rows'");
    utils::CLogCapture capture;
    cat().writeLogicGroupingCategoryTable(-1, 1);
    // A category without members still sends an update with an empty table. If it were skipped,
    // rows from an earlier round would stay.
    EXPECT_EQ(table(70004), "[]");
    EXPECT_EQ(table(70005), "old rows");
    EXPECT_EQ(table(70006), "[]");
    // No update follows the failed query for [10001], and 70006 is still handled after it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"items|[]|P", "update|70004|P", "items|[10001]|P", "items|[]|P",
                                                 "update|70006|P"}));
    EXPECT_EQ(logLines(capture),
              (std::vector<std::string>{
                  "INFO start writeLogicGroupingCategoryTable ",
                  "ERROR [pqservice::CppCategory::getCategoryItemsByLogicCategoryId] execute function run lua runtime "
                  "error, run script error items gone when luabind",
                  "WARN [pqservice::CppCategory::writeLogicGroupingCategoryTable] the items of logic grouping "
                  "category 70005 could not be read; its table is left as it was",
                  "INFO end writeLogicGroupingCategoryTable "}));
}

}  // namespace

// The update replaces a whole table in one call, so a refusal leaves the old rows complete. It is
// logged for each category and does not keep the next one from being tried.
TEST_F(LogicWriterTest, ARefusedUpdateKeepsTheStoredRows) {
    loadScript();
    addInstrument("SH", "600000");
    define(70001, -1, "[1001]", "[0]");
    define(70002, -1, "[1001]", "[0]");
    items(R"({"categorys":[]})");
    lua("tables['70001'] = 'old rows' tables['70002'] = 'old rows' failUpdate = true");
    utils::CLogCapture capture;
    cat().writeLogicGroupingCategoryTable(-1, 1);
    // One replacing call per category, no delete before it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"items|[]|P", "update|70001|P", "items|[]|P", "update|70002|P"}));
    const std::string refused = "ERROR [pqservice::CppCategory::writeLogicGroupingCategoryTable] execute function "
                                "run lua runtime error, run script error update refused when luabind";
    EXPECT_EQ(logLines(capture), (std::vector<std::string>{"INFO start writeLogicGroupingCategoryTable ", refused,
                                                           refused, "INFO end writeLogicGroupingCategoryTable "}));
    EXPECT_EQ(table(70001), "old rows");
    EXPECT_EQ(table(70002), "old rows");
}

namespace {

// An unanswered member test is neither yes nor no. Taking it as no would write a table that lacks
// real members, so the whole category is skipped and its old rows stay.
TEST_F(LogicWriterTest, ACategoryWithAMemberTestWithoutAnswerKeepsItsRows) {
    loadScript();
    startScriptCategories(pqtest::kBrokenScriptCategory);
    addInstrument("SH", "600000");
    define(70001, -1, "[10001]", "[0]");  // the item pass asks first
    define(70002, 22, "[10001]", "[0]");  // the item pass with attributes
    define(70003, -1, "[10002]", "[0]");  // no items: the instrument pass asks
    define(70004, -1, "[1001]", "[0]");   // no script read
    lua(R"(items['[10001]'] = '{"categorys":[{"Market":"SZ","Code":"000009","Name":"n","Attr1":"a",'
           .. '"Attr2":"","Attr3":"","Attr":1}]}')");
    // With rows in place beforehand, a skipped category shows "old rows", whereas one written
    // without members would show "[]".
    for (const char* id : {"70001", "70002", "70003", "70004"}) lua(std::string("tables['") + id + "'] = 'old rows'");
    utils::CLogCapture capture;
    cat().writeLogicGroupingCategoryTable(-1, 1);

    std::vector<std::string> problems;
    for (const std::string& line : logLines(capture))
        if (line.compare(0, 5, "INFO ") != 0) problems.push_back(line);
    const std::string read = "ERROR [pqservice::LuaCategory::isStockInLuaCategory] [lua] run lua func "
                             "[isStockInLuaCategory] error, category store unreachable";
    auto kept = [](int id) {
        return "WARN [pqservice::CppCategory::writeLogicGroupingCategoryTable] a member test of logic grouping "
               "category " + std::to_string(id) + " could not be answered; its table is left as it was";
    };
    // One read tried for each category, which is then left.
    EXPECT_EQ(problems, (std::vector<std::string>{read, kept(70001), read, kept(70002), read, kept(70003)}));
    // Item queries carry item ids such as 10001 and not the category's own id, so a match here
    // could only be an update or delete of a category that must be left alone.
    for (const std::string& call : calls()) {
        for (const char* id : {"70001", "70002", "70003"}) EXPECT_EQ(call.find(id), std::string::npos) << call;
    }
    for (int id : {70001, 70002, 70003}) EXPECT_EQ(table(id), "old rows") << id;
    // This category asks nothing of the script and is written in the same round, after three
    // others were skipped.
    EXPECT_EQ(table(70004), "[[\"0\", \"600000\", \"SH\", \"600000\", \"\", \"0\", \"\"]]");

    // Once the reads work, the next round writes them.
    serviceLua("broken = false");
    // The failed reads must not have been remembered as "not a member", or 70001 and 70002 would
    // now get "[]" instead of the row for 600000.
    cat().writeLogicGroupingCategoryTable(-1, 1);
    EXPECT_EQ(table(70001), "[[\"0\", \"600000\", \"SH\", \"600000\", \"\", \"0\", \"\"]]");
    EXPECT_EQ(table(70002), "[[\"0\", \"600000\", \"SH\", \"600000\", \"\", \"0\", \"\"]]");
    // The empty table is now a real answer: 600000 was tested and is not in 10002, so the old rows
    // are replaced.
    EXPECT_EQ(table(70003), "[]");
}

}  // namespace
