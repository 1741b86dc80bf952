// The example host on the shipped service folder and sample data, run as a
// separate process: the answers below can be checked by reading
// service/sql/sample_data.sql and service/data/instruments.tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "host/utils/MySQLConf.h"
#include "Shipped.h"

namespace {

namespace fs = std::filesystem;
using pqit::cells;
using pqit::RunResult;

// Starts the example host as a child process and compares its output lines, error text and exit
// status with expected values, many of them computed from the sample instrument file. SetUp writes
// a settings file into the test's own folder and parses the sample. Next, run() puts the common
// options in front of a test's arguments or command text, and nameOf and m_sample supply the
// expected cells. Googletest builds a new fixture for each test, so no settings or database file
// passes from one test to the next. Tests that need other settings, or a start without
// --new-database, call pqit::runProgram themselves.
class ExampleHostTest : public ::testing::Test {
protected:
    // The binary is checked first, then the backend, then the sample is parsed. A fatal assertion
    // or a skip in here keeps googletest from running the test body, so a body can rely on a
    // written settings file and a filled m_sample.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(pqit::exampleBinary())) << "the example host is not built: " << pqit::exampleBinary();
        m_strService = pqit::shippedServiceFolder();
        m_strSettings = m_temp.path() + "/pqservice.conf";
        // A database of its own, made from the shipped SQL at the first start
        // (run passes --new-database), or the database of the program's
        // server.
        const std::string settings = pqit::hostBackend().settings(m_temp.path());
        // An empty settings text is the backend's way of saying that its database cannot be used.
        // The macro returns from SetUp at once, so neither the settings file nor the sample is
        // touched, and the test counts as skipped, not failed.
        if (settings.empty()) GTEST_SKIP() << "the " << pqit::hostBackend().driver << " database is not available";
        pqit::writeFile(m_strSettings, settings);
        m_sample = pqit::readSampleInstruments(m_strService + "/data/instruments.tsv");
    }

    // args is taken by value, so the insertion changes a copy. The common options must come before
    // the command: {"items", "160001"} becomes --settings FILE --new-database items 160001. With
    // no arguments the commands are read from input. A test may call this several times on one
    // folder; the flag is then passed again although the database exists, and the expected output
    // takes no notice of it.
    RunResult run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--settings", m_strSettings, "--new-database"});
        return pqit::runProgram(pqit::exampleBinary(), args, input, m_temp.path());
    }

    // A pair that the sample lacks gives a placeholder text and no failure here. The placeholder
    // then differs from the name the host prints, so the mismatch shows up in the comparison of
    // the caller.
    std::string nameOf(const std::string& market, const std::string& code) const {
        auto it = m_sample.names.find({market, code});
        return it == m_sample.names.end() ? std::string("(not in the sample)") : it->second;
    }

    // Chooses between the expectations for a database file and those for a server. Tests that are
    // about the file itself skip when this is false.
    static bool sqlite() { return pqit::hostBackend().driver == "SQLite3"; }

    // Holds the settings file and the test's own input files, and is the working folder of the
    // host processes.
    pqit::TempFolder m_temp;
    std::string m_strService;
    // Rewritten by tests that check how the host treats bad settings; a later run() in the same
    // test would use the rewritten file.
    std::string m_strSettings;
    // order lists (market, code) pairs in file order, names maps the same pair to the instrument's
    // name, and field reads a cell by its column name. A cell without a value reads as an empty
    // text.
    pqit::SampleInstruments m_sample;
};

// The counts are worked out from the instrument file and not written down here, so instruments can
// be added without editing them. The numbers of user, script-defined and third categories are
// fixed in the test and must follow the sample SQL.
TEST_F(ExampleHostTest, StartsOnTheSampleDataAndReportsItsCounts) {
    RunResult r = run({}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> markets;
    size_t industryStocks = 0, ratedBonds = 0;
    std::set<std::string> industries;
    // industries is a set and counts distinct ids, while industryStocks counts rows: two stocks
    // with industry 100007 add one to the first and two to the second.
    for (const auto& key : m_sample.order) {
        markets.insert(key.first);
        const std::string industry = m_sample.field(key, "IndustryCategoryID");
        if (!industry.empty()) {
            industries.insert(industry);
            ++industryStocks;
        }
        // The three ratings are joined because the joined text is empty exactly when all three
        // are. A bond with facility rating AA+ and issuer rating AA+ therefore counts once, not
        // twice.
        if (!(m_sample.field(key, "FacilityRating") + m_sample.field(key, "IssuerRating") +
              m_sample.field(key, "GuarantorRating"))
                 .empty())
            ++ratedBonds;
    }
    // Without these two checks a sample that had lost its industries or ratings would still pass,
    // as zero would be compared with zero.
    ASSERT_GT(industryStocks, 0u);
    ASSERT_GT(ratedBonds, 0u);
    std::vector<std::string> summary = r.summaryLines();
    ASSERT_EQ(summary.size(), 4u) << r.out;
    // rfind with position 0 can match at the start only, so comparing its result with 0 means
    // "starts with". The number after "markets and " is left out of the comparison.
    EXPECT_EQ(summary[0].rfind("# loaded " + std::to_string(m_sample.order.size()) + " instruments on " +
                                   std::to_string(markets.size()) + " markets and ",
                               0),
              0u)
        << summary[0];
    if (sqlite()) EXPECT_EQ(summary[1], "# database SQLite3 " + m_temp.path() + "/sample.db");
    else EXPECT_EQ(summary[1].rfind("# database MySQL 127.0.0.1:", 0), 0u) << summary[1];
    // The user categories of grouping_data.sql (40001; 70001, 70002, 131000)
    // and conditional_data.sql (50001 to 50004), read at start-up.
    EXPECT_EQ(summary[2], "# user categories: 1 grouping, 3 logic-grouping, 4 conditional; " +
                              std::to_string(industries.size()) + " industry categories with " +
                              std::to_string(industryStocks) + " stocks; " + std::to_string(ratedBonds) +
                              " rated bonds");
    // Script-defined: the sample's ids 10001-40000 and 120001-130999 (9);
    // third categories: those stored with ids 20001 to 40001, both included
    // (20001, 20002, 20003, 21001, 30001, 35001 and the grouping category
    // 40001: 7).
    EXPECT_TRUE(std::regex_match(summary[3], std::regex("# started in [0-9]+ ms: [0-9]+ categories in the catalogue, "
                                                         "9 script-defined categories, 7 third categories, "
                                                         "[1-9][0-9]* category items")))
        << summary[3];
    // The file must exist with SQLite and must not exist with a server, so a host that silently
    // fell back to a file would be noticed.
    EXPECT_EQ(fs::exists(m_temp.path() + "/sample.db"), sqlite());
    EXPECT_TRUE(r.lines().empty());
    // Nothing is logged at WARN or above on the sample data.
    EXPECT_EQ(r.err, "");
}

// Every text of every table that is not ASCII, after the host's start-up
// wrote its tables, as "table\tcolumn\tvalue" lines: read through the
// scripts' own library from the shipped bin folder (the parameter text on
// standard input).
const char* const kDumpNonAsciiTexts = R"lua(
local param = io.read("*a")
local pqdb = dofile("../luaScripts/lib/pqdb.lua")
local db = pqdb.open(param)
local sql = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
if pqdb.parseParam(param).driver ~= "SQLite3" then
    sql = "SELECT table_name AS name FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY 1"
end
for _, t in ipairs(pqdb.query(db, sql)) do
    for _, row in ipairs(pqdb.query(db, "SELECT * FROM " .. t.name)) do
        for column, value in pairs(row) do
            if type(value) == "string" and value:find("[\128-\255]") then
                io.write(t.name, "\t", column, "\t", value, "\n")
            end
        end
    end
end
)lua";

// The texts the files give: every cell of the instrument and market files
// and every quoted text of the sample SQL.
std::set<std::string> textsOfTheSampleFiles(const std::string& service) {
    // A set serves here because the questions asked of it are plain byte-for-byte lookups.
    // Repeated texts and the order in which the directory iterator gives the SQL files make no
    // difference.
    std::set<std::string> texts;
    for (const char* file : {"/data/instruments.tsv", "/data/markets.tsv"}) {
        std::istringstream in(pqit::readFile(service + file));
        std::string line;
        // Comment and header lines of the two files go in as well; they merely add texts that no
        // stored value needs.
        while (std::getline(in, line))
            for (const std::string& cell : cells(line)) texts.insert(cell);
    }
    // Matches an SQL literal, in which a doubled quote stands for one quote. Group 1 leaves out
    // the outer quotes: 'it''s' is captured as it''s and is turned into it's before it is stored.
    const std::regex quoted("'((?:[^']|'')*)'");
    for (const auto& entry : fs::directory_iterator(service + "/sql")) {
        // Without the comment lines (an apostrophe there is no quote).
        std::string sql, line;
        std::istringstream in(pqit::readFile(entry.path().string()));
        // The test for a blank line has to come first: compare with a start of npos would throw.
        // Kept lines are joined again with their line breaks, so a literal that runs over two
        // lines is still found as one text.
        while (std::getline(in, line))
            if (line.find_first_not_of(" \t") == std::string::npos || line.compare(line.find_first_not_of(" \t"), 2, "--") != 0)
                sql += line + "\n";
        // The iterator and its matches point into sql, which must stay unchanged until the loop
        // ends. str() copies the group out before the quotes are replaced.
        for (std::sregex_iterator it(sql.begin(), sql.end(), quoted), end; it != end; ++it)
            texts.insert(std::regex_replace((*it)[1].str(), std::regex("''"), "'"));
    }
    return texts;
}

// Two processes work in turn: the host fills the database and ends, then a Lua script reads it
// back. Text converted twice, or not at all, has other bytes than the files, so its lookup fails.
TEST_F(ExampleHostTest, StoresEveryNameAsTheFilesGiveItConvertedOnce) {
    // The host holds names in its code page and the plug-in converts them to
    // UTF-8 once for the scripts: every stored text is, byte for byte, a text
    // of the instrument file, the market file or the sample SQL.
    RunResult started = run({}, "");
    ASSERT_EQ(started.status, 0) << started.err;
    // The dump has to open the same database as the host, so the settings file is loaded again and
    // handed to the script as parameter text. The script runs in the bin folder because it opens
    // its library by a path relative to that folder.
    utils::CMySQLConf conf;
    ASSERT_TRUE(conf.loadFile(m_strSettings));
    RunResult dump = pqit::runProgram("/usr/bin/lua5.2", {"-e", kDumpNonAsciiTexts}, conf.toParam(),
                                      m_strService + "/bin");
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::set<std::string> known = textsOfTheSampleFiles(m_strService);
    // Both maps are counted with operator[], which starts a new key at zero. strange gets a key
    // only for a text that the files do not hold, so an empty map means that the stored texts all
    // match.
    std::map<std::string, size_t> checked, strange;  // table.column -> texts
    std::vector<std::string> examples;
    std::istringstream lines(dump.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> c = cells(line);
        // A dumped line has table, column and value. A stored text with a tab in it would give a
        // fourth cell and stop the test here.
        ASSERT_EQ(c.size(), 3u) << line;
        ++checked[c[0] + "." + c[1]];
        if (known.count(c[2])) continue;
        ++strange[c[0] + "." + c[1]];
        // Five lines are enough to recognise a wrong conversion; the counts per column in strange
        // still cover the rest.
        if (examples.size() < 5) examples.push_back(line);
    }
    // The tables the start-up writes from the host's names are among them.
    for (const char* column : {"pq_sys_code_group.name", "pq_grouping_member.name", "pq_grouping_member.field7",
                               "pq_conditional_member.name", "pq_stock_detail.name", "pq_industry.name"})
        EXPECT_GT(checked[column], 0u) << column;
    // Comparing whole maps makes a failure print the table, column and number of texts concerned,
    // followed by the sample lines.
    EXPECT_EQ(strange, (std::map<std::string, size_t>{})) << ::testing::PrintToString(examples);
}

TEST_F(ExampleHostTest, AnswersMembershipAsTheSampleDataSays) {
    // The first Shanghai share under risk warning, and one without.
    std::string stCode;
    // The code is looked up by name and not written down, so the test keeps working when the
    // generator gives the warning to another share.
    for (const auto& key : m_sample.order)
        if (key.first == "SH" && nameOf("SH", key.second).find("ST") != std::string::npos) {
            stCode = key.second;
            break;
        }
    ASSERT_FALSE(stCode.empty());
    // The "no" case for 600000 and category 20001 rests on this name; if it changed, the failure
    // would appear here and not as a puzzling answer.
    ASSERT_EQ(nameOf("SH", "600000").find("ST"), std::string::npos);

    // why takes no part in the comparison; it is printed when an answer is wrong.
    struct Case {
        std::string market, code, id, answer, why;
    };
    // The order matters: the check after the loop reads lines[5], the sixth case, and expects the
    // name of category 20001 there. A case inserted above that one needs the index raised.
    const std::vector<Case> cases = {
        {"SH", "600000", "10001", "yes", "listed in 10001"},
        {"SH", "600010", "10001", "no", "listed in 10002 only"},
        {"SH", "600010", "10002", "yes", "listed in 10002"},
        {"BJ", "920001", "10002", "yes", "its second code 830001 is listed in 10002"},
        {"BJ", "920002", "10002", "no", "its second code 830002 is not listed"},
        {"SH", stCode, "20001", "yes", "its name holds ST"},
        {"SH", "600000", "20001", "no", "its name holds no ST"},
        {"SH", "688000", "20002", "yes", "code prefix 688"},
        {"SZ", "300001", "20003", "yes", "code prefix 300"},
        {"SZ", "000001", "20003", "no", "no prefix rule fits"},
        {"HGT", "00001", "30001", "yes", "listed under HGT"},
        {"HK", "00001", "30001", "no", "listed under HGT, not HK"},
        {"SH", "600000", "1101", "yes", "an A share"},
        {"SH", "510000", "1101", "no", "a fund"},
    };
    // Builds one command per case, such as "in SH 600000 10001", so that a single start of the
    // host answers the whole table.
    std::string input;
    for (const Case& c : cases) input += "in " + c.market + " " + c.code + " " + c.id + "\n";
    RunResult r = run({}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // Answers are matched to cases by position. A refused command prints no answer line and would
    // shift those after it, so the count must agree before the loop indexes both lists.
    ASSERT_EQ(lines.size(), cases.size()) << r.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> c = cells(lines[i]);
        // The cells are market, code, instrument name, category id, category name and answer. The
        // index accesses below need all six.
        ASSERT_EQ(c.size(), 6u) << lines[i];
        EXPECT_EQ(c[0], cases[i].market);
        EXPECT_EQ(c[1], cases[i].code);
        EXPECT_EQ(c[2], nameOf(cases[i].market, cases[i].code));
        EXPECT_EQ(c[3], cases[i].id);
        EXPECT_EQ(c[5], cases[i].answer) << lines[i] << " (" << cases[i].why << ")";
    }
    // The third categories carry the names that the database gives them.
    EXPECT_EQ(cells(lines[5])[4], "ST风险警示股");
}

TEST_F(ExampleHostTest, AnswersTheCataloguesKindsAsTheSampleDataSays) {
    // The industry category of SH 600000 in the instrument file, and another.
    const std::string industry = m_sample.field({"SH", "600000"}, "IndustryCategoryID");
    ASSERT_FALSE(industry.empty());
    // Whatever industry SH 600000 has, this gives a different one: 100007 leads to 100008, and
    // anything else leads to 100007.
    const std::string otherIndustry = industry == "100007" ? "100008" : "100007";
    // These fields decide several cases below. If the sample is generated with other values, the
    // test stops here and names the field.
    ASSERT_EQ(m_sample.field({"SH", "019601"}, "FacilityRating"), "AAA");
    ASSERT_EQ(m_sample.field({"SH", "122000"}, "FacilityRating"), "AA+");
    ASSERT_EQ(m_sample.field({"SH", "122000"}, "IssuerRating"), "AA+");
    ASSERT_EQ(m_sample.field({"SZ", "148001"}, "GuarantorRating"), "AAA");
    ASSERT_EQ(m_sample.field({"SH", "600004"}, "DayCountFromIPO"), "87");

    struct Case {
        std::string market, code, id, answer, why;
    };
    // Many ids appear with both answers, so a test that says yes, or no, to everything is caught.
    // The logic categories can be followed through: SH 600000 is in 10001 and not in 10002, hence
    // in 70001; SZ 300001 gets into 70002 by its prefix alone.
    const std::vector<Case> cases = {
        {"SHFE", "cu2409", "2101", "yes", "futures product category 2101 is the product cu (futures_data.sql)"},
        {"SHFE", "al2409", "2101", "no", "product al"},
        {"SHO", "10007001", "1504", "yes", "a call option: its name holds 购"},
        {"SHO", "10007001", "1505", "no", "not a put: its name holds no 沽"},
        {"SHFE", "cu2409", "60001", "yes", "the new futures product category of cu"},
        {"SH", "019601", "160001", "yes", "facility rating AAA in the instrument file"},
        {"SH", "122000", "160001", "no", "facility rating AA+"},
        {"SH", "122000", "163002", "yes", "issuer rating AA+"},
        {"SZ", "148001", "166001", "yes", "guarantor rating AAA"},
        {"SH", "600000", "10001", "yes", "custom category 10001 lists it"},
        {"SH", "600000", "70001", "yes", "70001 is 10001 and not 10002"},
        {"SH", "600010", "70001", "no", "not in 10001"},
        {"SZ", "300001", "70002", "yes", "70002 is 70001 or 20003 (code prefix 300)"},
        {"SH", "110040", "131000", "yes", "131000 is 21001, which lists it"},
        {"SH", "600000", "40001", "no",
         "the dispatch answers a grouping id with the logic-grouping test; 40001 has no logic definition"},
        {"SHO", "10007001", "50001", "yes", "expires 20240925, 23 days after the trading day 20240902"},
        {"SHO", "10007013", "50001", "no", "expires 20241025, 53 days after"},
        {"SH", "019601", "50002", "yes", "an exchange bond whose issuer is rated AAA (reference_data.sql)"},
        {"BANK", "240001", "50002", "no", "an interbank bond: not in the scope 1020"},
        {"SH", "600004", "50003", "yes", "in 10001 and listed 87 days before the trading day"},
        {"SH", "600000", "50003", "no", "listed in 1996"},
        {"OTC", "OTC00001", "50004", "yes", "manager M001 (reference_data.sql)"},
        {"OTC", "OTC00002", "50004", "no", "no manager M001"},
        {"SH", "600000", industry, "yes", "the instrument file's IndustryCategoryID"},
        {"SH", "600000", otherIndustry, "no", "another industry"},
        {"SH", "019601", "120001", "yes", "its issue id GOV0001 is listed in issuer category 120001"},
        {"BANK", "240002", "120001", "no", "its issue id ISS0102 is not listed"},
    };
    std::string input;
    for (const Case& c : cases) input += "in " + c.market + " " + c.code + " " + c.id + "\n";
    RunResult r = run({}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    ASSERT_EQ(lines.size(), cases.size()) << r.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> c = cells(lines[i]);
        ASSERT_EQ(c.size(), 6u) << lines[i];
        // The three key cells are joined into one comparison, which shows that the line belongs to
        // this case. Cell 4, the category name, is not compared here.
        EXPECT_EQ(c[0] + " " + c[1] + " " + c[3], cases[i].market + " " + cases[i].code + " " + cases[i].id);
        // The host's names in UTF-8, exactly as the file gives them ("铜2409"
        // in GBK is also UTF-8 text: it must not be shown as it stands).
        EXPECT_EQ(c[2], nameOf(cases[i].market, cases[i].code));
        EXPECT_EQ(c[5], cases[i].answer) << lines[i] << " (" << cases[i].why << ")";
    }
}

// Both ways of keeping names are asked for in one run, so converting all of them or none would
// spoil at least one line. Whole lines are compared, including the two numbers after the name.
TEST_F(ExampleHostTest, PrintsCategoryNamesInUtf8WhateverCodePageTheCatalogueKeeps) {
    // Custom, logic-grouping and conditional names are kept in GBK, Wind
    // industry and rating names as the script gives them (UTF-8).
    RunResult r = run({}, "category 10001\ncategory 70001\ncategory 50001\ncategory 100007\ncategory 160001\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"10001\t核心股票池\t0\t0", "70001\t核心池非禁投\t8\t0",
                                                   "50001\t近月到期股票期权\t6\t3", "100007\t金融\t12\t0",
                                                   "160001\t债项评级AAA\t1\t0"}));
}

TEST_F(ExampleHostTest, ListsTheBondsOfARatingCategoryFromTheInstrumentFile) {
    // A market gets an entry with its first AAA bond, so one without such bonds is expected to
    // have no line, not a line with 0. The map is sorted by market text, and the host must list
    // BANK before SH before SZ.
    std::map<std::string, size_t> aaa;  // market -> bonds rated AAA (facility)
    for (const auto& key : m_sample.order)
        if (m_sample.field(key, "FacilityRating") == "AAA") ++aaa[key.first];
    ASSERT_FALSE(aaa.empty());
    RunResult r = run({"items", "160001"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected;
    const std::map<std::string, std::string> names = {{"SH", "上海证券交易所"}, {"SZ", "深圳证券交易所"},
                                                      {"BANK", "银行间债券市场"}};
    // at() throws for a market without a name in the table above, and googletest reports that as a
    // failure. If AAA bonds are added on a further market, its name has to be added too.
    for (const auto& market : aaa) expected.push_back(market.first + "\t" + names.at(market.first) + "\t" +
                                                     std::to_string(market.second));
    EXPECT_EQ(r.lines(), expected);
}

// The commands include things the database does not know. With the market given, an unknown bond,
// stock or strategy is answered with "-" and the exit status stays 0.
TEST_F(ExampleHostTest, AnswersReferenceDataFromTheSampleDatabase) {
    RunResult r = run({}, "bond 019601\nbond SH 999999\nah SH 601000\nah HK 00001\ndetail SH 600000\n"
                          "detail SH 600001\nstrategy 3\nstrategy 9\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // reference_data.sql (ratings, figures, prices, issue) and
    // bondinfo_data.sql (information items) for SH 019601.
    const std::vector<std::string> bond = {
        "SH\t019601\t" + nameOf("SH", "019601"),
        "facility rating\tAAA",
        "issuer rating\tAAA",
        "previous facility rating\tAAA",
        "previous issuer rating\tAAA",
        "start trade date\t20220425",
        "remaining years\t6.85",
        "duration\t6.31",
        "modified duration\t6.12",
        "basis point value\t0.0612",
        "bond period\t10",
        "issue scale\t28000000000",
        "clean price\t99.8123",
        "dirty price\t101.2345",
        "full net valuation\t101.2345",
        "issue\tGOV0001\t中华人民共和国财政部",
        "info\t债券简称\t22国债01",
        "info\t发行人\t中华人民共和国财政部",
        "info\t债券类型\t记账式国债",
        "info\t票面利率\t2.48",
        "info\t到期日\t20320415",
    };
    std::vector<std::string> unknown = {"SH\t999999\t-"};
    // An unknown bond is expected to print the same labels with "-" as the value, but no info
    // lines. bond has 21 lines: index 0 is the heading and the last five are info, so i runs from
    // 1 to 15. Cutting at the first tab turns the issue line, which has two values, into "issue",
    // tab, "-". The 5 must change with the number of info lines.
    for (size_t i = 1; i + 5 < bond.size(); ++i) unknown.push_back(bond[i].substr(0, bond[i].find('\t')) + "\t-");
    std::vector<std::string> expected = bond;
    expected.insert(expected.end(), unknown.begin(), unknown.end());
    // Answers to the last six commands: three lines for each ah, one for each detail and one for
    // each strategy, ten in all.
    const std::vector<std::string> rest = {
        // sample_data.sql: SH 601000 with HK 00001 (an A-share's HK partner
        // is reported as HGT), and their volumes.
        "partner\tHGT\t00001", "float volume\t7200000000", "total volume\t9000000000",
        "partner\tSH\t601000", "float volume\t1800000000", "total volume\t1800000000",
        "SH\t600000\t东方宏软件\tI65\t软件和信息技术服务业", "SH\t600001\t-\t-\t-",
        "3\t量化对冲3号", "9\t-"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The whole output is compared, so an extra line or another order fails as well.
    EXPECT_EQ(r.lines(), expected) << r.out;
}

// Covers both forms of the items command: without a market it prints a count per market, with a
// market it prints the instruments themselves.
TEST_F(ExampleHostTest, ListsTheInstrumentsOfACategoryByMarket) {
    std::vector<std::string> star;  // the sample's SH 688 codes, in file order
    size_t shShares = 0;            // SH A shares: 600, 601, 603, 605, 688
    for (const auto& key : m_sample.order) {
        if (key.first != "SH") continue;
        // A 688 code counts twice over: it goes into star for category 20002 and into shShares for
        // 1101. substr(0, 3) is also fine on a shorter code and returns what there is.
        std::string p = key.second.substr(0, 3);
        if (p == "688") star.push_back("SH\t" + key.second + "\t" + nameOf("SH", key.second));
        if (p == "600" || p == "601" || p == "603" || p == "605" || p == "688") ++shShares;
    }
    ASSERT_FALSE(star.empty());

    // One start-up for all of them; answers in command order.
    RunResult r = run({}, "items 20002\nitems 30001\nitems 20002 SH\nitems 1101\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // The layout is one count line for 20002, two for 30001, then the star codes, then the lines
    // for 1101. With four star codes the list fills indexes 3 to 6 and the last answer starts at
    // 7. This check makes sure that the slices below stay inside the vector.
    ASSERT_GT(lines.size(), 3 + star.size()) << r.out;
    EXPECT_EQ(lines[0], "SH\t上海证券交易所\t" + std::to_string(star.size()));
    EXPECT_EQ(lines[1], "HGT\t沪港通\t3");
    EXPECT_EQ(lines[2], "SGT\t深港通\t2");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 3 + star.size()), star);
    // A system category, from the item centre: one line per market.
    std::vector<std::string> system(lines.begin() + 3 + star.size(), lines.end());
    // The SH line may stand anywhere in the answer for 1101; lines of other markets are not
    // checked.
    EXPECT_NE(std::find(system.begin(), system.end(), "SH\t上海证券交易所\t" + std::to_string(shShares)), system.end())
        << r.out;
}

// The command takes a bare code, and the lines name the market on which it was found. Both answers
// end up in one list, so the check for 10002 at the end applies to both codes.
TEST_F(ExampleHostTest, GivesTheCategoriesOfACode) {
    RunResult r = run({}, "categories 00141\ncategories 600000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // Tests whether some line starts with the prefix. The callers end an id with a tab so that
    // "1101" cannot match a longer id.
    auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("30001\t港股通重点标的\tSGT\t00141\t" + nameOf("SGT", "00141"))) << r.out;
    EXPECT_TRUE(has("1101\t")) << r.out;
    // Stays empty if no line for 10001 is printed; an empty text has no five cells, so the
    // assertion below reports it.
    std::string inCore;
    for (const std::string& l : lines)
        if (l.rfind("10001\t", 0) == 0) inCore = l;
    std::vector<std::string> c = cells(inCore);
    ASSERT_EQ(c.size(), 5u) << r.out;
    EXPECT_EQ(c[2], "SH");
    EXPECT_EQ(c[3], "600000");
    EXPECT_EQ(c[4], nameOf("SH", "600000"));
    EXPECT_FALSE(has("10002\t")) << r.out;
}

TEST_F(ExampleHostTest, RefusesUnknownCommandsIdsAndFiles) {
    // Command faults, read from standard input in one run: each is reported
    // and the others still answer; the exit status tells that one failed.
    const std::vector<std::string> faults = {"bogus",           "in SH 600000 99999999", "items abc",
                                             "in SH 600000",    "categories NOPE",       "items 20002 NOPE",
                                             "bond NOPE",       "bond 00001",            "ah SH",
                                             "strategy x"};
    // Same order as the faults, one message for each. "items abc" is third in the one list and
    // "'abc' is not a category id" third in the other, and a new fault needs its message at the
    // same place.
    const std::vector<std::string> messages = {
        "error: unknown command 'bogus' (try help)\n", "error: unknown category id 99999999\n",
        "error: 'abc' is not a category id\n",          "error: usage: in MARKET CODE ID\n",
        "error: no instrument has the code NOPE\n",     "error: unknown market NOPE\n",
        "error: no instrument has the code NOPE\n",
        "error: the code 00001 is on several markets (HK, HGT): give the market\n",
        "error: usage: ah MARKET CODE\n",               "error: 'x' is not a strategy number\n"};
    std::string input;
    // A good command follows each fault, so ten faults give twenty commands and ten "yes" lines.
    // Had the host stopped at a fault, lines would be missing.
    for (const std::string& f : faults) input += f + "\nin SH 600000 10001\n";
    RunResult mixed = run({}, input);
    // The last command succeeds, so the 1 shows that an earlier failure is remembered until the
    // end.
    EXPECT_EQ(mixed.status, 1);
    std::string expected;
    for (const std::string& m : messages) expected += m;
    EXPECT_EQ(mixed.err, expected);
    ASSERT_EQ(mixed.lines().size(), faults.size()) << mixed.out;
    for (const std::string& line : mixed.lines()) EXPECT_EQ(cells(line).back(), "yes");

    // As arguments: the exit status of the one command.
    RunResult single = run({"in", "SH", "600000", "99999999"});
    // Status 1 stands for a command that failed on a running host; the start-up faults below give
    // 2.
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "error: unknown category id 99999999\n");
    EXPECT_TRUE(single.lines().empty());

    // Start-up faults.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = m_temp.path() + "/missing.tsv";
    // Each message is a part of the error text and is looked for anywhere in it. The path in
    // missing is never created.
    const std::vector<Case> cases = {
        {{"--instruments", missing, "list"}, "pqexample: cannot read the instrument file " + missing},
        {{"--markets", missing, "list"}, "pqexample: cannot read the market file " + missing},
        {{"--service", m_temp.path() + "/nowhere", "list"}, "does not exist"},
        {{"--bogus"}, "pqexample: unknown option --bogus"},
        {{"--log", "loud", "list"}, "pqexample: unknown log level 'loud'"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
        // r.out also holds the summary lines, so this requires the host to stop before it prints
        // any of them.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    // Called directly because run() already passes a --settings of its own.
    RunResult settings = pqit::runProgram(pqit::exampleBinary(), {"--settings", missing, "list"}, "", m_temp.path());
    EXPECT_EQ(settings.status, 2);
    EXPECT_NE(settings.err.find("pqexample: cannot load the settings file " + missing), std::string::npos)
        << settings.err;
}

// The files are written so that the faulty row is known by its number, and the messages are
// checked together with that number. The bad row comes after good ones where that is possible,
// which shows that the number is counted and not fixed.
TEST_F(ExampleHostTest, RefusesAMalformedInstrumentFileWithItsLine) {
    const std::string file = m_temp.path() + "/bad.tsv";
    pqit::writeFile(file, "# comment\nExchangeID\tInstrumentID\tInstrumentName\tVolumeMultiple\n"
                          "SH\t600000\t甲\t1\nSH\t600001\t乙\tmany\n");
    RunResult r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":4: 'many' is not a valid VolumeMultiple"), std::string::npos) << r.err;

    pqit::writeFile(file, "ExchangeID\tInstrumentID\tInstrumentName\nSH\t600000\t甲\nSH\t600000\t乙\n");
    r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":3: the instrument SH 600000 is listed twice"), std::string::npos) << r.err;

    // A repeat far from its first row, after thousands of others of the same
    // code in other markets; and keys are the data centre's key texts
    // (market "|" code), so "A|B"+"C" repeats "A"+"B|C".
    {
        std::string rows = "ExchangeID\tInstrumentID\tInstrumentName\n";
        for (int i = 0; i < 3000; ++i) {
            rows += "SH\t" + std::to_string(600000 + i) + "\t甲\n";
            rows += "SZ\t" + std::to_string(600000 + i) + "\t乙\n";
        }
        pqit::writeFile(file, rows + "BJ\t1\t丙\nSZ\t600007\t丁\n");
        r = run({"--instruments", file, "list"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(file + ":6003: the instrument SZ 600007 is listed twice"), std::string::npos) << r.err;
        // Both rows make the key text A|B|C. The error names the cells of the second row, market A
        // and code B|C.
        pqit::writeFile(file, rows + "A|B\tC\t丙\nA\tB|C\t丁\n");
        r = run({"--instruments", file, "list"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(file + ":6003: the instrument A B|C is listed twice"), std::string::npos) << r.err;
    }

    pqit::writeFile(file, "ExchangeID\tCode\tInstrumentName\n");
    r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":1: unknown column 'Code'"), std::string::npos) << r.err;

    // The first row's 100001 passes and 5 does not, so being a number is not enough for this
    // column.
    pqit::writeFile(file, "ExchangeID\tInstrumentID\tInstrumentName\tIndustryCategoryID\nSH\t600000\t甲\t100001\n"
                          "SH\t600001\t乙\t5\n");
    r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":3: '5' is not a valid IndustryCategoryID"), std::string::npos) << r.err;

    // Names are held in GBK: a name that is not UTF-8, or that GBK cannot
    // hold, is refused with its line.
    for (const std::string& name : {std::string("\xF0\x9F\x98\x80"), std::string("\xFF\xFE")}) {
        pqit::writeFile(file, "ExchangeID\tInstrumentID\tInstrumentName\nSH\t600000\t甲\nSH\t600001\t" + name + "\n");
        r = run({"--instruments", file, "list"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(file + ":3: '" + name + "' is not a valid InstrumentName: a name is UTF-8 text that GBK "
                                                    "can hold"),
                  std::string::npos)
            << r.err;
    }
    const std::string markets = m_temp.path() + "/markets.tsv";
    pqit::writeFile(markets, "Market\tName\nSH\t\xF0\x9F\x98\x80\n");
    r = run({"--markets", markets, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(markets + ":2: '\xF0\x9F\x98\x80' is not a valid Name: a name is UTF-8 text that GBK can hold"),
              std::string::npos)
        << r.err;

    // The data centre keeps ratings by code: one code is rated once.
    pqit::writeFile(file, "ExchangeID\tInstrumentID\tInstrumentName\tIssuerRating\nSH\t019601\t甲\tAAA\n"
                          "SZ\t019601\t乙\t\nBANK\t019601\t丙\tAA\n");
    r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":4: the code 019601 is rated twice (ratings are kept by code alone)"),
              std::string::npos)
        << r.err;
}

TEST_F(ExampleHostTest, RefusesSettingsThatGiveAKeyTwice) {
    pqit::writeFile(m_strSettings, "driver = SQLite3\ndatabase = sample.db\n\ndatabase = other.db\n");
    RunResult r = pqit::runProgram(pqit::exampleBinary(), {"--settings", m_strSettings, "list"}, "", m_temp.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("pqexample: cannot load the settings file " + m_strSettings + ": " + m_strSettings +
                         ":4: the key 'database' is given twice (first on line 2)"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(ExampleHostTest, DoesNotStartOnADatabaseThatCannotBeOpened) {
    if (!sqlite()) GTEST_SKIP() << "about SQLite files (the server's faults: tests/mariadb)";
    // A file that is no database: one clear error naming it, exit status 2,
    // and no service started (no ERROR lines of theirs, no answers).
    pqit::writeFile(m_temp.path() + "/sample.db", std::string(4096, 'x'));
    RunResult r = run({"list"});
    EXPECT_EQ(r.status, 2) << r.out;
    // Matching at position 0 means that nothing was logged before this error, and the count of one
    // line break below means that nothing came after it.
    EXPECT_EQ(r.err.rfind("pqexample: cannot open the database SQLite3 " + m_temp.path() +
                          "/sample.db: the file holds no database of the service", 0),
              0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.lines().empty());
}

TEST_F(ExampleHostTest, MakesANewDatabaseOnlyWhenAskedAndLoadsSampleRowsOnlyIntoIt) {
    if (!sqlite()) GTEST_SKIP() << "about SQLite files";
    // A mistyped path is an error: no new file, no sample rows.
    pqit::writeFile(m_strSettings, "driver = SQLite3\ndatabase = smaple.db\n");
    RunResult r = pqit::runProgram(pqit::exampleBinary(), {"--settings", m_strSettings, "list"}, "", m_temp.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("pqexample: the database SQLite3 " + m_temp.path() +
                         "/smaple.db does not exist (--new-database makes it with the sample rows)"),
              std::string::npos)
        << r.err;
    // Opening an SQLite file can create it, so the error message alone would not prove that the
    // folder was left as it was.
    EXPECT_FALSE(fs::exists(m_temp.path() + "/smaple.db"));

    // A database of real rows (made without the sample rows) before a part of
    // the schema existed gets that part's tables at its next open, not its
    // sample rows.
    const std::string root = m_temp.path() + "/svc";
    // The schema files are moved about below, so this works on a copy and leaves the shipped
    // folder alone. remove() does nothing if the copy has no database.
    fs::copy(m_strService, root, fs::copy_options::recursive);
    fs::remove(root + "/data/pqservice.db");
    // The order of the next steps is the point of the test: the file is out of the sql folder
    // while Lua makes the database, and is back before the host opens it. The host thus meets a
    // database that lacks the grouping tables.
    fs::rename(root + "/sql/grouping.sql", root + "/grouping.sql");
    const std::string database = root + "/real.db";
    r = pqit::runProgram("/usr/bin/lua5.2",
                         {"-e", "local pqdb = dofile('../luaScripts/lib/pqdb.lua') pqdb.createSqlite("
                                "'{\"driver\":\"SQLite3\",\"database\":\"" + database + "\"}', false)"},
                         "", root + "/bin");
    ASSERT_EQ(r.status, 0) << r.err;
    fs::rename(root + "/grouping.sql", root + "/sql/grouping.sql");
    // The relative path is taken from the folder of the settings file: the host runs in the
    // temporary folder above, yet it has to find real.db beside real.conf. No driver is named, and
    // the SQLite file is opened all the same.
    pqit::writeFile(root + "/real.conf", "database = real.db\n");
    r = pqit::runProgram(pqit::exampleBinary(),
                         {"--service", root, "--settings", root + "/real.conf", "in", "SH", "600000", "70001"}, "",
                         m_temp.path());
    // Status 1 and not 2: the host started, so the tables were added, but 70001 is unknown because
    // its sample row was not loaded.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("error: unknown category id 70001"), std::string::npos) << r.err;
    EXPECT_EQ(r.summaryLines().at(2).rfind("# user categories: 0 grouping, 0 logic-grouping, 0 conditional", 0), 0u)
        << r.out;
}

TEST_F(ExampleHostTest, ServesAnyFolderLaidOutAsTheHosts) {
    if (!sqlite()) GTEST_SKIP() << "serves an SQLite database of the folder's own";
    // Another service folder: the shipped scripts and schema, its own data.
    const std::string root = m_temp.path() + "/other";
    // These four shipped files, together with the data written below, are what this folder gets;
    // paths and names of the shipped sample must not be needed.
    for (const char* part : {"config/configForRiskControl.lua", "luaScripts/lib/pqdb.lua",
                             "luaScripts/risk/luaCategoryID.lua", "sql/schema.sql"})
        pqit::writeFile(root + "/" + part, pqit::readFile(m_strService + "/" + part));
    fs::create_directories(root + "/bin");
    // The listed item puts SH 600002 into category 20050, and the name rule puts SZ 000001 there.
    // The name holds a semicolon inside quotes, so splitting the SQL at each semicolon would break
    // the statement and lose the rule.
    pqit::writeFile(root + "/sql/sample_data.sql",
                    "INSERT INTO pq_category (category_id, name, sys_type, trade_type, kind) VALUES "
                    "(20050, '测试分类', 2, 0, 'script');\n"
                    "INSERT INTO pq_category_item (category_id, market, code) VALUES (20050, 'SH', '600002');\n"
                    "INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES "
                    "(20050, 1, '*', 'name', 'equals', '测试;三');\n");
    pqit::writeFile(root + "/instruments.tsv",
                    "ExchangeID\tInstrumentID\tInstrumentName\nSH\t600001\t测试一\nSH\t600002\t测试二\n"
                    "SZ\t000001\t测试;三\n");
    pqit::writeFile(root + "/markets.tsv", "Market\tName\nSH\t沪市\nSZ\t深市\n");
    pqit::writeFile(root + "/db.conf", "database = other.db\n");

    RunResult r = pqit::runProgram(pqit::exampleBinary(),
                                   {"--service", root, "--settings", root + "/db.conf", "--new-database", "--instruments",
                                    root + "/instruments.tsv", "--markets", root + "/markets.tsv"},
                                   "in SH 600001 20050\nin SH 600002 20050\nitems 20050\n", m_temp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summaryLines().at(0).rfind("# loaded 3 instruments on 2 markets", 0), 0u) << r.out;
    // SH 600001 is neither listed nor named by the rule, hence no; 600002 is listed, hence yes.
    // items then counts one instrument in each market, with the market names of this folder's own
    // file.
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"SH\t600001\t测试一\t20050\t测试分类\tno",
                                                   "SH\t600002\t测试二\t20050\t测试分类\tyes", "SH\t沪市\t1",
                                                   "SZ\t深市\t1"}));
    // The database must be made beside db.conf and not in the working folder.
    EXPECT_TRUE(fs::exists(root + "/other.db"));
}

}  // namespace

namespace {

// A plain test without the fixture, so it needs neither the host binary nor a database and is not
// skipped when the backend is unavailable.
TEST(SampleUniverse, IsWhatItsGeneratorWritesAndCoversEveryMarket) {
    const std::string data = pqit::shippedServiceFolder() + "/data";
    pqit::RunResult generated = pqit::runProgram("/usr/bin/lua5.2", {"generate_instruments.lua"}, "", data);
    ASSERT_EQ(generated.status, 0) << generated.err;
    // Comparing inside EXPECT_TRUE keeps a failure to the short message; EXPECT_EQ would print
    // both texts.
    EXPECT_TRUE(generated.out == pqit::readFile(data + "/instruments.tsv"))
        << "instruments.tsv differs from the output of generate_instruments.lua";

    // Every market of the market file has instruments, and every instrument's
    // market is in the market file.
    std::set<std::string> listed, used;
    // The first line that is neither blank nor a comment is the column heading. It is skipped
    // once, or its first cell would count as a market.
    bool header = true;
    std::istringstream markets(pqit::readFile(data + "/markets.tsv"));
    std::string line;
    while (std::getline(markets, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        listed.insert(pqit::cells(line).at(0));
    }
    for (const auto& key : pqit::readSampleInstruments(data + "/instruments.tsv").order) used.insert(key.first);
    EXPECT_EQ(used, listed);
}

}  // namespace
