// The text-valued reference getters, the issue data with its name map, and
// the bond issuers by issuer id.
#include "Fixture.h"

namespace pqtest {
namespace {

using pqservice::LuaCategory;
using pqservice::LuaCategoryTestAccess;

// The member pointer lets one loop drive the five getters that take two strings and an out text;
// getManagerID needs a further argument and is tested by itself.
typedef bool (LuaCategory::*TextGetter)(const std::string&, const std::string&, std::string&);

struct PlainCase {
    TextGetter getter;
    const char* member;
    const char* script;
    bool debugLine;
};

// getPreFacilityRating and getExpireDate ask the same script function, so the loop over this table
// must not let recorded calls run on from one row to the next.
const PlainCase kPlainGetters[] = {
    {&LuaCategory::getCorporateRating, "getCorporateRating", "getCompanyCredit", true},
    {&LuaCategory::getFacilityRating, "getFacilityRating", "getBondCredit", true},
    {&LuaCategory::getPreCorporateRating, "getPreCorporateRating", "getPreCompanyCredit", false},
    {&LuaCategory::getPreFacilityRating, "getPreFacilityRating", "getPreBondCredit", false},
    {&LuaCategory::getExpireDate, "getExpireDate", "getPreBondCredit", false},
};

// GBK bytes of the two characters of "国债" and their UTF-8 form.
const std::string kGbk = "\xb9\xfa\xd5\xae";
const std::string kUtf8 = "\xe5\x9b\xbd\xe5\x80\xba";

class TextGettersTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
    }
};

TEST_F(TextGettersTest, PlainGettersAskEveryTimeAndHandBackTheScriptsBytes) {
    for (const PlainCase& c : kPlainGetters) {
        SCOPED_TRACE(c.member);
        // The body below makes five calls a row. Without this reset getExpireDate would inherit
        // the five of getPreFacilityRating, and the count would read 7 instead of 2.
        runLua("calls = {}");
        // The Lua escapes are the bytes E2 80, the start of a three-byte UTF-8 character that is
        // cut short, so only an answer passed on byte for byte matches.
        answer(c.script, "'AA+\\226\\128'");
        std::string out = "old";
        EXPECT_TRUE((service().*c.getter)("BANK", "240001", out));
        EXPECT_EQ(out, "AA+\xe2\x80");
        EXPECT_TRUE((service().*c.getter)("BANK", "240001", out));
        EXPECT_EQ(calls(c.script), 2);
        EXPECT_EQ(argsOf(c.script), "string:BANK,string:240001");
        // Both answers mean no value: the getter returns false and leaves the caller's text alone,
        // hence the reset of out before each call.
        for (const char* none : {"'null'", "''"}) {
            answer(c.script, none);
            out = "old";
            EXPECT_FALSE((service().*c.getter)("BANK", "240001", out));
            EXPECT_EQ(out, "old");
        }
        answer(c.script, "'NULL'");  // not the marker
        EXPECT_TRUE((service().*c.getter)("BANK", "240001", out));
        EXPECT_EQ(out, "NULL");
    }
    // Having no value is no error: even the "null" and empty answers log nothing at INFO or above.
    EXPECT_TRUE(messagesAtLeast(utils::LOG_INFO).empty());
}

// The two rating getters log every answer at DEBUG, "null" and "" included.
TEST_F(TextGettersTest, RatingGettersLogEveryAnswerAtDebug) {
    std::string out;
    answer("getCompanyCredit", "'null'");
    EXPECT_FALSE(service().getCorporateRating("SH", "1", out));
    answer("getBondCredit", "''");
    EXPECT_FALSE(service().getFacilityRating("SH", "1", out));
    answer("getBondCredit", "'AA'");
    EXPECT_TRUE(service().getFacilityRating("SH", "1", out));
    answer("getPreCompanyCredit", "'AA'");
    EXPECT_TRUE(service().getPreCorporateRating("SH", "1", out));
    EXPECT_EQ(messages(), (std::vector<std::string>{line("getCorporateRating", "[HVOR_2221] query rating: null"),
                                                    line("getFacilityRating", "[HVOR_2221] query rating: "),
                                                    line("getFacilityRating", "[HVOR_2221] query rating: AA")}));
    EXPECT_EQ(lines()[0].level, utils::LOG_DEBUG);
}

TEST_F(TextGettersTest, PlainGetterFailuresUseTheGenericFamily) {
    std::string out = "old";
    // Level 0 keeps Lua from putting a position in front of the message, so the logged text can be
    // compared exactly.
    answer("getCompanyCredit", "function() error('rating db down', 0) end");
    EXPECT_FALSE(service().getCorporateRating("SH", "1", out));
    // A number is not accepted as text, although Lua itself could turn it into a string; the call
    // ends in the "unknown error" line and out stays as it was.
    answer("getPreBondCredit", "42");
    EXPECT_FALSE(service().getExpireDate("SH", "1", out));
    runLua("getMangerId = nil");
    EXPECT_FALSE(service().getManagerID("SH", "1", out, 3056));
    EXPECT_EQ(out, "old");
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getCorporateRating", "execute function run lua runtime error, run script error rating db down when luabind"),
                  line("getExpireDate", "execute function run unknown error when luabind"),
                  line("getManagerID",
                       "execute function run lua runtime error, run script error attempt to call a nil value when luabind"),
              }));
    // From here to the end of the test the service has no Lua state. The log is cleared so that
    // the empty check covers only the next two calls, which fail silently.
    NoLuaState none(service());
    clearLog();
    EXPECT_FALSE(service().getCorporateRating("SH", "1", out));
    EXPECT_FALSE(service().getIssuerIdFromWind("SH", "1", out));
    EXPECT_TRUE(messages().empty());
}

TEST_F(TextGettersTest, ManagerIdPassesItsTypeAsAnInteger) {
    // The stub puts its third argument into the answer, so 3059 comes back as MGR3059, and the
    // recorded arguments show that it arrived as a number beside two strings.
    answer("getMangerId", "function(m, c, t) return 'MGR' .. t end");
    std::string out;
    EXPECT_TRUE(service().getManagerID("SH", "510028", out, 3059));
    EXPECT_EQ(out, "MGR3059");
    EXPECT_EQ(argsOf("getMangerId"), "string:SH,string:510028,number:3059");
}

TEST_F(TextGettersTest, IssuerIdFromWindIsConvertedToGbk) {
    // Eight bytes go in, six for the two characters and two for the digits; six come out, since
    // GBK needs four for the characters and leaves the digits as they are.
    answer("getIssueIdFromWind", "'" + kUtf8 + "01'");
    std::string out;
    EXPECT_TRUE(service().getIssuerIdFromWind("BANK", "240001", out));
    EXPECT_EQ(out, kGbk + "01");
    EXPECT_EQ(argsOf("getIssueIdFromWind"), "string:BANK,string:240001");
}

TEST_F(TextGettersTest, StartTradeDateIsCachedUntilTheStringCacheIsCleared) {
    answer("getStartTradeDate", "'" + kUtf8 + "'");
    std::string out;
    EXPECT_TRUE(service().getStartTradeDate("SH", "019601", out));
    EXPECT_EQ(out, kUtf8);  // unchanged bytes
    // The stub now gives another text, so getting the old bytes again proves that the answer came
    // from the cache and not from the script.
    answer("getStartTradeDate", "'20250101'");
    EXPECT_TRUE(service().getStartTradeDate("SH", "019601", out));
    EXPECT_EQ(out, kUtf8);
    EXPECT_EQ(calls("getStartTradeDate"), 1);
    service().clearStringCache();
    EXPECT_TRUE(service().getStartTradeDate("SH", "019601", out));
    EXPECT_EQ(out, "20250101");

    // A "null" is not remembered: both calls for code 2 reach the script. With the two script
    // calls for 019601, before and after the clearing, that makes the four counted below.
    answer("getStartTradeDate", "'null'");
    out = "old";
    EXPECT_FALSE(service().getStartTradeDate("SH", "2", out));
    EXPECT_FALSE(service().getStartTradeDate("SH", "2", out));
    EXPECT_EQ(out, "old");
    EXPECT_EQ(calls("getStartTradeDate"), 4);

    answer("getStartTradeDate", "function() error('x', 0) end");
    EXPECT_FALSE(service().getStartTradeDate("SH", "3", out));
    {
        // With no state, only what is cached can be answered: 019601 still succeeds, while 3,
        // whose error was not stored, needs the script and logs the null state.
        NoLuaState none(service());
        EXPECT_TRUE(service().getStartTradeDate("SH", "019601", out));
        EXPECT_FALSE(service().getStartTradeDate("SH", "3", out));
    }
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getStartTradeDate", "[lua] run lua error [getStartTradeDate] lua runtime error"),
                  line("getStartTradeDate", "[lua] run lua error, null state")}));
}

class IssueDataTest : public TextGettersTest {
protected:
    void SetUp() override {
        TextGettersTest::SetUp();
        answer("getIssueId", "function(m, c) return 'ISS' .. c end");
        answer("getIssueName", "function(m, c) return '" + kUtf8 + "' .. c end");
    }
};

TEST_F(IssueDataTest, FoundDataIsCachedConvertedAndNamedById) {
    std::string id, name;
    EXPECT_TRUE(service().getIssueData("SH", "019601", id, name));
    EXPECT_EQ(id, "ISS019601");
    EXPECT_EQ(name, kGbk + "019601");
    EXPECT_EQ(argsOf("getIssueId"), "string:SH,string:019601");
    EXPECT_TRUE(service().getIssueData("SH", "019601", id, name));
    EXPECT_EQ(calls("getIssueId"), 1);
    EXPECT_EQ(calls("getIssueName"), 1);

    // Clearing the string cache leaves the id-to-name map alone: the name is still found by its
    // id, while the next getIssueData has to ask the script again.
    service().clearStringCache();
    std::string named;
    EXPECT_TRUE(service().getIssueId2Name("ISS019601", named));
    EXPECT_EQ(named, kGbk + "019601");
    EXPECT_FALSE(service().getIssueId2Name("ISS000000", named));
    EXPECT_TRUE(service().getIssueData("SH", "019601", id, name));
    EXPECT_EQ(calls("getIssueId"), 2);
}

// Only the id in the cache: both are asked again and both entries written.
TEST_F(IssueDataTest, AnIdWithoutItsNameAsksBothAgain) {
    std::string id, name;
    ASSERT_TRUE(service().getIssueData("SH", "1", id, name));
    runLua("calls = {}");
    answer("getIssueName", "'null'");
    service().clearStringCache();
    // The id is answered but the name is "null", so the whole lookup fails and not even the id is
    // cached.
    EXPECT_FALSE(service().getIssueData("SH", "1", id, name));
    EXPECT_EQ(calls("getIssueId"), 1);
    EXPECT_EQ(calls("getIssueName"), 1) << "both are asked before either answer is looked at";
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 0u);
    std::string named;
    EXPECT_TRUE(service().getIssueId2Name("ISS1", named)) << "a name found earlier stays";
}

TEST_F(IssueDataTest, NoValueOrFailureStoresNothing) {
    // getIssueId goes on answering ISS1 in this test, so id staying "old" shows that neither
    // output is written unless both values are found.
    answer("getIssueName", "'null'");
    std::string id = "old", name = "old";
    EXPECT_FALSE(service().getIssueData("SH", "1", id, name));
    EXPECT_EQ(id, "old");
    std::string named;
    EXPECT_FALSE(service().getIssueId2Name("ISS1", named));
    answer("getIssueName", "function() error('names gone', 0) end");
    EXPECT_FALSE(service().getIssueData("SH", "1", id, name));
    answer("getIssueName", "true");
    EXPECT_FALSE(service().getIssueData("SH", "1", id, name));
    {
        // Unlike getStartTradeDate, this lookup logs no error without a state, which is why only
        // the raised error and the boolean answer appear in the list below.
        NoLuaState none(service());
        EXPECT_FALSE(service().getIssueData("SH", "1", id, name));
    }
    EXPECT_EQ(id, "old");
    EXPECT_EQ(name, "old");
    EXPECT_EQ(LuaCategoryTestAccess::stringCacheSize(service()), 0u);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("getIssueData", "[lua] run lua func [getIssueData] error, names gone"),
                                        line("getIssueData", "[lua] run lua func [getIssueData] unknown error")}));
}

TEST_F(TextGettersTest, BondIssuersAreHandedOutByIssuerIdInLoadOrder) {
    EXPECT_TRUE(service().getBondIssuerInfoById("IBI0001").empty());
    // The second record has no IssuerID. It keeps the IBI0001 of the one before it, so that id
    // gets two records and IBI0002 one.
    answer("queryBondIssuerInfos",
           R"('{"data":[{"IssuerID":"IBI0001","ReportDate":"20241231"},{"ReportDate":"20231231"},)"
           R"({"IssuerID":"IBI0002","ReportDate":"20241231"}]}')");
    service().initBondIssuerInfos();
    std::vector<pqservice::CBondIssuerInfoPtr> records = service().getBondIssuerInfoById("IBI0001");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->m_strReportDate, "20241231");
    EXPECT_EQ(records[1]->m_strReportDate, "20231231");
    EXPECT_EQ(records[1]->m_strIssuerId, "IBI0001") << "read over the record before it";
    EXPECT_EQ(service().getBondIssuerInfoById("IBI0002").size(), 1u);
    EXPECT_TRUE(service().getBondIssuerInfoById("IBI0003").empty());
}

}  // namespace
}  // namespace pqtest
