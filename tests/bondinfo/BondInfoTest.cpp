// The bond information queries: the memo of getBondInfo and what it keeps,
// the hand-over of queryBondInfo, the valuation rule of
// queryBondValuationDatas, their failures, and the shipped script on the
// sample database.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>
#include <thread>

#include "tests/support/CatalogueAccess.h"

namespace pqservice {
// Runs the bond queries of the one CppCategory against small Lua scripts and compares what comes
// back, what the script saw and what was logged. A test loads its script first, then opens a
// CLogCapture, so that the lines of loading stay out of the comparison. The scripts note their
// arguments with record(), and calls() gives these notes back as text in call order. The number of
// memoised bonds is not visible from outside, so it is read here under the shared lock of the
// memo. The last test uses a copy of the shipped catalogue instead of a script of its own.
struct CppCategoryTestAccess::Local {
    static std::size_t bondInfoCount(CppCategory& c) {
        pqservice::SharedLock lock(c.m_bondInfoMutex);
        return c.m_mapBondInfos.size();
    }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
using pqtest::Access;
typedef pqservice::CppCategoryTestAccess::Local LocalAccess;

// A vector, so that comparing two lists also checks the order of the pairs and any repeated or
// empty pair.
typedef std::vector<std::pair<std::string, std::string>> Pairs;

// The expected log texts are compared whole, so the space after the bracket belongs to the prefix.
const char* const kOpGet = "[pqservice::CppCategory::getBondInfo] ";
const char* const kOpQuery = "[pqservice::CppCategory::queryBondInfo] ";
const char* const kOpValuations = "[pqservice::CppCategory::queryBondValuationDatas] ";

class BondInfo : public pqtest::RecordingCatalogueTest {
protected:
    // Counts entries equal to the whole text. A call that passed one argument more would be noted
    // as a different text and not be counted.
    int callsOf(const std::string& call) {
        std::vector<std::string> all = calls();
        return static_cast<int>(std::count(all.begin(), all.end(), call));
    }
};

// The answer is chosen by market and code together, so one code can differ between markets. The
// words raise and number are no answers but select a Lua error and a result that is not text.
// Level 0 in error() keeps Lua from putting a source position before the message, and the trailing
// dots let record() show any argument beyond the two expected.
const char* const kGetScript = R"lua(
ANSWERS = {
    SH_019547 = '{"content": [["issuer", "X"], ["rating", "AAA"]]}',
    SZ_019547 = '{"content": [["issuer", "Y"]]}',
    SZ_empty = '',
    SZ_nocontent = '{"other": 1}',
    SZ_notarray = '{"content": "x"}',
    SZ_mixed = '{"content": [["a", "b"], ["c"], ["d", 5], "x"]}',
    SH_raise = 'raise',
    SH_number = 'number',
    SH_bad = '{"content": [',
}
function getBondInfo(market, code, ...)
    record('g', market, code, ...)
    local answer = ANSWERS[market .. "_" .. code]
    if answer == 'raise' then error('no bond', 0) end
    if answer == 'number' then return 5 end
    return answer
end
)lua";

// Asks for each bond twice and counts the script calls: an answer that was kept costs one call, a
// failed one costs two. An empty result counts as an answer and is kept; a Lua error, a result
// that is not text and broken JSON are not kept.
TEST_F(BondInfo, GetBondInfoKeepsWhatTheScriptAnsweredAndNoFailure) {
    struct Row {
        const char* market;
        const char* code;
        Pairs pairs;
        int level;            // of the one log line of the first call (0: none)
        std::string message;  // after the operation name
        bool memoised;
    };
    // The mixed row shows that odd elements hold their place. An element that is not a two-item
    // array becomes a pair of empty texts, and a second item that is not text becomes empty, so
    // four elements give four pairs.
    const std::vector<Row> rows = {
        {"SH", "019547", {{"issuer", "X"}, {"rating", "AAA"}}, 0, "", true},
        {"SZ", "019547", {{"issuer", "Y"}}, 0, "", true},  // the same code on another market
        {"SZ", "empty", {}, utils::LOG_INFO, "market = SZ, code = empty, result is empty", true},
        {"SZ", "nocontent", {}, 0, "", true},
        {"SZ", "notarray", {}, 0, "", true},
        {"SZ", "mixed", {{"a", "b"}, {"", ""}, {"d", ""}, {"", ""}}, 0, "", true},
        {"SH", "raise", {}, utils::LOG_ERROR,
         "execute function run lua runtime error, run script error no bond when luabind", false},
        {"SH", "number", {}, utils::LOG_ERROR, "execute function run unknown error when luabind", false},
        {"SH", "bad", {}, utils::LOG_ERROR, "execute function run unknown error when luabind", false},
    };
    loadScript(kGetScript);
    lua_State* L = cat().luaState();
    // Each call must leave the Lua stack at this height, on the failing paths too; otherwise the
    // stack would grow with every query.
    const int top = lua_gettop(L);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.market) + "_" + row.code);
        utils::CLogCapture capture;
        EXPECT_EQ(cat().getBondInfo(row.market, row.code), row.pairs);
        std::vector<utils::CapturedLog> lines = capture.lines();
        std::vector<std::string> messages = capture.messages();
        if (row.level == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            // An assertion that ends the test, because the next lines index the first element.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, row.level);
            EXPECT_EQ(messages[0], kOpGet + row.message);
        }
        // The log lines were copied out before this second call, so a failure logged again here
        // does not disturb the count of one.
        EXPECT_EQ(cat().getBondInfo(row.market, row.code), row.pairs);
        // Only market and code reach the script.
        const std::string call = std::string("g(string:") + row.market + ",string:" + row.code + ")";
        EXPECT_EQ(callsOf(call), row.memoised ? 1 : 2);
        EXPECT_EQ(lua_gettop(L), top);
    }
    // Nine rows less the three failures.
    EXPECT_EQ(LocalAccess::bondInfoCount(cat()), 6u);
}

// Without a state both calls must return quietly. The count of zero matters: had the empty result
// been kept, the query after loading the script would still find no pairs.
TEST_F(BondInfo, WithoutALuaStateNothingIsAskedNorKept) {
    utils::CLogCapture capture;
    EXPECT_EQ(cat().getBondInfo("SH", "019547"), Pairs());
    cat().queryBondInfo("[]");
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(LocalAccess::bondInfoCount(cat()), 0u);
    // Once the state is there, the bond is asked for.
    loadScript(kGetScript);
    EXPECT_EQ(cat().getBondInfo("SH", "019547"), (Pairs{{"issuer", "X"}, {"rating", "AAA"}}));
}

// Many readers fill and read the memo at once. The answer is built from the arguments, so a reader
// given another bond's pairs would notice.
TEST_F(BondInfo, ConcurrentReadersAllGetTheBondsPairs) {
    loadScript(R"lua(
function getBondInfo(market, code)
    return '{"content": [["market", "' .. market .. '"], ["code", "' .. code .. '"]]}'
end
)lua");
    std::vector<std::thread> threads;
    // One counter for each thread, so no two threads write the same element; the totals are
    // compared only after all have joined.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                // Since 7 and 40 share no factor, every 40 rounds visit all 40 codes, five times
                // over in 200 rounds. Thread 0 starts with 0, 7, 14 and thread 1 with 1, 8, 15, so
                // the threads meet on the same codes in a different order.
                const std::string code = std::to_string((i * 7 + t) % 40);
                if (cat().getBondInfo("SH", code) != Pairs{{"market", "SH"}, {"code", code}}) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_EQ(LocalAccess::bondInfoCount(cat()), 40u);
}

// The script notes the flag as it finds it and then clears it, so a second true can only come from
// its being set again. Its three return values are of no use to the caller and must not stay on
// the stack.
TEST_F(BondInfo, QueryBondInfoSetsTheAutoUpdateFlagAndHandsTheTextOver) {
    loadScript(R"lua(
g_bAutoUpdateBond = false
function queryBondInfo(param, json, ...)
    record('q', param, json, g_bAutoUpdateBond, ...)
    g_bAutoUpdateBond = false
    return 1, 2, 3
end
function getBondInfo(market, code)
    record('g', market, code)
    return '{"content": [["issuer", "X"]]}'
end
)lua");
    lua_State* L = cat().luaState();
    const int top = lua_gettop(L);
    EXPECT_EQ(cat().getBondInfo("SH", "019547"), (Pairs{{"issuer", "X"}}));
    utils::CLogCapture capture;
    // The flag is set again before every call (the script clears it), and
    // the memo of getBondInfo stays as it was.
    cat().queryBondInfo("[[\"SH\",\"019547\"]]");
    cat().queryBondInfo("[]");
    EXPECT_EQ(cat().getBondInfo("SH", "019547"), (Pairs{{"issuer", "X"}}));
    // Only one g entry for two getBondInfo calls: the second was answered from the memo although
    // two queryBondInfo calls lay between.
    EXPECT_EQ(calls(), (std::vector<std::string>{"g(string:SH,string:019547)",
                                                 "q(string:" + param() + ",string:[[\"SH\",\"019547\"]],boolean:true)",
                                                 "q(string:" + param() + ",string:[],boolean:true)"}));
    EXPECT_EQ(LocalAccess::bondInfoCount(cat()), 1u);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(BondInfo, QueryBondInfoFailureIsLogged) {
    struct Row {
        const char* label;
        const char* script;
        const char* message;
    };
    const Row rows[] = {
        {"raising", "function queryBondInfo(param, json) error('bond store full', 0) end",
         "execute function run lua runtime error, run script error bond store full when luabind"},
        {"missing", "x = 1",
         "execute function run lua runtime error, run script error attempt to call a nil value when luabind"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Google Test sets the fixture up once for a test body, so each row makes a fresh one by
        // hand. The closing SetUp is matched by the TearDown that the framework runs after the
        // body.
        TearDown();
        SetUp();
        loadScript(row.script);
        lua_State* L = cat().luaState();
        const int top = lua_gettop(L);
        utils::CLogCapture capture;
        cat().queryBondInfo("[]");
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR), std::vector<std::string>{kOpQuery + std::string(row.message)});
        EXPECT_EQ(lua_gettop(L), top);
    }
}

// ---- valuations ----

// A script whose "queryBondValuationDatasBson" returns the objects of the
// JSON texts of VALUATIONS.
const char* const kValuationScript = R"lua(
function queryBondValuationDatasBson(param)
    record('v', param)
    local out = BsonVector()
    for i = 1, #VALUATIONS do out:push_back(bsonFromJson(VALUATIONS[i])) end
    return out
end
)lua";

// Long brackets of level two let the JSON keep its quotes and backslashes unescaped, and a "]]"
// inside does not end the text; only "]==]" would. Lua accepts the comma after the last element.
std::string luaList(const std::vector<std::string>& texts) {
    std::string out = "VALUATIONS = {";
    for (const std::string& text : texts) out += "[==[" + text + "]==],";
    return out + "}\n";
}

// The first of ValuationFirst and ValuationSecond that is a number above 0.00001 and not the
// largest double is taken, otherwise the fallback unchecked. So 0.00001 itself is passed over for
// 7, while 0.0000101 is taken.
TEST_F(BondInfo, ValuationIsTheFirstUsableValueElseTheFallback) {
    struct Row {
        const char* values;  // the candidate fields of the object
        double expected;
    };
    const Row rows[] = {
        {"\"ValuationFirst\": 0, \"ValuationSecond\": 101.5, \"ValuationFallback\": 100.2", 101.5},
        {"\"ValuationFirst\": 1.7976931348623157e308, \"ValuationSecond\": 1.7976931348623157e308, "
         "\"ValuationFallback\": 100.2",
         100.2},
        {"\"ValuationFirst\": 99.8, \"ValuationSecond\": 101.5, \"ValuationFallback\": 100.2", 99.8},
        {"\"ValuationFirst\": 0.000005, \"ValuationSecond\": 0, \"ValuationFallback\": 3", 3},
        {"\"ValuationFirst\": 0.00001, \"ValuationSecond\": 7, \"ValuationFallback\": 3", 7},
        {"\"ValuationFirst\": 0.0000101, \"ValuationSecond\": 7, \"ValuationFallback\": 3", 0.0000101},
        {"\"ValuationFirst\": -5, \"ValuationSecond\": 8, \"ValuationFallback\": 3", 8},
        {"\"ValuationFirst\": NaN, \"ValuationSecond\": 5, \"ValuationFallback\": 3", 5},
        {"\"ValuationFirst\": \"99\", \"ValuationSecond\": 0", 0},  // a text is no value; no fallback
        {"\"ValuationFirst\": 100, \"ValuationFallback\": 1.7976931348623157e308", 100},
        {"\"ValuationSecond\": 0, \"ValuationFallback\": 1.7976931348623157e308",
         std::numeric_limits<double>::max()},  // the fallback whatever it holds
    };
    std::vector<std::string> texts;
    // The row number serves as the bond code, which ties each result to its row and shows that the
    // order is kept.
    for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        texts.push_back("{\"Market\": \"SH\", \"Code\": \"" + std::to_string(i) + "\", \"Date\": \"20240913\", " +
                        "\"Duration\": 2.5, " + rows[i].values + "}");
    loadScript(luaList(texts) + kValuationScript);

    std::vector<boost::shared_ptr<IData>> out(3);  // the call appends
    utils::CLogCapture capture;
    cat().queryBondValuationDatas(out);
    const std::size_t n = sizeof(rows) / sizeof(rows[0]);
    ASSERT_EQ(out.size(), 3 + n);
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].values);
        // The list holds base pointers; a record of another type gives null here and ends the test
        // before it is read.
        auto* v = dynamic_cast<CBondValuationInfoDetail*>(out[3 + i].get());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_dValuation, rows[i].expected);
        EXPECT_EQ(v->m_strCode, std::to_string(i));
        EXPECT_EQ(v->m_strMarket, "SH");
        EXPECT_EQ(v->m_dDuration, 2.5);
    }
    EXPECT_EQ(calls(), std::vector<std::string>{"v(string:" + param() + ")"});
    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    ASSERT_EQ(info.size(), 1u);
    // The elapsed time varies, so it is matched as digits only. The size is that of the whole
    // vector, the three earlier elements included: 3 + 11 rows = 14.
    EXPECT_TRUE(std::regex_match(info[0], std::regex("\\[pqservice::CppCategory::queryBondValuationDatas\\] End data "
                                                     "size : " + std::to_string(3 + n) + ", time : [0-9]+")))
        << info[0];
    EXPECT_TRUE(pqtest::messagesAt(capture, utils::LOG_ERROR).empty());
}

// The three elements already there must survive each failure, and the closing INFO line is due
// even when no script could be called.
TEST_F(BondInfo, FailedValuationReadAppendsNothingAndStillReportsTheSize) {
    struct Row {
        const char* label;
        const char* script;  // null: no Lua state
        const char* error;   // null: no ERROR line
    };
    // The empty table comes from a call that succeeds but is not the expected list type, so it is
    // reported without a script error. Without a Lua state there is no ERROR line at all.
    const Row rows[] = {
        {"raising", "function queryBondValuationDatasBson(param) error('valuations down', 0) end",
         "error = lua runtime error, script error = valuations down"},
        {"missing", "x = 1", "error = lua runtime error, script error = attempt to call a nil value"},
        {"a Lua table in place of the list", "function queryBondValuationDatasBson(param) return {} end",
         "unknown error"},
        {"no Lua state", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TearDown();
        SetUp();
        if (row.script) loadScript(row.script);
        std::vector<boost::shared_ptr<IData>> out(3);
        utils::CLogCapture capture;
        cat().queryBondValuationDatas(out);
        EXPECT_EQ(out.size(), 3u);
        std::vector<std::string> errors;
        // Left empty for the row without a state, so the one comparison covers both no error and
        // exactly one.
        if (row.error) errors.push_back(kOpValuations + std::string(row.error));
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR), errors);
        std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
        ASSERT_EQ(info.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test that leaves out the time.
        EXPECT_EQ(info[0].rfind(std::string(kOpValuations) + "End data size : 3, time : ", 0), 0u) << info[0];
    }
}

// ---- the shipped script ----

TEST_F(BondInfo, ShippedScriptServesTheSampleBonds) {
    // The copy must be in place before init, which is given the settings that come with it.
    utils::CMySQLConf conf = pqtest::copyShippedCatalogue(folder);
    cat().init(conf, 1, 1);

    // Only the bond asked for is loaded; with the flag set, another is read
    // from the database when it is first asked for.
    cat().queryBondInfo("[[\"SH\",\"019601\"]]");
    EXPECT_EQ(cat().getBondInfo("SH", "019601"),
              (Pairs{{"债券简称", "22国债01"}, {"发行人", "中华人民共和国财政部"}, {"债券类型", "记账式国债"},
                     {"票面利率", "2.48"}, {"到期日", "20320415"}}));
    EXPECT_EQ(cat().getBondInfo("BANK", "240007"),
              (Pairs{{"债券简称", "24湘江MTN7"}, {"发行人", "湘江远电子集团有限公司"}, {"债券类型", "中期票据"},
                     {"主体评级", "AA"}}));
    utils::CLogCapture capture;
    EXPECT_EQ(cat().getBondInfo("SH", "999999"), Pairs());
    // Checked before the next query, because exactly one INFO line is expected and another bond
    // without a result would add its own.
    EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_INFO),
              std::vector<std::string>{std::string(kOpGet) + "market = SH, code = 999999, result is empty"});
    // A quote in a code reaches SQL as a bound value.
    EXPECT_EQ(cat().getBondInfo("SH", "0' OR '1'='1"), Pairs());

    std::vector<boost::shared_ptr<IData>> out;
    cat().queryBondValuationDatas(out);
    struct Expected {
        const char* market;
        const char* code;
        const char* date;
        double valuation;
    };
    // Compared by position, so the order by market, code and date is part of the check. Bond
    // 240007 stands twice, once for each date.
    const Expected expected[] = {{"BANK", "240007", "20240912", 100.48},
                                 {"BANK", "240007", "20240913", 100.5},
                                 {"SH", "019601", "20240913", 101.2345},
                                 {"SH", "122000", "20240913", 99.85},
                                 {"SZ", "148003", "20240913", 100.02}};
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto* v = dynamic_cast<CBondValuationInfoDetail*>(out[i].get());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_strMarket, expected[i].market);
        EXPECT_EQ(v->m_strCode, expected[i].code);
        EXPECT_EQ(v->m_strDate, expected[i].date);
        // Allows a difference of a few units in the last place, unlike the exact comparison used
        // with the scripted values.
        EXPECT_DOUBLE_EQ(v->m_dValuation, expected[i].valuation) << v->m_strCode;
    }
    EXPECT_TRUE(pqtest::messagesAt(capture, utils::LOG_ERROR).empty());
}

}  // namespace
