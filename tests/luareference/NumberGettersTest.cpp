// The numeric reference getters on the double cache, getIssueVolume without
// it, and the readers of number texts.
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tests/support/DecimalCommaLocale.h"
#include "Fixture.h"
#include "base/plugin/LuaCategory/NumberText.h"
#include "host/utils/Hash.h"

namespace pqtest {
namespace {

using pqservice::LuaCategory;
using pqservice::LuaCategoryTestAccess;

// One pointer type lets a single loop run the whole table. A getter with a further parameter, such
// as getVOL_AVG, does not fit it and is tested by name.
typedef bool (LuaCategory::*NumberGetter)(const std::string&, const std::string&, double&);

// `member` only labels a failure through SCOPED_TRACE, while `script` is the key into answers,
// calls and argsOf. The two can differ: getRemainYear asks getBondRemainYear.
struct GetterCase {
    NumberGetter getter;
    const char* member;
    const char* script;
};

// The number of rows is also the expected size of the double cache in the first test. A getter
// that stores nothing there, such as getIssueVolume, would break that count and stays out of the
// table.
const GetterCase kCachedGetters[] = {
    {&LuaCategory::getRemainYear, "getRemainYear", "getBondRemainYear"},
    {&LuaCategory::getModifiedduration, "getModifiedduration", "getBondModifiedduration"},
    {&LuaCategory::getPurchaseStartDate, "getPurchaseStartDate", "getPurchaseStartDate"},
    {&LuaCategory::getDuration, "getDuration", "getDuration"},
    {&LuaCategory::getBasisPointValue, "getBasisPointValue", "getBasisPointValue"},
    {&LuaCategory::getBondPeriod, "getBondPeriod", "getBondPeriod"},
    {&LuaCategory::getSecuPrice, "getSecuPrice", "getSecuPrice"},
    {&LuaCategory::getClearPrice, "getClearPrice", "getClearPrice"},
    {&LuaCategory::getDirtyPrice, "getDirtyPrice", "getDirtyPrice"},
    {&LuaCategory::getExercisePeriod, "getExercisePeriod", "getExercisePeriod"},
    {&LuaCategory::getFundShareScale, "getFundShareScale", "getFundShareScale"},
    {&LuaCategory::getFundCapitalScale, "getFundCapitalScale", "getFundCapitalScale"},
    {&LuaCategory::getIssueScale, "getIssueScale", "getIssueScale"},
    {&LuaCategory::getFullDebtNetValuation, "getFullDebtNetValuation", "getFullDebtNetValuation"},
    {&LuaCategory::getFullSecuNetValuation, "getFullSecuNetValuation", "getFullSecuNetValuation"},
    {&LuaCategory::getPreDebtNetValuation, "getPreDebtNetValuation", "getPreDebtNetValuation"},
    {&LuaCategory::getPreSecuNetValuation, "getPreSecuNetValuation", "getPreSecuNetValuation"},
    {&LuaCategory::getRecentDisclosureNetValue, "getRecentDisclosureNetValue", "getRecentDisclosureNetValue"},
    {&LuaCategory::getBondIssueBalance, "getBondIssueBalance", "getBondIssueBalance"},
    {&LuaCategory::getPreQuarterAsset, "getPreQuarterAsset", "getPreQuarterAsset"},
};

class NumberGettersTest : public ReferenceTest {
protected:
    // The base set-up comes first because initStubs runs the script through the service. initStubs
    // also clears the log and the call counters, so the exact counts below start from zero.
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs();
    }
};

// Each member asks its own script function once, with (market, code), and
// then answers from its own entry of the shared cache.
TEST_F(NumberGettersTest, EachMemberAsksItsScriptFunctionOnceAndKeepsItsOwnEntry) {
    int i = 0;
    // Each function gets its own text, '1.25' for the first row and '2.25' for the second, so a
    // getter that reads another one's entry shows a wrong value. The inner quotes matter: a bare
    // Lua number is not accepted as an answer. A quarter is exact in binary, so plain equality
    // holds.
    for (const GetterCase& c : kCachedGetters) answer(c.script, "'" + std::to_string(++i) + ".25'");
    i = 0;
    for (const GetterCase& c : kCachedGetters) {
        SCOPED_TRACE(c.member);
        ++i;
        double value = -1;
        EXPECT_TRUE((service().*c.getter)("SH", "019601", value));
        EXPECT_EQ(value, i + 0.25);
        EXPECT_EQ(argsOf(c.script), "string:SH,string:019601");
        // The script's answer changes between the two reads. The second read must still give i +
        // 0.25 with the counter at 1, which shows that it came from the cache.
        answer(c.script, "'77'");
        value = -1;
        EXPECT_TRUE((service().*c.getter)("SH", "019601", value));
        EXPECT_EQ(value, i + 0.25);
        EXPECT_EQ(calls(c.script), 1);
    }
    // The same market and code were used for each row, so one entry per row means that the cache
    // also tells the getters apart.
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), sizeof(kCachedGetters) / sizeof(kCachedGetters[0]));
    EXPECT_TRUE(messages().empty());

    // After the clear, the next read goes back to the script, sees the '77' left by the loop and
    // raises the counter from 1 to 2.
    service().clearDoubleCache();
    double value = -1;
    EXPECT_TRUE(service().getRemainYear("SH", "019601", value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(calls("getBondRemainYear"), 2);
}

struct TextCase {
    const char* text;
    bool found;
    double value;  // when found
};

// A text is read as atof reads it; a text that holds no number is no value
// (not 0): false, value untouched, nothing cached, asked again next time.
TEST_F(NumberGettersTest, ScriptTextsAreReadAsLeadingNumbersAndOnlyNumbersAreCached) {
    // The number ends where the text stops making sense as one: "  -3e2x" skips the blanks and
    // gives -300, and "1e" gives 1 because an exponent without digits is left out. "+-1" has two
    // signs and holds no number.
    const TextCase cases[] = {
        {"12.5", true, 12.5},    {"12.5abc", true, 12.5}, {"  -3e2x", true, -300}, {"+7", true, 7},
        {"0", true, 0},          {".5", true, 0.5},       {"0x10", true, 16},      {"1e", true, 1},
        {"null", false, 0},      {"", false, 0},          {"NULL", false, 0},      {" null", false, 0},
        {"null ", false, 0},     {"abc", false, 0},       {"-", false, 0},         {"+-1", false, 0},
    };
    int n = 0;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        // A new code for each case keeps an earlier cached number from answering for this one.
        const std::string code = "C" + std::to_string(++n);
        answer("getDuration", "'" + std::string(c.text) + "'");
        // No case has the value -7, so finding it afterwards shows that the getter left the output
        // alone.
        double value = -7;
        EXPECT_EQ(service().getDuration("SH", code, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : -7);
        value = -7;
        EXPECT_EQ(service().getDuration("SH", code, value), c.found);
        // Case n starts with the counter at 2n - 2. A number costs one call for the two reads, and
        // a text without a number costs two. For n = 3 the counter starts at 4 and ends at 5 or 6.
        EXPECT_EQ(calls("getDuration"), c.found ? 2 * n - 1 : 2 * n) << "a number is cached, no value is not";
        // Levels the counter at 2n whichever way the case went, so that the formula above holds
        // for the next one.
        runLua("calls.getDuration = " + std::to_string(2 * n));
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(NumberGettersTest, FailuresAreLoggedInTheCachedFamilyAndCacheNothing) {
    // Level 0 keeps Lua from putting a position before the message. In this family the text 'no
    // such bond' does not reach the log line at all; the line names the script function instead.
    answer("getBondRemainYear", "function() error('no such bond', 0) end");
    double value = -7;
    EXPECT_FALSE(service().getRemainYear("SH", "1", value));
    answer("getDuration", "12.5");  // a Lua number, not a text
    EXPECT_FALSE(service().getDuration("SH", "1", value));
    // Calling a nil global is a runtime error in Lua, so a missing function logs the same kind of
    // line as one that raises an error.
    runLua("getBondPeriod = nil");
    EXPECT_FALSE(service().getBondPeriod("SH", "1", value));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getRemainYear", "[lua] run lua error [getBondRemainYear] lua runtime error"),
                  line("getDuration", "[lua] run lua unknown error"),
                  line("getBondPeriod", "[lua] run lua error [getBondPeriod] lua runtime error"),
              }));
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);
    // Each line carries the member's own signature, and the stack is clean.
    EXPECT_NE(lines()[0].function.find("getRemainYear"), std::string::npos);
    // The service goes on using this state, so a value left behind by a failed call would stay on
    // its stack.
    EXPECT_EQ(lua_gettop(service().luaState()), 0);
}

TEST_F(NumberGettersTest, WithoutStateAHitStillAnswersAndEachMissIsLogged) {
    answer("getDuration", "'4.5'");
    double value = 0;
    // Fills the entry for code "1" while the state is still there; the hit below depends on it.
    ASSERT_TRUE(service().getDuration("SH", "1", value));
    // From here to the end of the test the service has no Lua state. The destructor gives the
    // state back before TearDown runs.
    NoLuaState none(service());
    value = 0;
    EXPECT_TRUE(service().getDuration("SH", "1", value));
    EXPECT_EQ(value, 4.5);
    value = -7;
    // Code "2" was never read, so both getters need the script and fail. Each logs under its own
    // name.
    EXPECT_FALSE(service().getDuration("SH", "2", value));
    EXPECT_FALSE(service().getBondPeriod("SH", "2", value));
    EXPECT_FALSE(service().getIssueVolume("SH", "1", value));  // silent
    EXPECT_EQ(value, -7);
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{line("getDuration", "[lua] run lua error, null state"),
                                        line("getBondPeriod", "[lua] run lua error, null state")}));
}

TEST_F(NumberGettersTest, IssueVolumeAsksEveryTimeAndLogsInTheGenericFamily) {
    answer("getIssueVolume", "'2800'");
    double value = 0;
    EXPECT_TRUE(service().getIssueVolume("SH", "019601", value));
    EXPECT_TRUE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(value, 2800);
    // Two reads with the same arguments make two calls, and the double cache stays empty.
    EXPECT_EQ(calls("getIssueVolume"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 0u);

    // Neither 'null' nor 'none' starts with a number. Both give false, leave the value alone and
    // write no line, so having no number is not treated as a failure.
    answer("getIssueVolume", "'null'");
    value = -7;
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    answer("getIssueVolume", "'none'");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(messages().empty());

    // Unlike the cached getters, this one puts the script's own message into the log line. Level 0
    // makes that message exactly "db down".
    answer("getIssueVolume", "function() error('db down', 0) end");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    // A table is not a text, so this takes the "unknown error" path and not the runtime error
    // path.
    answer("getIssueVolume", "{}");
    EXPECT_FALSE(service().getIssueVolume("SH", "019601", value));
    EXPECT_EQ(messagesAtLeast(utils::LOG_ERROR),
              (std::vector<std::string>{
                  line("getIssueVolume", "execute function run lua runtime error, run script error db down when luabind"),
                  line("getIssueVolume", "execute function run unknown error when luabind")}));
}

TEST_F(NumberGettersTest, EveryByteOfMarketAndCodeReachesTheScriptAndTheKey) {
    // The answer packs both lengths into one number: 3 bytes of market and 6 of code give 306.
    // Texts cut at the zero byte would give 104. tostring is needed because the answer must be a
    // text.
    answer("getDuration", "function(m, c) return tostring(#m * 100 + #c) end");
    const std::string market("S\0H", 3);
    // The explicit length keeps the bytes after the zero. The literal is split because "\01" would
    // be read as one octal escape.
    const std::string code("\xb9\xfa\xd5\xae\0" "1", 6);
    double value = 0;
    EXPECT_TRUE(service().getDuration(market, code, value));
    EXPECT_EQ(value, 306);
    // "S" is what the first market would be if it were cut at its zero byte. A key cut that way
    // would hit the first entry and return 306, not 106.
    EXPECT_TRUE(service().getDuration("S", code, value));
    EXPECT_EQ(value, 106);
    EXPECT_EQ(calls("getDuration"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::doubleCacheSize(service()), 2u);
}

struct StrictCase {
    const char* text;
    bool ok;
    double value;
};

TEST(NumberText, StrictReaderTakesOnlyAWholeNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    // The whole text must be the number, so a blank on either side, a lone exponent mark or a
    // hexadecimal prefix is refused. Range is treated unevenly: "1e999" throws, while "1e-999" is
    // taken as zero. Infinity is accepted when it is spelled out.
    const StrictCase cases[] = {
        {"101.25", true, 101.25}, {"-1.5e3", true, -1500}, {"+2", true, 2},  {"1.", true, 1},
        {".5", true, 0.5},        {"INF", true, inf},      {"-Infinity", true, -inf},
        {"101.25 ", false, 0},    {" 1", false, 0},        {"1e", false, 0}, {"1e+", false, 0},
        {"1-", false, 0},         {"+", false, 0},         {"", false, 0},   {"null", false, 0},
        {"0x10", false, 0},       {"1,5", false, 0},       {"1e999", false, 0},
        {"1e-999", true, 0},      {"-1e-400", true, -0.0}, {"4.9e-324", true, 4.9e-324},
        {"0.1000000000000000055511151231257827", true, 0.1},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        if (c.ok) {
            EXPECT_EQ(pqservice::luacategory::readStrictNumber(c.text), c.value);
        } else {
            EXPECT_THROW(pqservice::luacategory::readStrictNumber(c.text), boost::bad_lexical_cast);
        }
    }
    // NaN does not equal itself, so it cannot stand in the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(pqservice::luacategory::readStrictNumber("nAn")));
}

// The texts of the leading-number reader and what strtod gives for them in
// the "C" locale; "no" marks a text that holds no number.
struct LeadingCase {
    // A std::string and not a const char*, because some of the texts are built with hundreds of
    // digits.
    std::string text;
    bool found;
    double value;
};

std::vector<LeadingCase> leadingCases() {
    const double inf = std::numeric_limits<double>::infinity();
    // This is 1e400, beyond the largest double of about 1.8e308.
    const std::string big = "1" + std::string(400, '0');  // 401 digits
    // The negative exponent is not enough to bring this back into range: 400 nines with e-10 are
    // still about 1e390. A reader has to weigh digits and exponent together.
    const std::string nines = std::string(400, '9') + "e-10";
    return {
        {big, true, inf},
        {"-" + big, true, -inf},
        {nines, true, inf},
        {"0." + std::string(400, '0') + "1", true, 0.0},
        {"0x1e5p-99999", true, 0.0},   // 'e' is a hexadecimal digit here
        {"0x1e5p+99999", true, inf},
        {"-0x1p-1080", true, -0.0},
        {"0x1p-1074", true, 4.9406564584124654e-324},
        {"1e309", true, inf},
        {"1e-400", true, 0.0},
        {"2.2250738585072014e-308", true, 2.2250738585072014e-308},
        {"0x1.8p1", true, 3.0},
        {"0x", true, 0.0},
        {"12.5", true, 12.5},
        {"1,5", true, 1.0},            // the decimal point is '.' whatever the locale
        {" \t\n-3e2x", true, -300.0},
        {"0.1000000000000000055511151231257827", true, 0.1},
        {"Infinity", true, inf},
        {"abc", false, 0},
        {"", false, 0},
        {"null", false, 0},
        {"e5", false, 0},
    };
}

// Shared by the two tests below, so that the same table runs with and without the comma locale. It
// returns void because the ASSERT macros need that, and a failed ASSERT leaves this function but
// not the calling test.
void checkLeadingReader() {
    for (const LeadingCase& c : leadingCases()) {
        // Some texts are over 400 bytes long, so the trace shows the first 40 and the size.
        SCOPED_TRACE("text '" + c.text.substr(0, 40) + "' (" + std::to_string(c.text.size()) + " bytes)");
        double value = -7;
        ASSERT_EQ(pqservice::luacategory::readLeadingNumber(c.text, value), c.found);
        if (!c.found) {
            EXPECT_EQ(value, -7);
            continue;
        }
        EXPECT_EQ(value, c.value);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of an underflowed negative number
        // needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
    double nan = 0;
    ASSERT_TRUE(pqservice::luacategory::readLeadingNumber("nan(1)", nan));
    EXPECT_TRUE(std::isnan(nan));
    // A number too large for a double fails the strict reader, one too small
    // is zero in both.
    const std::string big = "1" + std::string(400, '0');
    // The leading reader gives infinity for this same text in the table above.
    EXPECT_THROW(pqservice::luacategory::readStrictNumber(big), boost::bad_lexical_cast);
    EXPECT_THROW(pqservice::luacategory::readStrictNumber("-" + big), boost::bad_lexical_cast);
    EXPECT_EQ(pqservice::luacategory::readStrictNumber("1.5e-400"), 0.0);
    EXPECT_EQ(pqservice::luacategory::readStrictNumber("12.5"), 12.5);
}

TEST(NumberText, LeadingReaderReadsAsStrtodInTheCLocale) { checkLeadingReader(); }

TEST(NumberText, LeadingReaderIgnoresAProcessLocaleWithADecimalComma) {
    DecimalCommaLocale locale;
    // Without an active comma locale the test would prove nothing, so it is skipped with the
    // reason.
    if (!locale.active()) GTEST_SKIP() << locale.why();
    double check = 0;
    // Checks that the C library really follows the comma. The table expects 1.0 for "1,5", so a
    // reader that relied on strtod in this locale would fail there.
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the process locale reads a decimal comma";
    checkLeadingReader();
    EXPECT_TRUE(pqservice::luacategory::readLeadingNumber("1.5", check));
    EXPECT_EQ(check, 1.5);
}

// Every getter that reads a leading number reads it the same way: an
// overflowing text is infinity and is cached.
TEST_F(NumberGettersTest, NumbersBeyondADoubleAreInfinityOrZeroAndCached) {
    const double inf = std::numeric_limits<double>::infinity();
    // 'big' yields -1 followed by 400 zeros, which overflows to minus infinity. Any other code
    // yields a hexadecimal text far too small for a double, which becomes zero.
    answer("getDuration", "function(m, c) return c == 'big' and ('-1' .. string.rep('0', 400)) or '0x1e5p-99999' end");
    double value = 1;
    EXPECT_TRUE(service().getDuration("SH", "big", value));
    EXPECT_EQ(value, -inf);
    EXPECT_TRUE(service().getDuration("SH", "small", value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(service().getDuration("SH", "big", value));
    EXPECT_EQ(value, -inf);
    // Three reads and two calls: the second read of 'big' came from the cache, so infinity is kept
    // like any other number.
    EXPECT_EQ(calls("getDuration"), 2);
    answer("getVOL_AVG", "'" + std::string(400, '9') + "e-10'");
    EXPECT_TRUE(service().getVOL_AVG("SH", "1", value, "5"));
    EXPECT_EQ(value, inf);
}

TEST(NumberText, NearZeroIsWithinOneHundredThousandth) {
    using pqservice::luacategory::nearlyEqual;
    EXPECT_TRUE(nearlyEqual(0.0, 0.0));
    // The bound itself still counts as equal, and twice the bound does not.
    EXPECT_TRUE(nearlyEqual(0.00001, 0.0));
    EXPECT_FALSE(nearlyEqual(0.00002, 0.0));
    EXPECT_FALSE(nearlyEqual(std::nan(""), 0.0));
}

}  // namespace
}  // namespace pqtest
