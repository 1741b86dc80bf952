// The service's own conditional-category functions
// (luaScripts/catalogue/conditional.lua) on an SQLite database made from the
// shipped schema and sample rows, driven by the catalogue.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConditionalFixture.h"
#include "host/utils/Text.h"
#include "tests/support/SampleDatabase.h"

namespace pqtest {
namespace {

namespace fs = std::filesystem;

using pqservice::CInstrumentDetail;

// Climbs three levels from __FILE__ (file to conditional, to tests, to the root), so moving this
// source to another depth breaks each lookup. A relative __FILE__ is resolved against the working
// directory at run time.
std::string shippedFile(const std::string& relative) {
    // This file is tests/conditional/ScriptTest.cpp of the source tree.
    fs::path path = fs::path(__FILE__).parent_path().parent_path().parent_path() / "service" / relative;
    // Binary mode keeps the bytes as they are on disk, so the copies in the test folder match the
    // shipped scripts and SQL.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the shipped Lua and SQL inside the test folder. Tests change the database with exec, let
// the catalogue or a Lua call do its work, then compare stored rows through rows.
class ConditionalScript : public ConditionalTest {
protected:
    // The order matters: scripts and SQL are copied first, then the database is created, and only
    // then is the Lua state started with the configuration already set.
    void SetUp() override {
        ConditionalTest::SetUp();
        for (const char* file : {"luaScripts/lib/pqdb.lua", "luaScripts/catalogue/grouping.lua",
                                 "luaScripts/catalogue/conditional.lua", "sql/schema.sql", "sql/sample_data.sql",
                                 "sql/conditional.sql", "sql/conditional_data.sql"})
            m_folder->writeFile(file, shippedFile(file));
        m_folder->writeCatalogueScript(
            "local pqdb = dofile(\"../luaScripts/lib/pqdb.lua\")\n"
            "pqdb.loadModules(\"catalogue\", {\"grouping\", \"conditional\"})\n");
        m_folder->writeCategoryScript(conditionalServiceScript());
        m_conf = utils::CMySQLConf("SQLite3", "", 0, "", "", m_folder->root() + "/data/service.db");
        m_param = m_conf.toParam();
        // SQLite creates a missing database file but not a missing directory, so data must exist
        // before the sample database is made.
        fs::create_directories(m_folder->root() + "/data");
        pqtest::createSampleDatabase(m_conf);
        Access::setConf(cat(), m_conf);
        Access::initLuaState(cat());
        service().setWriteBondIssue(false);
        service().init(m_conf);
        // The success message is the proof that the scripts loaded. A fatal assertion in SetUp
        // makes GoogleTest skip the test body, so no test runs on a half-built state.
        std::vector<std::string> info = messagesAt(utils::LOG_INFO);
        ASSERT_NE(std::find(info.begin(), info.end(),
                            "[pqservice::CppCategory::initLuaState] [cpp] init lua state success."),
                  info.end())
            << (info.empty() ? std::string() : info.front());
        // Drops the start-up messages, since tests check that messages() is empty after their own
        // calls.
        clearLog();
    }

    // Runs a query through the shipped pqdb on the test database and returns
    // its column "v" of every row, joined by ";".
    std::string rows(const std::string& sql) {
        catalogueLua("local pqdb = dofile('../luaScripts/lib/pqdb.lua')\n"
                     "local rows = pqdb.query(pqdb.open([==[" + m_param + "]==]), [==[" + sql + "]==])\n"
                     "local out = {}\n"
                     "for i = 1, #rows do out[i] = tostring(rows[i].v) end\n"
                     "queryResult = table.concat(out, ';')");
        lua_State* L = cat().luaState();
        lua_getglobal(L, "queryResult");
        // The text is copied into a std::string before the pop, because Lua may free the string
        // once it is off the stack.
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return text;
    }
    void exec(const std::string& sql) {
        catalogueLua("local pqdb = dofile('../luaScripts/lib/pqdb.lua')\n"
                     "pqdb.exec(pqdb.open([==[" + m_param + "]==]), [==[" + sql + "]==])");
    }
};

TEST_F(ConditionalScript, TheSampleCategoriesAreRead) {
    cat().readConditionalCategoryIds();
    EXPECT_TRUE(messages().empty()) << messages().front();
    // The vector comparison also fixes the order: ids must come back ascending.
    EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50001, 50002, 50003, 50004}));

    boost::shared_ptr<pqservice::CConditionalCategory> r = LocalAccess::record(cat(), 50001);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_nCategoryId, 50001);
    EXPECT_EQ(r->m_nScopeCategoryId, 1501);
    EXPECT_EQ(r->m_nConditionType, 2902);
    EXPECT_EQ(r->m_valueRange.m_nLowerType, 1);
    EXPECT_EQ(r->m_valueRange.m_dLower, 0.0);
    EXPECT_EQ(r->m_valueRange.m_nUpperType, 1);
    EXPECT_EQ(r->m_valueRange.m_dUpper, 30.0);
    r = LocalAccess::record(cat(), 50002);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_valueRange.m_strLower, "AA");
    EXPECT_EQ(r->m_valueRange.m_nUpperType, 0);
    r = LocalAccess::record(cat(), 50004);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_strValue, "M001");

    boost::shared_ptr<pqservice::CCategoryInfo> info = cat().getCategory(50001);
    ASSERT_TRUE(info);
    // The literal is UTF-8 while the catalogue holds names in GBK, so the expected text is
    // converted before comparing.
    std::string name = "近月到期股票期权";
    utils::safeUtf82Gbk(name);
    EXPECT_EQ(info->m_strName, name);
    EXPECT_EQ(info->m_eSysType, pqservice::ZV_CST_CONDITIONAL);
    EXPECT_EQ(info->m_eTradeType, pqservice::ZV_CTT_STOCK_OPTION);
    EXPECT_EQ(info->m_nInstitution, 1);
}

TEST_F(ConditionalScript, TextOperandsSurviveTheJsonRoundTrip) {
    exec("INSERT INTO pq_category (category_id, name, kind, sys_type) VALUES (50010, 'x', 'conditional', 6)");
    // The text holds a slash, a quote and a backslash, which JSON may escape. The number is above
    // 2147483647, so passing through a 32-bit int would damage it, yet below 2^53, so a double
    // carries it exactly.
    exec("INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, int_value, str_value, "
         "str_value2) VALUES (50010, 1101, 2908, 9007199254740, 'a/b\"c\\d', '中')");
    cat().readConditionalCategory(50010);
    boost::shared_ptr<pqservice::CConditionalCategory> r = LocalAccess::record(cat(), 50010);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_strValue, "a/b\"c\\d");
    std::string gbk = "中";
    utils::safeUtf82Gbk(gbk);
    EXPECT_EQ(r->m_strValue2, gbk);
    EXPECT_EQ(r->m_nValue, 9007199254740LL);
}

TEST_F(ConditionalScript, MembersAndIndexAreStored) {
    // A category of the catalogue's own rows and one scoped to the custom
    // category 10001, whose members the script computes.
    exec("INSERT INTO pq_category (category_id, name, kind, sys_type) VALUES (50010, 'float 100-200', "
         "'conditional', 6)");
    // The range is 100 to 200: of the instruments below, 600000 with a FloatVolumn of 150 falls
    // inside and 600001 with 300 outside.
    exec("INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, lower_type, "
         "lower_value, upper_type, upper_value) VALUES (50010, 1101, 2001, 1, 100, 1, 200)");
    addInstrument("SH", "600000", [](CInstrumentDetail& i) {
        i.InstrumentName = "Say \"hi\"/\\";
        i.FloatVolumn = 150;
        i.DayCountFromIPO = 100;
        i.MainContract = 7;
    });
    addInstrument("SH", "600001", [](CInstrumentDetail& i) {
        i.FloatVolumn = 300;
        i.DayCountFromIPO = 1000;
    });
    addInstrument("SZ", "000001", [](CInstrumentDetail& i) { i.DayCountFromIPO = 10; });
    // Keys are market, code and category. Both SH codes are placed in 10001, yet only 600000 is
    // expected under 50003, so the condition itself must drop 600001.
    serviceLua(R"(members["SH|600000|10001"] = true; members["SH|600001|10001"] = true)");
    cat().readConditionalCategoryIds();
    ASSERT_TRUE(messages().empty()) << messages().front();

    cat().writeConditionalCategoryTable();
    EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>());
    // In SQLite, joining with a null gives null, so this match also shows that the empty date_text
    // and market_name are stored as empty strings.
    EXPECT_EQ(rows("SELECT group_code || '|' || code || '|' || market || '|' || name || '|' || date_text || '|' || "
                   "main_contract || '|' || market_name AS v FROM pq_conditional_member WHERE category_id = 50010"),
              "0|600000|SH|Say \"hi\"/\\||7|");
    // Scoped to 10001: its listed members that the catalogue places in the
    // category (SZ 000001 is listed but not in 10001 by the service).
    EXPECT_EQ(rows("SELECT group_code || '|' || code || '|' || market AS v FROM pq_conditional_member "
                   "WHERE category_id = 50003"),
              "|600000|SH");
    EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM pq_conditional_member WHERE category_id = 50001"), "0");

    // A second run replaces the members.
    dataCenter()->addInstrument([] {
        pqservice::CInstrumentDetailPtr p(new CInstrumentDetail());
        p->ExchangeID = "SH";
        p->InstrumentID = "600000";
        p->FloatVolumn = 500;
        return p;
    }());
    // Clearing the cache makes the second run work from the new volume of 500 rather than from
    // results kept from 150.
    cat().clearCategoryCache(-1);
    cat().writeConditionalCategoryTable();
    // 500 is above the upper bound of 200, so the new member list is empty and the row from the
    // first run must still be removed.
    EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM pq_conditional_member WHERE category_id = 50010"), "0");

    // Runs after the members are written, so 50010 is counted as 0 and not 1. Categories without
    // members keep an index row.
    cat().writeCategoryConditionIndexTable();
    EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>());
    EXPECT_EQ(rows("SELECT category_id || '|' || scope_category_id || '|' || condition_type || '|' || member_count "
                   "AS v FROM pq_conditional_index ORDER BY category_id"),
              "50001|1501|2902|0;50002|1020|4001|0;50003|10001|2901|1;50004|5503|3056|0;50010|1101|2001|0");
}

TEST_F(ConditionalScript, MalformedRowsChangeNothing) {
    // Stores one valid row of seven strings, code second, as the baseline that the refused calls
    // must leave untouched.
    catalogueLua("updateConditionalCategoryTable('50001', '[[\"0\", \"600000\", \"SH\", \"n\", \"\", \"0\", \"\"]]', "
                 "[==[" + m_param + "]==])");
    const std::string before = rows("SELECT code AS v FROM pq_conditional_member WHERE category_id = 50001");
    ASSERT_EQ(before, "600000");
    // In turn: numbers in place of strings, an object in place of a list, cut-off JSON, and seven
    // fields whose last is a number.
    for (const char* bad : {"[[1, 2]]", "{\"a\": 1}", "[[\"0\", \"x\"", "[[\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",6]]"}) {
        catalogueLua(std::string("ok, err = pcall(updateConditionalCategoryTable, '50001', [==[") + bad +
                     "]==], [==[" + m_param + "]==]); assert(not ok)");
        // Checked after each call, so deleting the old rows before the input is validated would
        // show up here.
        EXPECT_EQ(rows("SELECT code AS v FROM pq_conditional_member WHERE category_id = 50001"), before) << bad;
    }
    // Ids outside the conditional range are refused.
    catalogueLua("ok, err = pcall(updateConditionalCategoryTable, '40001', '[]', [==[" + m_param +
                 "]==]); assert(not ok and err:find('not a conditional category id'), err)");
    // 50999 has no stored condition. The exact comparison means this error must be raised without
    // Lua's file and line prefix.
    catalogueLua("ok, err = pcall(queryConditionalCategory, '50999', [==[" + m_param +
                 "]==]); assert(not ok and err == 'no condition is stored for category 50999', err)");
}

}  // namespace
}  // namespace pqtest
