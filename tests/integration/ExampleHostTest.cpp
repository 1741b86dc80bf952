// The example host on the shipped service folder and sample data, run as a
// separate process: the answers below can be checked by reading
// service/sql/sample_data.sql and service/data/instruments.tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "Shipped.h"

namespace {

namespace fs = std::filesystem;
using pqit::cells;
using pqit::RunResult;

class ExampleHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(pqit::exampleBinary())) << "the example host is not built: " << pqit::exampleBinary();
        m_strService = pqit::shippedServiceFolder();
        m_strSettings = m_temp.path() + "/pqservice.conf";
        // A database of its own, made from the shipped SQL at the first start.
        pqit::writeFile(m_strSettings, "driver = SQLite3\ndatabase = sample.db\n");
        m_sample = pqit::readSampleInstruments(m_strService + "/data/instruments.tsv");
    }

    RunResult run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--settings", m_strSettings});
        return pqit::runProgram(pqit::exampleBinary(), args, input, m_temp.path());
    }

    std::string nameOf(const std::string& market, const std::string& code) const {
        auto it = m_sample.names.find({market, code});
        return it == m_sample.names.end() ? std::string("(not in the sample)") : it->second;
    }

    pqit::TempFolder m_temp;
    std::string m_strService;
    std::string m_strSettings;
    pqit::SampleInstruments m_sample;
};

TEST_F(ExampleHostTest, StartsOnTheSampleDataAndReportsItsCounts) {
    RunResult r = run({}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> markets;
    for (const auto& key : m_sample.order) markets.insert(key.first);
    std::vector<std::string> summary = r.summaryLines();
    ASSERT_EQ(summary.size(), 3u) << r.out;
    EXPECT_EQ(summary[0].rfind("# loaded " + std::to_string(m_sample.order.size()) + " instruments on " +
                                   std::to_string(markets.size()) + " markets and ",
                               0),
              0u)
        << summary[0];
    EXPECT_EQ(summary[1], "# database SQLite3 " + m_temp.path() + "/sample.db");
    // Script-defined: the sample's ids 10001-40000 and 120001-130999 (9);
    // third categories: those of 20001-40001 (6).
    EXPECT_TRUE(std::regex_match(summary[2], std::regex("# started in [0-9]+ ms: [0-9]+ categories in the catalogue, "
                                                         "9 script-defined categories, 6 third categories, "
                                                         "[1-9][0-9]* category items")))
        << summary[2];
    EXPECT_TRUE(fs::exists(m_temp.path() + "/sample.db"));
    EXPECT_TRUE(r.lines().empty());
}

TEST_F(ExampleHostTest, AnswersMembershipAsTheSampleDataSays) {
    // The first Shanghai share under risk warning, and one without.
    std::string stCode;
    for (const auto& key : m_sample.order)
        if (key.first == "SH" && nameOf("SH", key.second).find("ST") != std::string::npos) {
            stCode = key.second;
            break;
        }
    ASSERT_FALSE(stCode.empty());
    ASSERT_EQ(nameOf("SH", "600000").find("ST"), std::string::npos);

    struct Case {
        std::string market, code, id, answer, why;
    };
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
    std::string input;
    for (const Case& c : cases) input += "in " + c.market + " " + c.code + " " + c.id + "\n";
    RunResult r = run({}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    ASSERT_EQ(lines.size(), cases.size()) << r.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> c = cells(lines[i]);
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

TEST_F(ExampleHostTest, ListsTheInstrumentsOfACategoryByMarket) {
    std::vector<std::string> star;  // the sample's SH 688 codes, in file order
    size_t shShares = 0;            // SH A shares: 600, 601, 603, 605, 688
    for (const auto& key : m_sample.order) {
        if (key.first != "SH") continue;
        std::string p = key.second.substr(0, 3);
        if (p == "688") star.push_back("SH\t" + key.second + "\t" + nameOf("SH", key.second));
        if (p == "600" || p == "601" || p == "603" || p == "605" || p == "688") ++shShares;
    }
    ASSERT_FALSE(star.empty());

    // One start-up for all of them; answers in command order.
    RunResult r = run({}, "items 20002\nitems 30001\nitems 20002 SH\nitems 1101\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    ASSERT_GT(lines.size(), 3 + star.size()) << r.out;
    EXPECT_EQ(lines[0], "SH\t上海证券交易所\t" + std::to_string(star.size()));
    EXPECT_EQ(lines[1], "HGT\t沪港通\t3");
    EXPECT_EQ(lines[2], "SGT\t深港通\t2");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 3 + star.size()), star);
    // A system category, from the item centre: one line per market.
    std::vector<std::string> system(lines.begin() + 3 + star.size(), lines.end());
    EXPECT_NE(std::find(system.begin(), system.end(), "SH\t上海证券交易所\t" + std::to_string(shShares)), system.end())
        << r.out;
}

TEST_F(ExampleHostTest, GivesTheCategoriesOfACode) {
    RunResult r = run({}, "categories 00141\ncategories 600000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("30001\t港股通重点标的\tSGT\t00141\t" + nameOf("SGT", "00141"))) << r.out;
    EXPECT_TRUE(has("1101\t")) << r.out;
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
    const std::vector<std::string> faults = {
        "bogus", "in SH 600000 99999999", "items abc", "in SH 600000", "categories NOPE", "items 20002 NOPE"};
    const std::vector<std::string> messages = {
        "error: unknown command 'bogus' (try help)\n", "error: unknown category id 99999999\n",
        "error: 'abc' is not a category id\n",          "error: usage: in MARKET CODE ID\n",
        "error: no instrument has the code NOPE\n",     "error: unknown market NOPE\n"};
    std::string input;
    for (const std::string& f : faults) input += f + "\nin SH 600000 10001\n";
    RunResult mixed = run({}, input);
    EXPECT_EQ(mixed.status, 1);
    std::string expected;
    for (const std::string& m : messages) expected += m;
    EXPECT_EQ(mixed.err, expected);
    ASSERT_EQ(mixed.lines().size(), faults.size()) << mixed.out;
    for (const std::string& line : mixed.lines()) EXPECT_EQ(cells(line).back(), "yes");

    // As arguments: the exit status of the one command.
    RunResult single = run({"in", "SH", "600000", "99999999"});
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "error: unknown category id 99999999\n");
    EXPECT_TRUE(single.lines().empty());

    // Start-up faults.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = m_temp.path() + "/missing.tsv";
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
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    RunResult settings = pqit::runProgram(pqit::exampleBinary(), {"--settings", missing, "list"}, "", m_temp.path());
    EXPECT_EQ(settings.status, 2);
    EXPECT_NE(settings.err.find("pqexample: cannot load the settings file " + missing), std::string::npos)
        << settings.err;
}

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

    pqit::writeFile(file, "ExchangeID\tCode\tInstrumentName\n");
    r = run({"--instruments", file, "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":1: unknown column 'Code'"), std::string::npos) << r.err;
}

TEST_F(ExampleHostTest, ServesAnyFolderLaidOutAsTheHosts) {
    // Another service folder: the shipped scripts and schema, its own data.
    const std::string root = m_temp.path() + "/other";
    for (const char* part : {"config/configForRiskControl.lua", "luaScripts/lib/pqdb.lua",
                             "luaScripts/risk/luaCategoryID.lua", "sql/schema.sql"})
        pqit::writeFile(root + "/" + part, pqit::readFile(m_strService + "/" + part));
    fs::create_directories(root + "/bin");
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
                                   {"--service", root, "--settings", root + "/db.conf", "--instruments",
                                    root + "/instruments.tsv", "--markets", root + "/markets.tsv"},
                                   "in SH 600001 20050\nin SH 600002 20050\nitems 20050\n", m_temp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summaryLines().at(0).rfind("# loaded 3 instruments on 2 markets", 0), 0u) << r.out;
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"SH\t600001\t测试一\t20050\t测试分类\tno",
                                                   "SH\t600002\t测试二\t20050\t测试分类\tyes", "SH\t沪市\t1",
                                                   "SZ\t深市\t1"}));
    EXPECT_TRUE(fs::exists(root + "/other.db"));
}

}  // namespace

namespace {

TEST(SampleUniverse, IsWhatItsGeneratorWritesAndCoversEveryMarket) {
    const std::string data = pqit::shippedServiceFolder() + "/data";
    pqit::RunResult generated = pqit::runProgram("/usr/bin/lua5.2", {"generate_instruments.lua"}, "", data);
    ASSERT_EQ(generated.status, 0) << generated.err;
    EXPECT_TRUE(generated.out == pqit::readFile(data + "/instruments.tsv"))
        << "instruments.tsv differs from the output of generate_instruments.lua";

    // Every market of the market file has instruments, and every instrument's
    // market is in the market file.
    std::set<std::string> listed, used;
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
