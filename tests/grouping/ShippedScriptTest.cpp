// The shipped grouping functions of the catalogue's script, run by the
// catalogue in this process on a copy of the service folder's scripts with
// a database of its own (the sample rows included).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GroupingFixture.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "bench/RecodedUniverse.h"
#include "host/utils/Text.h"
#include "tests/support/SampleDatabase.h"

namespace {

namespace fs = std::filesystem;
using pqtest::Access;

// Derived from the path of this source file: the three parent_path calls strip the file name,
// "grouping" and "tests", which leaves the folder that holds "service". The path is only rewritten
// as text here; whether the files exist is checked in SetUp.
std::string shippedServiceFolder() {
    return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "service").lexically_normal().string();
}

// Reads in binary mode, so line ends and multi-byte text arrive unchanged. A file that cannot be
// opened gives an empty text and no error, so a caller that needs the file has to check for it
// first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files the grouping functions need: the catalogue's script, the
// shared library, the script category service's script, the schema with its
// sample rows, and the grouping module with its tables.
const char* const kFiles[] = {"config/configForRiskControl.lua", "luaScripts/lib/pqdb.lua",
                              "luaScripts/risk/luaCategoryID.lua", "luaScripts/catalogue/grouping.lua",
                              "sql/schema.sql",                    "sql/sample_data.sql",
                              "sql/grouping.sql",                  "sql/grouping_data.sql"};

// Gives each test its own copy of the scripts and its own SQLite file, so a test may change rows
// without touching the service folder. Tests reach the script either through run(), which calls
// its functions directly, or through the catalogue's own methods; both use the same Lua state and
// the same database.
class ShippedGroupingTest : public pqtest::GroupingTest {
protected:
    // The order matters: the base class sets up first, the files are copied under their same
    // relative paths, the database is created, and the catalogue gets its connection settings
    // before its Lua state is made. A failed ASSERT here ends the set-up, and googletest then
    // skips the test body.
    void SetUp() override {
        GroupingTest::SetUp();
        for (const char* file : kFiles) {
            const std::string source = shippedServiceFolder() + "/" + file;
            ASSERT_TRUE(fs::exists(source)) << source;
            folder.writeFile(file, readFile(source));
        }
        conf = utils::CMySQLConf("SQLite3", "", 0, "", "", folder.root() + "/service.db");
        pqtest::createSampleDatabase(conf);
        Access::setConf(cat(), conf);
        Access::initLuaState(cat());
        ASSERT_NE(cat().luaState(), nullptr);
    }

    // Runs a chunk in the catalogue's state with the parameter text as
    // `param`; its one result as text, or "error: " and the message.
    std::string run(const std::string& body) {
        // The stack height is saved here and restored at the end, so repeated calls leave nothing
        // behind on the state that the catalogue itself uses.
        lua_State* L = cat().luaState();
        int top = lua_gettop(L);
        std::string result;
        // The prefix makes the chunk's first argument available as a local. It stands on the same
        // line as the body, so a body is written as plain statements that end in a return.
        if (luaL_loadstring(L, ("local param = ... " + body).c_str()) != 0) {
            result = std::string("load error: ") + lua_tostring(L, -1);
        } else {
            const std::string param = conf.toParam();
            lua_pushlstring(L, param.data(), param.size());
            // One argument goes in and one value comes out: the result on success, the message on
            // failure. Either way it is on top of the stack and the code below reads it the same
            // way. A chunk that returns nothing yields nil.
            if (lua_pcall(L, 1, 1, 0) != 0) result = "error: ";
            size_t len = 0;
            // Numbers are converted to text, while nil and booleans give a null pointer and become
            // "<nil>". The length is taken along so that a zero byte inside the text does not cut
            // it short, and the copy is made before the value is popped.
            const char* text = lua_tolstring(L, -1, &len);
            result += text ? std::string(text, len) : "<nil>";
        }
        lua_settop(L, top);
        return result;
    }

    // Keeps the lines that begin with ERROR or WARN, in the order they were logged, so a test can
    // compare them exactly or require that there are none. A line shorter than the prefix simply
    // does not match.
    static std::vector<std::string> errorLines(const utils::CLogCapture& capture) {
        std::vector<std::string> out;
        for (const std::string& line : logLines(capture))
            if (line.compare(0, 5, "ERROR") == 0 || line.compare(0, 4, "WARN") == 0) out.push_back(line);
        return out;
    }
};

TEST_F(ShippedGroupingTest, FunctionsAnswerFromTheSampleDatabase) {
    struct Case {
        const char* call;
        const char* result;
    };
    // What is absent is answered in different ways: the type of 40001 and the institution of 20001
    // are "-1", the definition of 40002 is an empty text, but the name of 99999 is an error. Ids
    // must be passed as text: the Lua number 7 is refused just like the text '7x'.
    const Case cases[] = {
        {"return queryGroupingCategoryIds(param)", R"({"ids":[40001]})"},
        {"return queryLogicGroupingCategoryIds(param)", R"({"ids":[70001,70002,131000]})"},
        {"return queryCategoryName('70001', param)", "核心池非禁投"},
        {"return queryCategoryName('10001', param)", "核心股票池"},
        {"return queryCategoryType('131000', param)", "22"},
        {"return queryCategoryType('40001', param)", "-1"},
        {"return queryCategoryInstitution('40001', param)", "1"},
        {"return queryCategoryInstitution('20001', param)", "-1"},
        {"return queryGroupingCategory('40001', param)", R"({"description": {"SubCategoryIDs": [10001, 20002]}})"},
        {"return queryGroupingCategory('40002', param)", ""},
        {"return queryCategoryName('99999', param)", "error: category 99999 does not exist"},
        {"return queryCategoryType('7x', param)", "error: category id '7x' is not an integer"},
        {"return queryCategoryInstitution(7, param)", "error: category id '7' is not an integer"},
        {"return queryStockCategoryItemsByCategoryList('[]', param)", R"({"categorys":[]})"},
        {"return queryStockCategoryItemsByCategoryList('[21001]', param)",
         R"({"categorys":[{"CategoryID":21001,"Market":"SH","Code":"110040","Name":"","Attr1":"可转债","Attr2":"信用","Attr3":"AA+","Attr":1},)"
         R"({"CategoryID":21001,"Market":"SH","Code":"122000","Name":"","Attr1":"公司债","Attr2":"信用","Attr3":"AAA","Attr":2},)"
         R"({"CategoryID":21001,"Market":"SZ","Code":"127001","Name":"","Attr1":"","Attr2":"","Attr3":"","Attr":0}]})"},
        {"return queryStockCategoryItemsByCategoryList('[1.5]', param)",
         "error: element 1 of the category id list is not an integer"},
        {"return queryStockCategoryItemsByCategoryList('{', param)", "error: the category id list is not valid JSON"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.call), c.result) << c.call;
}

TEST_F(ShippedGroupingTest, MemberTablesAreStoredWithTheirTextsAndReadBackAsItems) {
    struct Case {
        const char* call;
        const char* result;
    };
    // The cases run in order on one database, so the empty list in the second case has to clear
    // the two rows written by the first. In that first case the row of type "8" returns its last
    // four values as Attr1 to Attr3 and Attr, while the row of type "0" returns empty attributes
    // even though "上海" was passed. The [==[ ]==] quotes are needed because the JSON itself
    // contains "]]", which would end a plain [[ ]] text.
    const Case cases[] = {
        {R"(updateGroupingCategoryTable('70009', [==[[["0", "600000", "SH", "a\"b' --", "", "0", "上海"], )"
         R"(["8", "110040", "SH", "n", "x", "y", "z", "5"]]]==], param) )"
         "return queryStockCategoryItemsByCategoryList('[70009]', param)",
         R"({"categorys":[{"CategoryID":70009,"Market":"SH","Code":"600000","Name":"a\"b' --","Attr1":"","Attr2":"","Attr3":"","Attr":0},)"
         R"({"CategoryID":70009,"Market":"SH","Code":"110040","Name":"n","Attr1":"x","Attr2":"y","Attr3":"z","Attr":5}]})"},
        {"updateGroupingCategoryTable('70009', '[]', param) return queryStockCategoryItemsByCategoryList('[70009]', param)",
         R"({"categorys":[]})"},
        {"updateGroupingCategoryTable('70009', '[[\"1\"]]', param)",
         "error: member row 1 is not an array of seven or eight values"},
        {"updateGroupingCategoryTable('70009', '[[1, 2, 3, 4, 5, 6, 7]]', param)",
         "error: value 1 of member row 1 is not a text"},
        {"updateGroupingCategoryTable('70009', 'rows', param)", "error: the member rows is not valid JSON"},
        {"updateGroupingCategoryTable('70009', '[[\"0\", \"1\", \"SH\", \"n\", \"\", \"0\", \"\"]]', param) "
         "deleteGroupingCategoryTable('70009', param) return queryStockCategoryItemsByCategoryList('[70009]', param)",
         R"({"categorys":[]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.call), c.result) << c.call;
}

TEST_F(ShippedGroupingTest, CatalogueLoadsTestsAndWritesTheSampleCategories) {
    // The script category service is set up on the same database, because the expressions below
    // refer to categories that it answers for.
    pqservice::LuaCategory::instance()->init(conf);
    // Instruments the host knows. Those added without a name show up in the expected rows under
    // their code, as 688001 and 300001 do; the quotes in this name check that it passes through
    // the stored table unchanged.
    addInstrument("SH", "600000", "东方\"宏\"软件");
    addInstrument("SH", "600010");
    addInstrument("SZ", "300001");
    addInstrument("SH", "688001");

    // Capturing starts before the definitions are read, so the two checks for an empty error list
    // cover both the loading and the writing.
    utils::CLogCapture capture;
    cat().readGroupingCategoryIds();
    cat().readLogicGroupingCategoryIds(-1, 1);
    EXPECT_EQ(errorLines(capture), std::vector<std::string>{});
    EXPECT_EQ(cat().getAllGroupingCategoryIds(), std::vector<int>{40001});
    EXPECT_EQ(cat().getAllLogicGroupingCategoryIds(), (std::vector<int>{70001, 70002, 131000}));
    EXPECT_EQ(Access::tokens(cat(), 70001), "( 10001 & ! 10002 )");
    EXPECT_EQ(Access::nest(cat()).at(70002), std::vector<int>{70001});
    ASSERT_TRUE(cat().getCategory(131000));
    EXPECT_EQ(cat().getCategory(131000)->m_eTradeType, 22);

    struct Case {
        const char* market;
        const char* code;
        int id;
        bool member;
    };
    // 70001 reads "( 10001 & ! 10002 )", and 70002 nests it: 600000 belongs to both. 300001 is in
    // 70002 without being in 70001, so it must come in through another part of that expression.
    const Case cases[] = {
        {"SH", "600000", 70001, true}, {"SH", "600010", 70001, false}, {"SZ", "300001", 70001, false},
        {"SH", "600000", 70002, true}, {"SZ", "300001", 70002, true},  {"SH", "688001", 70002, false},
        {"SH", "110040", 131000, true}, {"SH", "600000", 131000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cat().isStockInCppCategory(c.market, c.code, "", c.id), c.member) << c.market << c.code << " " << c.id;
    }
    EXPECT_TRUE(Access::group(cat(), "SH", "688001", 40001));
    EXPECT_FALSE(Access::group(cat(), "SH", "600010", 40001));

    // The grouping tables are written first and the logic-grouping tables second, both from the
    // definitions loaded above.
    cat().writeGroupingCategoryTable();
    cat().writeLogicGroupingCategoryTable(-1, 1);
    EXPECT_EQ(errorLines(capture), std::vector<std::string>{});
    // Each row becomes nine cells joined by '|', sorted by category and row number so that the
    // comparison does not depend on storage order. For example "131000|8|110040|SH||可转债|信用|AA+|1"
    // is type 8, code, market, an empty name and then field5 to field8.
    const char* const rows = "local db = pqdb.open(param) local out = {} "
                             "for _, r in ipairs(pqdb.query(db, 'SELECT category_id, row_type, code, market, name, field5, "
                             "field6, field7, field8 FROM pq_grouping_member ORDER BY category_id, row_no')) do "
                             "out[#out + 1] = table.concat({r.category_id, r.row_type, r.code, r.market, r.name, r.field5, "
                             "r.field6, r.field7, r.field8}, '|') end return table.concat(out, '\\n')";
    // The chunk is loaded from a string, so dofile resolves this path against the working
    // directory of the process, whose parent folder has to hold luaScripts.
    EXPECT_EQ(run(std::string("local pqdb = dofile('../luaScripts/lib/pqdb.lua') ") + rows),
              // Members of the core pool that the host does not list are
              // item rows; the host's instruments are instrument rows; 70002
              // takes its items from the table of 70001 written before it.
              "40001|0|600000|SH|东方\"宏\"软件||0||\n"
              "40001|0|688001|SH|688001||0||\n"
              "70001|-1|600001|SH|||||\n"
              "70001|-1|600002|SH|||||\n"
              "70001|-1|600003|SH|||||\n"
              "70001|-1|600004|SH|中天宇软件||||\n"
              "70001|-1|000001|SZ|燕赵华通信||||\n"
              "70001|-1|000002|SZ|||||\n"
              "70001|-1|000003|SZ|泰山新银行||||\n"
              "70001|0|600000|SH|东方\"宏\"软件||0||\n"
              "70002|-1|600001|SH|||||\n"
              "70002|-1|600002|SH|||||\n"
              "70002|-1|600003|SH|||||\n"
              "70002|-1|600004|SH|中天宇软件||||\n"
              "70002|-1|000001|SZ|燕赵华通信||||\n"
              "70002|-1|000002|SZ|||||\n"
              "70002|-1|000003|SZ|泰山新银行||||\n"
              "70002|0|600000|SH|东方\"宏\"软件||0||\n"
              "70002|0|300001|SZ|300001||0||\n"
              "131000|8|110040|SH||可转债|信用|AA+|1\n"
              "131000|8|122000|SH||公司债|信用|AAA|2\n"
              "131000|8|127001|SZ|||||0");
}

TEST_F(ShippedGroupingTest, ARefusedUpdateKeepsTheStoredRows) {
    pqservice::LuaCategory::instance()->init(conf);
    addInstrument("SH", "600000", "东方宏软件");
    addInstrument("SZ", "300001");
    cat().readGroupingCategoryIds();
    cat().readLogicGroupingCategoryIds(-1, 1);
    const std::string rows = "local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open(param) "
                             "local out = {} for _, r in ipairs(pqdb.query(db, 'SELECT category_id, code, name FROM "
                             "pq_grouping_member ORDER BY category_id, row_no')) do "
                             "out[#out + 1] = r.category_id .. '|' .. r.code .. '|' .. r.name end "
                             "return table.concat(out, '\\n')";
    cat().writeGroupingCategoryTable();
    cat().writeLogicGroupingCategoryTable(-1, 1);
    const std::string stored = run(rows);
    // Both categories must hold the instrument now; otherwise the comparison at the end could
    // succeed without any stored row having been at stake.
    ASSERT_NE(stored.find("70001|600000|东方宏软件"), std::string::npos) << stored;
    ASSERT_NE(stored.find("70002|600000|东方宏软件"), std::string::npos) << stored;

    // A name longer than the column: the script refuses the rows of every
    // category that holds the instrument, and their stored rows stay.
    addInstrument("SH", "600000", std::string(200, 'n'));
    // Clears what the catalogue remembers, so that the second round of writing starts from the
    // changed instrument.
    cat().clearCategoryCache(-1);
    utils::CLogCapture capture;
    cat().writeGroupingCategoryTable();
    cat().writeLogicGroupingCategoryTable(-1, 1);
    const std::string refused = "ERROR [pqservice::CppCategory::writeLogicGroupingCategoryTable] execute function run "
                                "lua runtime error, run script error pq_grouping_member.name is longer than 128 "
                                "characters when luabind";
    // One refusal for each category that holds 600000: the grouping writer reports 40001, and the
    // logic-grouping writer reports 70001 and 70002 with the same text. 131000 does not hold it
    // and is written without a message. The exact list also shows that one refusal does not stop
    // the writer from going on to the next category.
    EXPECT_EQ(errorLines(capture),
              (std::vector<std::string>{
                  "ERROR [pqservice::CppCategory::writeGroupingCategoryTable] execute function run lua runtime error, "
                  "run script error pq_grouping_member.name is longer than 128 characters when luabind",
                  refused, refused}));
    EXPECT_EQ(run(rows), stored);
}

// The member tables of the grouping and logic-grouping writers, written by
// the reference path (every expression read from its token list, every
// script-defined category asked per instrument) and by the writers' own
// path (parsed expressions, batches; and with a script that lacks the batch
// function), on the sample universe and on a recoded one: the same rows.
class WriterPathsTest : public ShippedGroupingTest {
protected:
    // Adds the instruments the host will list. A size of 0 takes the sample file as it is; any
    // other size has a recoded universe built from it.
    void loadUniverse(std::size_t size) {
        const std::string sample = readFile(shippedServiceFolder() + "/data/instruments.tsv");
        const std::string text = size == 0 ? sample : pqbench::recodedUniverse(sample, size);
        // Names reach the services in the host's code page.
        pqbench::forEachInstrumentRow(text, [&](std::map<std::string, std::string>& row) {
            // A copy, because the conversion rewrites its argument in place and the row should
            // keep its own text.
            std::string name = row["InstrumentName"];
            utils::safeUtf82Gbk(name);
            addInstrument(row["ExchangeID"], row["InstrumentID"], name)->SecondCode = row["SecondCode"];
        });
    }
    // Runs a chunk in the state of the script category service, whereas run() uses the catalogue's
    // state; a function replaced here therefore changes what the service answers. Results of the
    // chunk would stay on the stack, so it should return nothing. A failed ASSERT leaves only this
    // helper: the test is marked as failed but its body goes on.
    void runInScriptService(const std::string& chunk) {
        lua_State* L = pqservice::LuaCategory::instance()->luaState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    }
    // Every row of the member table after both writers ran on fresh memos.
    std::string writtenRows(bool perInstrument) {
        // Both services remember answers, so both are cleared; otherwise a second run could repeat
        // the results of the first and the two paths would not really be compared.
        pqservice::LuaCategory::instance()->clearCategoryCache(-1);
        cat().clearCategoryCache(-1);
        Access::setPerInstrumentWriters(cat(), perInstrument);
        cat().writeGroupingCategoryTable();
        cat().writeLogicGroupingCategoryTable(-1, 1);
        Access::setPerInstrumentWriters(cat(), false);
        // Reads all columns, so a difference in any of them shows. pairs() has no fixed order,
        // hence the sort of the cells within a row. The text begins with the number of rows on a
        // line of its own.
        return run("local pqdb = dofile('../luaScripts/lib/pqdb.lua') local out = {} for _, r in "
                   "ipairs(pqdb.query(pqdb.open(param), 'SELECT * FROM pq_grouping_member ORDER BY category_id, "
                   "row_no')) do local cells = {} for k, v in pairs(r) do cells[#cells + 1] = k .. '=' .. "
                   "tostring(v) end table.sort(cells) out[#out + 1] = table.concat(cells, '|') end "
                   "return #out .. '\\n' .. table.concat(out, '\\n')");
    }
    // Writes the tables three times from the same definitions and instruments: by the
    // per-instrument path as the reference, by batches, and with the batch function missing. The
    // function is removed last because nothing puts it back within the test.
    void expectSameRows(std::size_t size) {
        pqservice::LuaCategory::instance()->init(conf);
        loadUniverse(size);
        cat().readGroupingCategoryIds();
        cat().readLogicGroupingCategoryIds(-1, 1);
        utils::CLogCapture capture;
        const std::string reference = writtenRows(true);
        // With one line for the count and one per row, the number of line breaks equals the number
        // of rows, so this asks for more than 100 rows. Without it, two nearly empty tables would
        // also count as equal.
        ASSERT_GT(std::count(reference.begin(), reference.end(), '\n'), 100) << reference.substr(0, 200);
        // Tables wiped between the runs: each run writes them anew.
        run("local pqdb = dofile('../luaScripts/lib/pqdb.lua') pqdb.exec(pqdb.open(param), "
            "'DELETE FROM pq_grouping_member') return ''");
        // Compared as a plain condition, so a mismatch prints the short message and not both
        // tables in full.
        EXPECT_TRUE(writtenRows(false) == reference) << "the batched writers wrote other rows";
        runInScriptService("isStocksInLuaCategory = nil");
        EXPECT_TRUE(writtenRows(false) == reference) << "the writers without the batch wrote other rows";
        EXPECT_EQ(errorLines(capture), std::vector<std::string>{});
    }
};

TEST_F(WriterPathsTest, TheSampleUniverseGivesTheRowsOfThePerInstrumentPath) { expectSameRows(0); }

TEST_F(WriterPathsTest, ARecodedUniverseGivesTheRowsOfThePerInstrumentPath) { expectSameRows(12000); }

// The shipped batch function answers as the single test, code by code, for
// categories of listed codes, of code rules of every operator (of one
// market and of all, an empty pattern among them) and of a name rule; codes
// past the count are not answered, and a short list is refused.
TEST_F(WriterPathsTest, TheBatchFunctionAnswersAsTheSingleTest) {
    pqservice::LuaCategory::instance()->init(conf);
    // The rows go in through the catalogue's state, but into the database that the script category
    // service reads as well.
    run(R"LUA(local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open(param)
for id = 10091, 10094 do
  pqdb.exec(db, "INSERT INTO pq_category (category_id, name) VALUES (?, 'c')", id)
end
for _, item in ipairs({ {10091, 'SH', '600001'}, {10091, 'SH', '6000'}, {10091, 'SZ', '000001'},
                        {10092, 'SH', '600105'}, {10093, 'SZ', '000003'} }) do
  pqdb.exec(db, "INSERT INTO pq_category_item (category_id, market, code) VALUES (?, ?, ?)", item[1], item[2], item[3])
end
local rules = { {10092, 'SH', 'code', 'prefix', '6001'}, {10092, '*', 'code', 'equals', '000002'},
                {10092, 'SH', 'code', 'suffix', '9'}, {10092, 'SZ', 'code', 'contains', '00'},
                {10092, 'BJ', 'code', 'other', '8'}, {10092, 'SZ', 'market', 'equals', 'SZ'},
                {10093, 'SH', 'name', 'contains', 'ST'}, {10093, 'BJ', 'code', 'prefix', '83'},
                {10094, 'SZ', 'code', 'prefix', ''}, {10094, 'SH', 'code', 'prefix', '600001'} }
for n, rule in ipairs(rules) do
  pqdb.exec(db, "INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES "
    .. "(?, ?, ?, ?, ?, ?)", rule[1], n, rule[2], rule[3], rule[4], rule[5])
end
return '')LUA");
    // The service was set up before the new categories and rules existed, so its script is
    // initialised again to take them in.
    runInScriptService("initLuaCategory([==[" + conf.toParam() + "]==])");
    // Codes and names are passed as lists in which each entry ends with a zero byte, the last one
    // too, so the empty code in the middle still counts as an entry. For counts of 15, 12 and 0
    // the batch must return that many leading digits of the single answers. A difference adds a
    // line of its own, which makes the final text unequal. The raw string leaves \0 for Lua to
    // interpret; a real zero byte would end the chunk early.
    runInScriptService(R"LUA(
local codes = { '600001', '6000', '600100', '600105', '600109', '6001', '', '000001', '000002', '000003',
                '100', '830001', '9', '60010', '16001' }
local names = { 'a', 'ST b', 'c', 'd', '*ST', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n' }
local out = {}
for id = 10091, 10094 do
  for _, market in ipairs({ 'SH', 'SZ', 'BJ', 'HK' }) do
    local single = {}
    for i = 1, #codes do single[i] = isStockInLuaCategory(market, codes[i], names[i], id) and '1' or '0' end
    single = table.concat(single)
    local codeText, nameText = table.concat(codes, '\0') .. '\0', table.concat(names, '\0') .. '\0'
    for _, count in ipairs({ #codes, #codes - 3, 0 }) do
      local batch = isStocksInLuaCategory(id, market, count, codeText, nameText)
      if batch ~= single:sub(1, count) then
        out[#out + 1] = id .. ' ' .. market .. ' ' .. count .. ': ' .. batch .. ' not ' .. single:sub(1, count)
      end
    end
    out[#out + 1] = single
    local ok, err = pcall(isStocksInLuaCategory, id, market, #codes + 1, codeText, nameText)
    if market ~= 'HK' then out[#out + 1] = tostring(ok) .. ' ' .. tostring(err) end
  end
end
batchCheck = table.concat(out, '\n'))LUA");
    lua_State* L = pqservice::LuaCategory::instance()->luaState();
    lua_getglobal(L, "batchCheck");
    // If the chunk above failed, the global is nil and lua_tostring gives null; the empty text
    // then fails the comparison instead of a string being built from a null pointer.
    const std::string check = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    const std::string fewer = "false the code list holds fewer than 16 codes";
    // By id, for SH, SZ, BJ and HK: the answers, then what a count past
    // the list gives (not asked for HK). A market the category neither
    // lists nor has a rule for is answered without reading the codes.
    const std::string none = "true 0000000000000000";
    // The second line of digits is 10092 on SH. Prefix 6001 matches 600100, 600105, 600109, 6001
    // and 60010, but not 16001; suffix 9 adds the code 9; and the rule for all markets adds
    // 000002, giving 001111001000110. On BJ the operator "other" matches nothing, so 830001 stays
    // 0 and only 000002 is left. For 10094 on SZ the empty prefix matches all fifteen codes, the
    // empty one included.
    const std::vector<std::string> expected = {
        "110000000000000", fewer, "000000010000000", fewer, "000000000000000", none, "000000000000000",
        "001111001000110", fewer, "111111011111011", fewer, "000000001000000", fewer, "000000001000000",
        "010010000000000", fewer, "000000000100000", fewer, "000000000001000", fewer, "000000000000000",
        "100000000000000", fewer, "111111111111111", fewer, "000000000000000", none,  "000000000000000"};
    std::string joined;
    for (const std::string& line : expected) joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(check, joined);
}

// A batch that fails leaves the tables of the categories that ask it as they
// were, as a failed single call does; the others are written.
TEST_F(WriterPathsTest, AFailedBatchKeepsTheRowsOfTheCategoriesThatAskIt) {
    pqservice::LuaCategory::instance()->init(conf);
    loadUniverse(0);
    cat().readGroupingCategoryIds();
    cat().readLogicGroupingCategoryIds(-1, 1);
    const std::string stored = writtenRows(false);
    // The replacement keeps the original in a local and passes all other ids on to it, so just the
    // batches for 20003 fail. Level 0 makes error() add no position, which keeps the logged
    // message to the bare text.
    runInScriptService("local batch = isStocksInLuaCategory "
                       "function isStocksInLuaCategory(id, ...) if id == 20003 then error('batch failed', 0) end "
                       "return batch(id, ...) end");
    // Changes the host's list between the two runs, so the second run does not simply start from
    // the same instruments.
    addInstrument("SZ", "300999", "new");
    utils::CLogCapture capture;
    const std::string after = writtenRows(false);
    EXPECT_EQ(errorLines(capture),
              (std::vector<std::string>{
                  "ERROR [pqservice::LuaCategory::askLuaCategoryBatch] [lua] run lua func [isStocksInLuaCategory] "
                  "error, batch failed",
                  "WARN [pqservice::CppCategory::writeLogicGroupingCategoryTable] a member test of logic grouping "
                  "category 70002 could not be answered; its table is left as it was"}));
    // 70002 (over 20003) kept its rows; 40001 and 70001 were written anew.
    auto rowsOf = [](const std::string& all, const std::string& id) {
        std::string out;
        std::istringstream in(all);
        std::string line;
        while (std::getline(in, line))
            if (line.find("category_id=" + id + "|") != std::string::npos) out += line + "\n";
        return out;
    };
    EXPECT_EQ(rowsOf(after, "70002"), rowsOf(stored, "70002"));
    // Needed beside the comparison above, since two empty texts would be equal as well.
    EXPECT_FALSE(rowsOf(after, "70002").empty());
    EXPECT_EQ(rowsOf(after, "40001"), rowsOf(stored, "40001"));
}

}  // namespace
