// The shipped service scripts, run by the plug-in's services in this process
// on a copy of the shipped service folder with a database of its own.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "host/utils/Text.h"
#include "Shipped.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Bson.h"
#include "host/utils/LogCapture.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/RunLua.h"
#include "tests/support/ServiceFolder.h"
#include "tests/support/SampleDatabase.h"

namespace {

using pqservice::CppCategory;
using pqservice::LuaCategory;

const char* const kScriptFiles[] = {"config/configForRiskControl.lua", "luaScripts/lib/pqdb.lua",
                                    "luaScripts/risk/luaCategoryID.lua", "sql/schema.sql", "sql/sample_data.sql"};

// Each test works on a copy of the scripts and a new SQLite file in its own folder, so its writes
// do not reach the shipped files or another test. The services are process-wide singletons that
// outlive a test unless released, which is why TearDown drops them.
class ServiceScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        for (const char* part : kScriptFiles)
            m_folder.writeFile(part, pqit::readFile(pqit::shippedServiceFolder() + "/" + part));
        m_conf.m_strDriver = "SQLite3";
        m_conf.m_strDatabase = m_folder.root() + "/service.db";
        pqtest::createSampleDatabase(m_conf);
    }
    void TearDown() override {
        // The services go first, while the test's folder still stands: gtest runs TearDown before
        // the fixture's members, m_folder among them, are destroyed. The next instance() call then
        // builds a new service.
        utils::CSingletonT<LuaCategory>::release();
        utils::CSingletonT<CppCategory>::release();
        pqtest::resetHost();
    }

    // Runs Lua in the script service's state with the parameter text as
    // `param`, the service library loaded as `pqdb` and the database open as
    // `db`; returns the result text.
    std::string runInState(const std::string& body) {
        // This is the service's own state, so after init a body can call the global functions of
        // its script, such as writeBondInfo, and whatever it changes there stays for later calls.
        lua_State* L = LuaCategory::instance()->luaState();
        EXPECT_NE(L, nullptr);
        if (!L) return "";
        int top = lua_gettop(L);
        // The dofile path is relative to the process's working folder, which must therefore be a
        // neighbour of luaScripts. The locals put before the body stay visible to it, and the
        // parameter text arrives as `...`.
        std::string chunk = "local param = ... local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open(param) " + body;
        std::string result;
        if (luaL_loadstring(L, chunk.c_str()) != 0) {
            result = std::string("load error: ") + lua_tostring(L, -1);
        } else {
            std::string param = m_conf.toParam();
            lua_pushlstring(L, param.data(), param.size());
            // One result is asked for, so a body that returns nothing yields nil. A failure leaves
            // its message in the same place, and the prefix tells it from a result.
            if (lua_pcall(L, 1, 1, 0) != 0) result = "error: ";
            // lua_tostring gives null for nil, booleans and tables, and these become an empty
            // text, which is why bodies call tostring or join texts. The text belongs to Lua and
            // is copied before the stack is cut back.
            const char* text = lua_tostring(L, -1);
            result += text ? text : "";
        }
        lua_settop(L, top);
        return result;
    }

    static std::vector<std::string> errorLines(const utils::CLogCapture& capture) {
        std::vector<std::string> errors;
        for (const auto& line : capture.lines())
            if (line.level >= utils::LOG_ERROR) errors.push_back(line.message);
        return errors;
    }

    pqtest::ServiceFolder m_folder;
    utils::CMySQLConf m_conf;
};

TEST_F(ServiceScriptsTest, ScriptCategoryServiceStartsAndAnswersFromTheSampleDatabase) {
    utils::CLogCapture capture;
    LuaCategory* service = LuaCategory::instance();
    service->init(m_conf);
    EXPECT_EQ(errorLines(capture), std::vector<std::string>{});

    // The order counts as well. The ids 20010 and 40000, used by other checks, are not among these
    // nine.
    EXPECT_EQ(service->getLuaCategoryIDs(),
              (std::vector<int>{10001, 10002, 20001, 20002, 20003, 21001, 30001, 35001, 120001}));
    struct Third {
        int id;
        const char* name;
        int sysType;
    };
    for (const Third& t : {Third{20001, "ST风险警示股", 2}, Third{21001, "重点关注债券", 3}, Third{35001, "金融业股票", 12}}) {
        auto record = service->getThirdCategory(t.id);
        ASSERT_TRUE(record) << t.id;
        EXPECT_EQ(record->m_strName, t.name);
        EXPECT_EQ(record->m_eSysType, t.sysType) << t.id;
    }
    EXPECT_FALSE(service->getThirdCategory(10001));  // below the third range

    struct Case {
        const char* market;
        const char* code;
        const char* name;
        int id;
        bool member;
    };
    // Several rows are contrasts: 600028 and 000007 belong to 20001 with names that begin with ST
    // or *ST, but 00001 in HK does not; 688123 belongs to 20002 in SH but not in SZ. 40000 is an
    // id the service does not list, and it answers false without an error.
    const Case cases[] = {
        {"SH", "600000", "", 10001, true},      {"SZ", "000003", "", 10001, true},
        {"SH", "600010", "", 10001, false},     {"SH", "600028", "ST巴蜀星钢铁", 20001, true},
        {"SZ", "000007", "*ST某某", 20001, true}, {"HK", "00001", "ST某某", 20001, false},
        {"SH", "688123", "", 20002, true},      {"SZ", "688123", "", 20002, false},
        {"SZ", "301999", "", 20003, true},      {"ISSUER", "ISS0101", "", 120001, true},
        {"SH", "600000", "", 40000, false},
        // Its name's GBK bytes hold "ST" (B5 53 54), its characters do not.
        {"SH", "600998", "礢T股份", 20001, false},
    };
    // Names reach the script as the host holds them, in its code page (GBK).
    for (const Case& c : cases) {
        // safeUtf82Gbk converts in place, so it works on a copy of the table's UTF-8 text. The
        // category names above are compared in UTF-8, without this step.
        std::string name = c.name;
        utils::safeUtf82Gbk(name);
        EXPECT_EQ(service->isStockInLuaCategory(c.market, c.code, name, c.id), c.member)
            << c.market << " " << c.code << " " << c.id;
    }
    EXPECT_EQ(errorLines(capture), std::vector<std::string>{});
}

TEST_F(ServiceScriptsTest, GroupUpdatesReachTheDatabaseThroughBoundParameters) {
    LuaCategory::instance()->init(m_conf);
    // Texts with quotes and SQL in them are stored and matched as they are.
    const std::string market = "SH'; DROP --", code = "60\"01'; DELETE --";
    // Three codes in two markets for 20010, a category the sample data does not have. The quotes
    // would end a text literal early if the values were pasted into the SQL.
    std::map<std::string, std::vector<std::string>> groups = {{market, {code}}, {"SZ", {"000100", "000101"}}};
    ASSERT_TRUE(LuaCategory::instance()->updateSingleCategoryStockGroup(7, 20010, groups));
    EXPECT_TRUE(LuaCategory::instance()->isStockInLuaCategory(market, code, "", 20010));
    EXPECT_TRUE(LuaCategory::instance()->isStockInLuaCategory("SZ", "000101", "", 20010));
    // Emptying a sample category.
    ASSERT_TRUE(LuaCategory::instance()->updateSingleCategoryStockGroup(1, 10001, {}));
    // 600000 was a member of 10001 in the sample data, so false shows that the empty group
    // replaced the stored list and was not ignored.
    EXPECT_FALSE(LuaCategory::instance()->isStockInLuaCategory("SH", "600000", "", 10001));

    // A new service (a new Lua state) reads the same from the database.
    utils::CSingletonT<LuaCategory>::release();
    LuaCategory::instance()->init(m_conf);
    EXPECT_TRUE(LuaCategory::instance()->isStockInLuaCategory(market, code, "", 20010));
    EXPECT_FALSE(LuaCategory::instance()->isStockInLuaCategory("SH", "600000", "", 10001));
    // The sample's nine categories and the new 20010 make ten; 10001 was emptied but keeps its
    // row.
    EXPECT_EQ(runInState("return tostring(#pqdb.query(db, 'SELECT category_id FROM pq_category'))"), "10");
    // 7 is the first argument of the update above, stored as the institution.
    EXPECT_EQ(runInState("local r = pqdb.query(db, 'SELECT institution, kind FROM pq_category WHERE category_id = ?', "
                         "20010) return r[1].institution .. ' ' .. r[1].kind"),
              "7 script");
}

TEST_F(ServiceScriptsTest, ReloadCategorySeesChangesMadeInTheDatabase) {
    LuaCategory* service = LuaCategory::instance();
    service->init(m_conf);
    EXPECT_FALSE(service->isStockInLuaCategory("SH", "600999", "", 10002));
    // Writes the row straight into the table and not through the service, so the service gets no
    // notice of it.
    EXPECT_EQ(runInState("pqdb.exec(db, 'INSERT INTO pq_category_item (category_id, market, code) VALUES (?, ?, ?)', "
                         "10002, 'SH', '600999') return 'done'"),
              "done");
    // Until the category is reloaded the script answers from what it loaded.
    service->clearCategoryCache(10002);
    // clearCategoryCache has just been called, so this false comes from what the Lua script itself
    // still holds.
    EXPECT_FALSE(service->isStockInLuaCategory("SH", "600999", "", 10002));
    ASSERT_TRUE(service->reloadCategory(1, 10002));
    EXPECT_TRUE(service->isStockInLuaCategory("SH", "600999", "", 10002));
    std::string unused;
    EXPECT_TRUE(service->initSysType(0, unused));
    EXPECT_TRUE(service->isStockInLuaCategory("SH", "600999", "", 10002));
}

TEST_F(ServiceScriptsTest, BondIssueListIsWrittenAtStart) {
    boost::unordered_map<std::string, pqservice::CBondIssueInfoPtr> issues;
    auto issue = boost::make_shared<pqservice::CBondIssueInfo>();
    issue->m_strMarket = "SH";
    issue->m_strCode = "110040";
    issue->m_strIssuerId = "ISS0101";
    issue->m_strIssueDate = "20230203";
    issue->m_strIssuerName = "泰山科通信股份有限公司";
    issues["SH|110040"] = issue;
    // Must come before init: the list is written to the database while the service starts, so one
    // set later would miss that write.
    pqservice::TraderCenter::instance()->getDataCenter()->setBondIssues(issues);
    LuaCategory::instance()->init(m_conf);
    EXPECT_EQ(runInState("local r = pqdb.query(db, 'SELECT issuer_id, issue_date, issuer_name FROM pq_bond_issue "
                         "WHERE market = ? AND code = ?', 'SH', '110040') "
                         "return r[1].issuer_id .. ' ' .. r[1].issue_date .. ' ' .. r[1].issuer_name"),
              "ISS0101 20230203 泰山科通信股份有限公司");
}

// writeBondInfo stores and refuses what the writer of one checked text at a
// time stores and refuses (the reference below): the same rows in the same
// order (a later item of a market and code replaces an earlier one and a
// stored one), the same error for the same item, nothing kept on error.
// Each fault is put in each position of a list, alone and after or before
// another fault.
TEST_F(ServiceScriptsTest, BondIssuesAreStoredAndRefusedAsTextByText) {
    LuaCategory::instance()->init(m_conf);
    const std::string answer = runInState(R"lua(
local function reference(list)
    local items = pqdb.decodeArray(list, "bond issue list")
    pqdb.transaction(db, function()
        local delete = pqdb.prepare(db, "DELETE FROM pq_bond_issue WHERE market = ? AND code = ?")
        local insert = pqdb.inserter(db, "pq_bond_issue", { "market", "code", "issuer_id", "issue_date",
            "issuer_name" })
        for i = 1, #items do
            local item = items[i]
            if type(item) ~= "table" or #item ~= 5 then error("bond issue " .. i .. " does not hold five texts", 0) end
            for k = 1, 5 do
                if type(item[k]) ~= "string" then error("bond issue " .. i .. " does not hold five texts", 0) end
            end
            delete.run(item[1], item[2])
            insert.run(item[1], item[2], item[3], item[4], item[5])
        end
        delete.close()
        insert.close()
    end)
end
local function outcome(write, list)
    pqdb.exec(db, "DELETE FROM pq_bond_issue")
    pqdb.exec(db, "INSERT INTO pq_bond_issue (market, code, issuer_id) VALUES ('SH', '2', 'stored'), "
        .. "('SZ', '9', 'kept')")
    local ok, err = pcall(write, list, param)
    local rows = {}
    for _, r in ipairs(pqdb.query(db, "SELECT * FROM pq_bond_issue ORDER BY rowid")) do
        rows[#rows + 1] = table.concat({ r.market, r.code, r.issuer_id, r.issue_date, r.issuer_name }, ",")
    end
    return (ok and "stored" or err) .. " | " .. table.concat(rows, ";")
end
local function row(i) return '["SH", "' .. i .. '", "ISS' .. i .. '", "2023010' .. i .. '", "泰山科通信' .. i .. '"]' end
local good = { row(1), row(2), row(3), '["SH", "1", "again", "", ""]', row(4) }
local faults = {
    { "four texts", '["SH", "x", "a", "b"]' },
    { "a number", '["SH", "x", "a", "b", 5]' },
    { "an object", '{"1": "SH"}' },
    { "not UTF-8", '["SH", "x", "a", "b", "\192\175"]' },
    { "a NUL", '["SH", "x", "a\\u0000", "b", ""]' },
    { "a name too long", '["SH", "x", "a", "b", "' .. string.rep("中", 257) .. '"]' },
    { "a market too long", '["' .. string.rep("S", 17) .. '", "x", "a", "b", ""]' },
    { "a long name within its column", '["SH", "x", "a", "b", "' .. string.rep("中", 256) .. '"]' },
}
local function text(rows) return "[" .. table.concat(rows, ", ") .. "]" end
local cases = { { "good", text(good) }, { "empty", "[]" }, { "not a list", '{"a": 1}' } }
for f = 1, #faults do
    for p = 1, #good do
        local rows = { (table.unpack or unpack)(good) }
        rows[p] = faults[f][2]
        cases[#cases + 1] = { faults[f][1] .. " at " .. p, text(rows) }
        local other = faults[f % #faults + 1]
        local q = p % #good + 1
        rows[q] = other[2]
        cases[#cases + 1] = { faults[f][1] .. " at " .. p .. ", " .. other[1] .. " at " .. q, text(rows) }
    end
end
local out = {}
for _, c in ipairs(cases) do
    out[#out + 1] = c[1] .. "\t" .. outcome(writeBondInfo, c[2]) .. "\t" .. outcome(reference, c[2])
end
return table.concat(out, "\n")
)lua");
    std::map<std::string, std::string> outcomes = pqtest::pairedOutcomes(answer);
    // Three single cases, and 8 faults at 5 positions, each alone and with a second one: 3 + 8 * 5
    // * 2 = 83. A new fault or a new good row changes this number.
    ASSERT_EQ(outcomes.size(), 83u) << answer;
    // Cuts off the rows behind the bar. An unknown label gives an empty text, as operator[] adds
    // an empty entry, so a mistyped one fails the comparison.
    const auto error = [&](const std::string& label) { return outcomes[label].substr(0, outcomes[label].find(" | ")); };
    // SH 2 is deleted and inserted anew, so it comes after the untouched SZ 9. SH 1 goes in first,
    // is replaced by the later "again" and so moves behind SH 3; SH 4 comes last.
    EXPECT_EQ(outcomes["good"],
              "stored | SZ,9,kept,,;SH,2,ISS2,20230102,泰山科通信2;SH,3,ISS3,20230103,泰山科通信3;SH,1,again,,;"
              "SH,4,ISS4,20230104,泰山科通信4");
    // Items 1 and 2 were good, yet the two stored rows are all that remains: the whole list is
    // undone, deletions included.
    EXPECT_EQ(outcomes["not UTF-8 at 3"], "pq_bond_issue.issuer_name is not UTF-8 text | SH,2,stored,,;SZ,9,kept,,");
    EXPECT_EQ(error("a name too long at 2, a market too long at 3"),
              "pq_bond_issue.issuer_name is longer than 256 characters");
    EXPECT_EQ(error("a market too long at 4, a long name within its column at 5"),
              "pq_bond_issue.market is longer than 16 characters");
    EXPECT_EQ(error("four texts at 4, a number at 5"), "bond issue 4 does not hold five texts");
    // The second fault of the last entry wraps round to the first, four texts. The long name at 1
    // passes, so the error names item 2.
    EXPECT_EQ(error("a long name within its column at 1, four texts at 2"), "bond issue 2 does not hold five texts");
}

TEST_F(ServiceScriptsTest, ReferenceDataFunctionsAnswerFromTheSampleDatabase) {
    LuaCategory::instance()->init(m_conf);
    // The JSON texts are read by the host's JSON reader.
    bson::BSONObj pairs = utils::utf8StringToBson(runInState("return queryHGTVersusStock(param)"));
    std::vector<bson::BSONElement> atoh = pairs["AtoH"].Array(), htoa = pairs["HtoA"].Array();
    // A flat list in which a stock is followed by its counterpart: ten entries are five pairs, and
    // entries 6 and 7 below are the fourth pair of the other direction.
    ASSERT_EQ(atoh.size(), 10u);
    EXPECT_EQ(atoh[0].String(), "SH|601000");
    EXPECT_EQ(atoh[1].String(), "HK|00001");
    ASSERT_EQ(htoa.size(), 10u);
    EXPECT_EQ(htoa[6].String(), "HK|00003");
    EXPECT_EQ(htoa[7].String(), "SZ|000002");

    bson::BSONObj volumes = utils::utf8StringToBson(runInState("return queryAHShareInfo(param)"));
    std::vector<bson::BSONElement> total = volumes["AHStockTotalVol"].Array();
    // Code and volume alternate, so 20 entries are ten stocks and entry 11 is the volume of the
    // code at 10. It is beyond 32 bits, and a double holds it exactly.
    ASSERT_EQ(total.size(), 20u);
    EXPECT_EQ(total[10].String(), "SH601000");
    EXPECT_EQ(total[11].numberDouble(), 9000000000.0);

    // A vector of the host's registered class, one JSON object per stock.
    EXPECT_EQ(runInState("local v = queryStockDetails(param) return v:size() .. ' ' .. v:at(0)"),
              "11 {\"Market\":\"SH\",\"Code\":\"600000\",\"Name\":\"东方宏软件\",\"IndustryID\":\"I65\","
              "\"IndustryName\":\"软件和信息技术服务业\"}");
    // An id without a strategy gives an empty text; nil would make the concatenation fail and the
    // answer begin with "error: ".
    EXPECT_EQ(runInState("return getStrategyId(3) .. '|' .. getStrategyId(9)"), "量化对冲3号|");
}

TEST_F(ServiceScriptsTest, CatalogueReadsTheTradeTypesOfTheStoredCategories) {
    CppCategory* catalogue = CppCategory::instance();
    catalogue->init(m_conf, 1, 1);
    boost::unordered_map<int, pqservice::EZvCategoryTradeType> types;
    ASSERT_TRUE(catalogue->getAllCateGoryType(types));
    EXPECT_EQ(types.size(), 9u);
    // at() throws for a missing id, where operator[] would add a default entry and hide it.
    EXPECT_EQ(types.at(10001), pqservice::ZV_CTT_STOCK);
    EXPECT_EQ(types.at(30001), pqservice::ZV_CTT_HGT);
    EXPECT_EQ(types.at(120001), pqservice::ZV_CTT_ALL);
}

TEST_F(ServiceScriptsTest, AnUnreachableServerIsReportedWithoutItsPassword) {
    utils::CLogCapture capture;
    // Port 1 on this machine, where no server is expected, so that opening the database fails.
    utils::CMySQLConf server("MySQL", "127.0.0.1", 1, "risk", "S3cr3t-pw!", "pqservice");
    LuaCategory::instance()->init(server);
    EXPECT_EQ(LuaCategory::instance()->getLuaCategoryIDs(), std::vector<int>{});
    bool reported = false;
    // Goes through messages() and not errorLines(), so the password is looked for without a filter
    // on the level.
    for (const std::string& message : capture.messages()) {
        EXPECT_EQ(message.find("S3cr3t-pw!"), std::string::npos) << message;
        reported = reported || message.find("cannot open the database MySQL 127.0.0.1:1/pqservice") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}

TEST_F(ServiceScriptsTest, AMissingDatabaseFileIsAnErrorAndNoNewFile) {
    // A mistyped path in the settings: the services report it and make no
    // database (a new one is made only when asked for).
    utils::CMySQLConf mistyped = m_conf;
    // The folder exists and the file does not. SQLite by default creates a missing file on
    // opening, and a mistyped path would then look like an empty database.
    mistyped.m_strDatabase = m_folder.root() + "/sevrice.db";
    utils::CLogCapture capture;
    CppCategory::instance()->init(mistyped, 1, 1);
    LuaCategory::instance()->init(mistyped);
    EXPECT_EQ(LuaCategory::instance()->getLuaCategoryIDs(), std::vector<int>{});
    bool reported = false;
    for (const std::string& message : errorLines(capture))
        reported = reported || message.find("cannot open the database SQLite3 " + mistyped.m_strDatabase +
                                            ": the file does not exist") != std::string::npos;
    EXPECT_TRUE(reported) << ::testing::PrintToString(errorLines(capture));
    EXPECT_FALSE(std::filesystem::exists(mistyped.m_strDatabase));
}

// A name counts when it follows neither a dot nor a word character and a bracket opens after it:
// `table.unpack(t)` and `(table.unpack or unpack)(t)` pass, a bare `unpack(t)` fails. Lua comments
// are searched as well.
TEST(ServiceScriptsText, KeepToWhatLua51And52Share) {
    // No module, setfenv, loadstring or global unpack.
    const std::regex forbidden(R"((^|[^.\w])(module|setfenv|getfenv|loadstring|unpack)\s*\()");
    // Every Lua file of the service folder: the two main scripts, the shared
    // library, the modules and the sample generator.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pqit::shippedServiceFolder())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
        ++files;
        std::string text = pqit::readFile(entry.path().string());
        std::smatch match;
        EXPECT_FALSE(std::regex_search(text, match, forbidden)) << entry.path() << ": " << match.str();
    }
    // A wrong folder without Lua files would otherwise pass unnoticed.
    EXPECT_GE(files, 3u);
}

}  // namespace
