// The data written is the data given, on SQLite and on the private MariaDB
// server: two writers at once each wait their turn and every table holds one
// whole set; a failed creation of a database leaves nothing that the next
// start would take for one; the server's text columns compare bytes, each of
// them; ids and counts are 32-bit, numbers finite, id lists exact and a list
// a JSON array; texts are refused as before (NUL, not UTF-8, too long).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Backends.h"
#include "MariaDbServer.h"
#include "host/vkbase/VkBase.h"
#include "service/example/NewDatabase.h"
#include "tests/integration/Shipped.h"

namespace pqmaria {
namespace {

namespace fs = std::filesystem;

// SQLite, and the server unless its tests are turned off.
std::vector<Backend> backends() {
    std::vector<Backend> list = {Backend::SQLite};
    if (server()) list.push_back(Backend::MariaDB);
    EXPECT_TRUE(server() || startError().empty()) << startError();
    return list;
}

// A Lua long-bracket literal of a text that holds no "]==]".
std::string luaText(const std::string& text) { return "[==[" + text + "]==]"; }

// The group map and member rows that writer `who` ('A' or 'B') stores.
std::string groupMap(char who) {
    std::string codes;
    for (int i = 1; i <= 20; ++i) codes += std::string(codes.empty() ? "" : ",") + "\"" + who + std::to_string(100 + i) + "\"";
    return "{\"SH\":[" + codes + "]}";
}
std::string memberRows(char who) {
    std::string rows;
    for (int i = 1; i <= 20; ++i)
        rows += std::string(rows.empty() ? "" : ",") + "[\"0\",\"" + who + std::to_string(100 + i) +
                "\",\"SH\",\"名称\",\"\",\"\",\"\"]";
    return "[" + rows + "]";
}
// The codes of the sets as the tables list them.
std::string setCodes(char who) {
    std::string codes;
    for (int i = 1; i <= 20; ++i) codes += std::string(codes.empty() ? "" : ",") + who + std::to_string(100 + i);
    return codes;
}

// In a child process: both service scripts in one state of its own, `calls`
// rounds of replacing a script category's members and a grouping member
// table with the set of `who`. Exits with the number of failed calls (the
// first failure on stderr). Starts when `start` is readable.
[[noreturn]] void writer(const std::string& param, char who, int calls, int start) {
    char go = 0;
    if (read(start, &go, 1) < 0) _exit(100);
    lua_State* L = pqservice::initBaseLua();
    if (!L || luaL_dofile(L, "../config/configForRiskControl.lua") != 0 ||
        luaL_dofile(L, "../luaScripts/risk/luaCategoryID.lua") != 0)
        _exit(101);
    const std::string chunk =
        "local param, map, rows, calls = ... local failed, first = 0, nil "
        "for i = 1, calls do "
        "  for _, f in ipairs({ function() updateSingleCategoryStockGroup(param, 1, '20010', map) end, "
        "                       function() updateGroupingCategoryTable('70009', rows, param) end }) do "
        "    local ok, err = pcall(f) "
        "    if not ok then failed = failed + 1 first = first or err end "
        "  end "
        "end "
        "return failed, first";
    if (luaL_loadstring(L, chunk.c_str()) != 0) _exit(102);
    lua_pushstring(L, param.c_str());
    lua_pushstring(L, groupMap(who).c_str());
    lua_pushstring(L, memberRows(who).c_str());
    lua_pushinteger(L, calls);
    if (lua_pcall(L, 4, 2, 0) != 0) _exit(103);
    const int failed = static_cast<int>(lua_tointeger(L, -2));
    if (failed > 0) {
        const std::string text = std::string("writer ") + who + ": " + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?") + "\n";
        if (write(2, text.data(), text.size()) < 0) _exit(104);
    }
    _exit(failed > 99 ? 99 : failed);
}

TEST(DataAsGiven, TwoWritersAtOnceEachWaitTheirTurnAndEveryTableHoldsOneWholeSet) {
    for (Backend backend : backends()) {
        SCOPED_TRACE(backendName(backend));
        ServiceOnBackend service(backend);
        const std::string param = service.conf().toParam();
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                close(start[1]);
                writer(param, i == 0 ? 'A' : 'B', 25, start[0]);
            }
        }
        close(start[0]);
        close(start[1]);  // both start now
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "failed calls of one writer";
        }
        const char* const lists[] = {
            "SELECT code FROM pq_category_item WHERE category_id = 20010 ORDER BY code",
            "SELECT code FROM pq_grouping_member WHERE category_id = 70009 ORDER BY row_no"};
        for (const char* query : lists) {
            const std::string codes = service.sql("local r = pqdb.query(db, '" + std::string(query) +
                                                  "') local t = {} for i = 1, #r do t[i] = r[i].code end "
                                                  "return table.concat(t, ',')");
            EXPECT_TRUE(codes == setCodes('A') || codes == setCodes('B')) << query << ": " << codes;
        }
    }
}

TEST(DataAsGiven, AFailedCreationLeavesNoFileAndAFileWithoutTheSchemaIsRefused) {
    ServiceOnBackend service(Backend::SQLite);
    utils::CMySQLConf conf = service.conf();
    conf.m_strDatabase = service.root() + "/new.db";
    // A full disk: the file may not grow beyond 64 KiB (the sample rows need
    // far more).
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        _exit(pqexample::makeSqliteDatabase(conf, pqexample::SampleRows::With, error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    for (const char* suffix : {"", "-journal", "-wal"})
        EXPECT_FALSE(fs::exists(conf.m_strDatabase + suffix)) << conf.m_strDatabase + suffix;

    // A file that holds no schema of the service is no database: refused, and
    // left as it was.
    struct Case {
        const char* name;
        const char* content;
    };
    for (const Case& c : {Case{"empty.db", ""}, Case{"text.db", "not a database\n"}}) {
        const std::string path = service.root() + "/" + c.name;
        pqit::writeFile(path, c.content);
        utils::CMySQLConf other = service.conf();
        other.m_strDatabase = path;
        EXPECT_EQ(service.catalogue("(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                    "local ok, err = pcall(pqdb.open, " +
                                    luaText(other.toParam()) + ") return ok and 'opened' or err end)()"),
                  "cannot open the database SQLite3 " + path + ": the file holds no database of the service");
        EXPECT_EQ(pqit::readFile(path), c.content);
    }
}

TEST(DataAsGiven, EveryTextColumnOfTheServerMustCompareBytes) {
    PQ_REQUIRE_SERVER();
    ServiceOnBackend service(Backend::MariaDB);
    // The answer of opening database `name` of the server in a library of its own.
    const auto open = [&service](const std::string& name) {
        utils::CMySQLConf conf = service.conf();
        conf.m_strDatabase = name;
        return service.catalogue("(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                 "local ok, err = pcall(pqdb.open, " +
                                 luaText(conf.toParam()) + ") return ok and 'opened' or err end)()");
    };
    const std::string own = service.conf().m_strDatabase;
    ASSERT_EQ(open(own), "opened");
    const std::string where = "the database MySQL 127.0.0.1:" + std::to_string(server()->port()) + "/";

    // Made case-blind, then given the right default: its tables stay case-blind.
    server()->createDatabase(own + "ci", "utf8mb4_general_ci");
    server()->sql("ALTER DATABASE " + own + "ci COLLATE utf8mb4_nopad_bin");
    EXPECT_EQ(open(own + "ci"), where + own + "ci (column pq_ah_pair.a_market, varchar) compares texts with the "
                                             "collation utf8mb4_general_ci: create it with a binary collation "
                                             "without padding (utf8mb4_nopad_bin)");
    // One column of one table changed.
    server()->sql("ALTER TABLE pq_stock_detail MODIFY name VARCHAR(128) COLLATE utf8mb4_bin", own);
    EXPECT_EQ(open(own), where + own + " (column pq_stock_detail.name, varchar) compares texts with the collation "
                                       "utf8mb4_bin: create it with a binary collation without padding "
                                       "(utf8mb4_nopad_bin)");
    server()->sql("ALTER TABLE pq_stock_detail MODIFY name VARCHAR(128) COLLATE utf8mb4_nopad_bin", own);
    ASSERT_EQ(open(own), "opened");
    // Bytes in place of texts.
    server()->sql("ALTER TABLE pq_category_item MODIFY code VARBINARY(32) NOT NULL", own);
    EXPECT_EQ(open(own), where + own + " (column pq_category_item.code, varbinary) compares texts with the "
                                       "collation binary: create it with a binary collation without padding "
                                       "(utf8mb4_nopad_bin)");
    server()->sql("CREATE DATABASE " + own + "bin CHARACTER SET binary; GRANT ALL ON " + own + "bin.* TO '" +
                  MariaDbServer::user() + "'@'127.0.0.1';");
    server()->sql(pqit::readFile(pqit::shippedServiceFolder() + "/sql/schema.sql"), own + "bin");
    EXPECT_EQ(open(own + "bin"), where + own + "bin compares texts with the collation binary: create it with a "
                                               "binary collation without padding (utf8mb4_nopad_bin)");
    server()->sql("DROP DATABASE " + own + "ci; DROP DATABASE " + own + "bin");
}

class BothBackendsGiven : public ::testing::Test {
protected:
    void SetUp() override {
        PQ_REQUIRE_SERVER();
        m_sqlite.reset(new ServiceOnBackend(Backend::SQLite));
        m_maria.reset(new ServiceOnBackend(Backend::MariaDB));
    }
    // The answers of both backends to a call of the catalogue's state ('C')
    // or the script category service's ('S'), which must be equal.
    std::string same(char state, const std::string& expression) {
        const std::string a = state == 'C' ? m_sqlite->catalogue(expression) : m_sqlite->category(expression);
        const std::string b = state == 'C' ? m_maria->catalogue(expression) : m_maria->category(expression);
        EXPECT_EQ(a, b) << expression;
        return a;
    }
    struct Case {
        char state;
        std::string expression;
        std::string answer;
    };
    void expectAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(same(c.state, c.expression), c.answer) << c.expression;
    }
    std::unique_ptr<ServiceOnBackend> m_sqlite, m_maria;
};

const char* const kRows = "'[[\"0\",\"600000\",\"SH\",\"n\",\"\",\"\",\"\"]]'";

TEST_F(BothBackendsGiven, IdsAndCountsOutsideThe32BitRangeAreRefusedBeforeWriting) {
    const std::string items = same('C', "queryStockCategoryItemsByCategoryList('[10001, 40001]', param)");
    expectAll({
        {'C', std::string("updateGroupingCategoryTable('2147483648', ") + kRows + ", param)",
         "error: category id '2147483648' is outside the 32-bit integer range"},
        {'C', std::string("updateGroupingCategoryTable('-2147483649', ") + kRows + ", param)",
         "error: category id '-2147483649' is outside the 32-bit integer range"},
        {'C', std::string("updateGroupingCategoryTable('99999999999', ") + kRows + ", param)",
         "error: category id '99999999999' is outside the 32-bit integer range"},
        {'C', "queryStockCategoryItemsByCategoryList('[10001, 2147483648]', param)",
         "error: element 2 of the category id list is outside the 32-bit integer range"},
        {'C', std::string("updateConditionalCategoryTable('4294967297', ") + kRows + ", param)",
         "error: category id '4294967297' is outside the 32-bit integer range"},
        {'C', "queryCategoryItemIds('2147483658', param)",
         "error: category id '2147483658' is outside the 32-bit integer range"},
        {'C', "updateIndustryCategory('[]', '[[\"SH\",\"600000\",\"4294977297\"]]', param)",
         "error: industry member list, element 1 has no integer category id"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '4294977297', '{\"SH\":[\"600000\"]}')",
         "error: category id must be an integer"},
        {'S', "updateSingleCategoryStockGroup(param, 2147483648, '20010', '{\"SH\":[\"600000\"]}')",
         "error: institution must be an integer"},
        // The edges of the range are stored and read alike.
        {'C', std::string("updateGroupingCategoryTable('2147483647', ") + kRows + ", param)", "nil nil"},
        {'C', "queryStockCategoryItemsByCategoryList('[2147483647]', param)",
         "{\"categorys\":[{\"CategoryID\":2147483647,\"Market\":\"SH\",\"Code\":\"600000\",\"Name\":\"n\","
         "\"Attr1\":\"\",\"Attr2\":\"\",\"Attr3\":\"\",\"Attr\":0}]}"},
    });
    EXPECT_EQ(same('C', "queryStockCategoryItemsByCategoryList('[10001, 40001]', param)"), items);
    // The safety net of every writer: an integer column takes no other number.
    for (ServiceOnBackend* b : {m_sqlite.get(), m_maria.get()}) {
        EXPECT_EQ(b->sql("pqdb.insert(db, 'pq_category_item', {'category_id', 'market', 'code'}, 2147483648, 'SH', "
                         "'600000')"),
                  "error: pq_category_item.category_id '2147483648' is outside the 32-bit integer range");
        EXPECT_EQ(b->sql("pqdb.insert(db, 'pq_category_item', {'category_id', 'market', 'code'}, 10001.5, 'SH', "
                         "'600009')"),
                  "error: pq_category_item.category_id '10001.5' is not an integer");
    }
}

TEST_F(BothBackendsGiven, ValuationsAreFiniteNumbersOrNoValue) {
    const std::string before = same('C', "queryBondValuationDatasBson(param)");
    const auto write = [](const std::string& fields) {
        return "updateBondValuationData('{\"bondInfo\":[{\"Market\":\"SH\",\"Code\":\"019601\",\"Date\":\"20240915\"" +
               fields + "}]}')";
    };
    expectAll({
        {'S', write(",\"Valuation\":NaN"), "error: bond valuation list is not valid JSON"},
        {'S', write(",\"Valuation\":Infinity"), "error: bond valuation list is not valid JSON"},
        {'S', write(",\"Valuation\":-Infinity"), "error: bond valuation list is not valid JSON"},
        {'S', write(",\"Valuation\":0x10"), "error: bond valuation list is not valid JSON"},
        {'S', write(",\"Valuation\":1e400"), "error: bond valuation 1, Valuation is not a finite number"},
        {'S', write(",\"Valuation\":1,\"Duration\":-1e400"), "error: bond valuation 1, Duration is not a finite number"},
        {'S', write(",\"Valuation\":\"abc\""), "error: bond valuation 1, Valuation is not a finite number"},
        {'S', write(",\"Valuation\":\"0x10\""), "error: bond valuation 1, Valuation is not a finite number"},
        {'S', write(",\"Valuation\":1,\"Convexity\":true"), "error: bond valuation 1, Convexity is not a finite number"},
    });
    EXPECT_EQ(same('C', "queryBondValuationDatasBson(param)"), before);
    // A missing or null value is no value, never 0.
    EXPECT_EQ(same('S', write(",\"Duration\":6.8,\"Convexity\":null")), "boolean true");
    const std::string after = same('C', "queryBondValuationDatasBson(param)");
    EXPECT_NE(after.find("{ \"Market\" : \"SH\", \"Code\" : \"019601\", \"Date\" : \"20240915\", \"Duration\" : 6.8 }"),
              std::string::npos)
        << after;
    // A value JSON cannot hold that an older SQLite file keeps is no value.
    ASSERT_EQ(m_sqlite->sql("pqdb.exec(db, \"UPDATE pq_bond_valuation SET valuation_first = 1e999, convexity = "
                            "-1e999 WHERE code = '019601' AND valuation_date = '20240915'\")"),
              "");
    EXPECT_EQ(m_sqlite->catalogue("queryBondValuationDatasBson(param)"), after);
    EXPECT_EQ(m_sqlite->sql("return pqdb.jsonValue(1e999)"), "error: the number inf has no JSON form");
}

TEST_F(BothBackendsGiven, IdListsAreReadAsWrittenAndAnObjectIsNoList) {
    const std::string items = same('C', "queryStockCategoryItemsByCategoryList('[10001, 70001]', param)");
    EXPECT_EQ(same('C', "queryStockCategoryItemsByCategoryList(' [ 10001 ,\\n70001 ] ', param)"), items);
    expectAll({
        {'C', "queryStockCategoryItemsByCategoryList('[0xC351]', param)",
         "error: the category id list is not valid JSON"},
        {'C', "queryStockCategoryItemsByCategoryList('[1e4]', param)",
         "error: element 1 of the category id list is not an integer"},
        {'C', "queryStockCategoryItemsByCategoryList('[10001, 1E4]', param)",
         "error: element 2 of the category id list is not an integer"},
        {'C', "queryStockCategoryItemsByCategoryList('[10001.0]', param)",
         "error: element 1 of the category id list is not an integer"},
        {'C', "queryStockCategoryItemsByCategoryList('[9007199254740993]', param)",
         "error: element 1 of the category id list is outside the 32-bit integer range"},
        {'C', "queryStockCategoryItemsByCategoryList('[\"10001\"]', param)",
         "error: element 1 of the category id list is not an integer"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":{}}')",
         "error: group map entry 'SH' is not a list"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":[],\"SZ\":{ }}')",
         "error: group map entry 'SZ' is not a list"},
        {'S', "updateBondValuationData('{\"bondInfo\":{}}')", "error: bond valuation list has no bondInfo array"},
        {'C', "updateGroupingCategoryTable('40001', '[{}]', param)",
         "error: member row 1 is not an array of seven or eight values"},
        // "{}" in a text is a text.
        {'S', "updateSingleCategoryStockGroup(param, 1, '20010', '{\"SH\":[\"{}\"],\"SZ\":[]}')", "nil nil"},
        {'S', "isStockInLuaCategory('SH', '{}', '', 20010)", "boolean true"},
    });
    EXPECT_EQ(same('S', "isStockInLuaCategory('SH', '600000', '', 10001)"), "boolean true");
    // An empty object where a map is expected is still the empty map.
    EXPECT_EQ(same('S', "updateSingleCategoryStockGroup(param, 1, '10001', '{}')"), "nil nil");
    EXPECT_EQ(same('S', "isStockInLuaCategory('SH', '600000', '', 10001)"), "boolean false");
}

TEST_F(BothBackendsGiven, TextsAreRefusedAsBeforeWhateverTheirBytes) {
    const auto write = [](const std::string& name) {
        return "updateGroupingCategoryTable('70009', '[[\"0\",\"600000\",\"SH\",\"" + name + "\",\"\",\"\",\"\"]]', param)";
    };
    std::string wide;  // 128 characters of three bytes: fits the name
    for (int i = 0; i < 128; ++i) wide += "名";
    const std::string notUtf8 = "error: pq_grouping_member.name is not UTF-8 text";
    expectAll({
        {'C', write("\\192\\175"), notUtf8},                  // overlong "/"
        {'C', write("\\224\\128\\175"), notUtf8},             // overlong, three bytes
        {'C', write("\\237\\160\\128"), notUtf8},             // a surrogate
        {'C', write("\\244\\144\\128\\128"), notUtf8},        // above U+10FFFF
        {'C', write("\\228\\184"), notUtf8},                  // cut short
        {'C', write("a\\128b"), notUtf8},                     // a stray continuation byte
        {'C', write("\\225\\194\\128\\128"), notUtf8},        // a valid pair inside a broken sequence
        {'C', write("\\245\\128\\128\\128"), notUtf8},
        {'C', write("名\\\\u0000"), "error: pq_grouping_member.name holds a NUL byte"},
        {'C', write(wide + "x"), "error: pq_grouping_member.name is longer than 128 characters"},
        {'C', write(std::string(129, 'x')), "error: pq_grouping_member.name is longer than 128 characters"},
        {'C', write(wide), "nil nil"},
        {'C', write("\\240\\159\\152\\128 \\194\\181 \\239\\191\\189 \\244\\143\\191\\191"), "nil nil"},
    });
}

}  // namespace
}  // namespace pqmaria
