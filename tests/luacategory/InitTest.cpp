// Start-up of the script category service: the order of its steps, the bond
// issue list, the script file, and what a second init keeps.
#include <regex>

#include "Fixture.h"
#include "host/vkbase/TraderCenter.h"

namespace pqtest {
namespace {

using pqservice::LuaCategoryTestAccess;

const std::string kInit = "[pqservice::LuaCategory::init] ";
const std::string kThird = "[pqservice::LuaCategory::setThirdCategory] ";
const std::string kMissingFile =
    "[lua] init lua state fail, cannot open ../luaScripts/risk/luaCategoryID.lua: No such file or directory";

// The messages with the elapsed milliseconds replaced by N.
std::vector<std::string> timed(const std::vector<std::string>& messages) {
    std::vector<std::string> out;
    // The pattern is tied to the end of the message, so "success in 0.35 ms" becomes "success in N
    // ms" while messages without a time pass unchanged. The character class also takes exponent
    // forms such as 1.2e-05.
    for (const std::string& m : messages) out.push_back(std::regex_replace(m, std::regex(" in [0-9.e+-]+ ms$"), " in N ms"));
    return out;
}

pqservice::CBondIssueInfoPtr bondIssue(const std::string& market, const std::string& code, const std::string& issuer,
                                       const std::string& date, const std::string& name) {
    pqservice::CBondIssueInfoPtr r(new pqservice::CBondIssueInfo());
    r->m_strMarket = market;
    r->m_strCode = code;
    r->m_strIssuerId = issuer;
    // The amount is the same for each record and does not appear in the list the script is
    // expected to get.
    r->m_dIssueAmount = 12.5;
    r->m_strIssueDate = date;
    r->m_strIssuerName = name;
    return r;
}

void setBondIssues(const boost::unordered_map<std::string, pqservice::CBondIssueInfoPtr>& issues) {
    // init reads the issues from the data centre, so a test has to call this before it calls init.
    pqservice::TraderCenter::instance()->getDataCenter()->setBondIssues(issues);
}

class InitTest : public LuaCategoryTest {};

// With the write flag on, which is the default, the script file runs once before writeBondInfo and
// again before initLuaCategory, both times in one Lua state; that is why loads is 2 while each
// function is called once.
TEST_F(InitTest, WritesBondIssueListThenRunsScriptAgainAndInitialises) {
    boost::unordered_map<std::string, pqservice::CBondIssueInfoPtr> issues;
    // A quote is escaped; the issuer name is GBK and is sent in UTF-8.
    issues["SH|110001"] = bondIssue("SH", "110001", "ISS\"1", "20240102", "\xD6\xD0");
    // A null record must be passed over: the expected list holds the row of 110001 alone.
    issues["SH|110002"] = pqservice::CBondIssueInfoPtr();
    setBondIssues(issues);

    EXPECT_TRUE(service().getWriteBondIssue());
    initWith(categoryScript());

    EXPECT_EQ(globalNumber("loads"), 2);
    EXPECT_EQ(calls("writeBondInfo"), 1);
    // The GBK bytes D6 D0 arrive as the UTF-8 bytes E4 B8 AD, and the quote in the issuer id
    // arrives with a backslash before it.
    EXPECT_EQ(globalText("bondList"), std::string(R"([["SH", "110001", "ISS\"1", "20240102", ")") + "\xE4\xB8\xAD" + "\"]]");
    EXPECT_EQ(globalText("bondParam"), m_conf.toParam());
    EXPECT_EQ(calls("initLuaCategory"), 1);
    EXPECT_EQ(globalText("initParam"), m_conf.toParam());
    EXPECT_EQ(calls("queryThirdCategory"), 1);
    // The bounds of the third category range reach the script as texts, not as Lua numbers.
    EXPECT_EQ(globalText("thirdArgs"), "string:20001,string:40001");
    EXPECT_EQ(timed(messages()), (std::vector<std::string>{kInit + "[lua] write bond info success in N ms",
                                                           kInit + "[lua] init lua category success in N ms"}));
    for (const utils::CapturedLog& line : lines()) EXPECT_EQ(line.level, utils::LOG_INFO);
}

// Having no issues does not skip the call: the script still gets a list, the empty JSON array.
TEST_F(InitTest, EmptyBondIssueTableSendsEmptyList) {
    initWith(categoryScript());
    EXPECT_EQ(calls("writeBondInfo"), 1);
    EXPECT_EQ(globalText("bondList"), "[]");
}

TEST_F(InitTest, WithoutBondIssueWriteLoadsTheFileOnce) {
    // The flag is read during init, so it has to be set on the new service before initWith.
    service().setWriteBondIssue(false);
    EXPECT_FALSE(service().getWriteBondIssue());
    initWith(categoryScript());

    EXPECT_EQ(globalNumber("loads"), 1);
    EXPECT_EQ(calls("writeBondInfo"), 0);
    EXPECT_EQ(calls("initLuaCategory"), 1);
    EXPECT_EQ(calls("queryThirdCategory"), 1);
    EXPECT_EQ(timed(messages()), (std::vector<std::string>{kInit + "[lua] init lua category success in N ms"}));
}

// A file that can't be opened still leaves a usable Lua state behind. Neither writeBondInfo nor
// initLuaCategory is tried after a failed load, so there is no nil-call message for them, but
// queryThirdCategory is called regardless and fails because nothing defined it.
TEST_F(InitTest, MissingScriptFileIsLoggedPerLoadAndThirdCategoriesStillRun) {
    struct Case {
        bool write;
        std::vector<std::string> expected;
    };
    const std::string thirdError = kThird + "[lua] run lua func [queryThirdCategory] error, attempt to call a nil value";
    const Case cases[] = {
        {true, {kInit + kMissingFile, kInit + kMissingFile, thirdError}},
        {false, {kInit + kMissingFile, thirdError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // A new service for each case, since the Lua state and the write flag belong to the
        // instance and would carry over.
        utils::CSingletonT<pqservice::LuaCategory>::release();
        clearLog();
        service().setWriteBondIssue(c.write);
        service().init(m_conf);
        EXPECT_NE(service().luaState(), nullptr);
        EXPECT_EQ(messages(), c.expected);
        std::vector<utils::CapturedLog> all = lines();
        ASSERT_EQ(all.size(), c.expected.size());
        // Load failures are logged at info level; just the last line, the failed call of
        // queryThirdCategory, is an error.
        for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].level, utils::LOG_INFO);
        EXPECT_EQ(all.back().level, utils::LOG_ERROR);
    }
}

TEST_F(InitTest, FailingScriptCallsAreLoggedInsteadOfSuccess) {
    struct Case {
        const char* name;
        std::string extra;
        std::vector<std::string> expected;
    };
    // Each case breaks one of the two calls, and the other one must still log its success. The
    // replacement functions count themselves before they raise, so a failed call is still seen in
    // the counters.
    const Case cases[] = {
        {"initLuaCategory raises",
         "function initLuaCategory(p) count('initLuaCategory'); error('no database', 0) end",
         {kInit + "[lua] write bond info success in N ms",
          kInit + "[lua] run lua func [initLuaCategory] error, no database"}},
        {"writeBondInfo raises a table",
         "function writeBondInfo(l, p) count('writeBondInfo'); error({}) end",
         {kInit + "[lua] run lua func [writeBondInfo] error, (error object is not a string)",
          kInit + "[lua] init lua category success in N ms"}},
        {"writeBondInfo missing",
         "writeBondInfo = nil",
         {kInit + "[lua] run lua func [writeBondInfo] error, attempt to call a nil value",
          kInit + "[lua] init lua category success in N ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utils::CSingletonT<pqservice::LuaCategory>::release();
        clearLog();
        // The third category text is set after the case's own code, so its id 20005 can be looked
        // up only if init went on to read the third categories after the failure.
        initWith(categoryScript(c.extra + "\nthirdTexts = { '{\"Category\": {\"CategoryID\": 20005, \"Name\": \"x\"}}' }"));
        EXPECT_EQ(timed(messages()), c.expected);
        EXPECT_EQ(lines().back().level, c.expected.back().find("error") != std::string::npos ? utils::LOG_ERROR
                                                                                             : utils::LOG_INFO);
        // init goes on: the script ran and the third categories were read.
        EXPECT_EQ(calls("initLuaCategory"), 1);
        EXPECT_NE(service().getThirdCategory(20005), nullptr);
    }
}

// The chunk stops before it defines any function. As the write flag is off there is one load and
// so one load message, and initLuaCategory is left out without a message of its own.
TEST_F(InitTest, ScriptErrorAtLoadSkipsTheCallsThatFollowIt) {
    service().setWriteBondIssue(false);
    initWith("calls = {}\nerror('broken script', 0)\n");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              kInit + "[lua] init lua state fail, broken script",
                              kThird + "[lua] run lua func [queryThirdCategory] error, attempt to call a nil value"}));
}

TEST_F(InitTest, SecondInitKeepsTheStateAndIssueNamesAndEmptiesTheCaches) {
    initWith(categoryScript("members['SH|600000|10001'] = true"));
    lua_State* first = service().luaState();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(service().isStockInLuaCategory("SH", "600000", "n", 10001));
    double value = 0;
    // Both functions answer with text, so the number lookup has to accept "1.5" as a number. They
    // are defined after init, which is enough because the service looks them up in the live state.
    runLua("function getDuration(m, c) return '1.5' end function getStartTradeDate(m, c) return '20200101' end");
    EXPECT_TRUE(LuaCategoryTestAccess::cachedNumber(service(), "getDuration", "SH", "600000", value));
    std::string date;
    EXPECT_TRUE(LuaCategoryTestAccess::cachedText(service(), "getStartTradeDate", "SH", "600000", date));
    LuaCategoryTestAccess::putIssueName(service(), "I1", "issue one");
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 1u);
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 1u);
    // The counter table outlives the second init, so it is emptied here to make the last check
    // count just the calls made after it.
    resetCalls();

    service().init(m_conf);
    EXPECT_EQ(service().luaState(), first);
    // Each init runs the file twice with the write flag on, and the state is the same one, so 2 +
    // 2 gives 4.
    EXPECT_EQ(globalNumber("loads"), 4);
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 0u);
    EXPECT_EQ(LuaCategoryTestAccess::issueNameCount(service()), 1u);
    EXPECT_TRUE(service().isStockInLuaCategory("SH", "600000", "n", 10001));
    // The first answer was dropped with the memo, so the script had to be asked once more.
    EXPECT_EQ(calls("isStockInLuaCategory"), 1);
}

// The result of initSysType is whether the script call succeeded. The text argument keeps its
// value in both outcomes, and a success logs nothing.
TEST_F(InitTest, InitSysTypeEmptiesCachesAndReportsTheScriptStatus) {
    initWith(categoryScript("members['SH|600000|10001'] = true"));
    EXPECT_TRUE(service().isStockInLuaCategory("SH", "600000", "n", 10001));
    clearLog();

    std::string text = "kept";
    EXPECT_TRUE(service().initSysType(7, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(globalText("sysTypeArgs"), m_conf.toParam() + "|number|7");
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_TRUE(messages().empty());

    runLua("function initCategoryTable(p, t) error('unknown system type', 0) end");
    EXPECT_FALSE(service().initSysType(8, text));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[pqservice::LuaCategory::initSysType] [lua] run lua func "
                                                    "[initCategoryTable] error, unknown system type"}));
    EXPECT_EQ(lines().back().level, utils::LOG_ERROR);
    EXPECT_EQ(text, "kept");
}

// SetUp makes a new service but does not call init, so there is no Lua state. The operations then
// return false or an empty result without logging, and the false membership answer is not stored,
// so it can't hide a real answer later.
TEST_F(InitTest, WithoutStateEveryOperationGivesItsFailureValue) {
    std::string text;
    EXPECT_FALSE(service().initSysType(1, text));
    EXPECT_FALSE(service().isStockInLuaCategory("SH", "600000", "n", 10001));
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_FALSE(service().reloadCategory(1, 10001));
    EXPECT_FALSE(service().updateSingleCategoryStockGroup(1, 10001, {}));
    EXPECT_TRUE(service().getLuaCategoryIDs().empty());
    service().setThirdCategory(20001, 40001);
    EXPECT_TRUE(service().getThirdCategory().empty());
    service().initQuery();
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace pqtest
