// The futures product loaders: the id ranges they ask for, what they store,
// their failures, the categories made for products the script does not know,
// and the instrument hand-over after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FuturesAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::LocalAccess;
using pqtest::instrument;

// These prefixes end in a space because a test appends the message text directly to them and
// compares whole lines. The lines expected after kOpNew continue with "[cpp] ", those after the
// other two do not.
const char* const kOpOld = "[pqservice::CppCategory::initOldFutureCategorys] ";
const char* const kOpOption = "[pqservice::CppCategory::initOldFutureOptionCategorys] ";
const char* const kOpNew = "[pqservice::CppCategory::initNewFutureCategorys] ";

// Spacing is part of the comparison: blanks stand around the first two colons and none around the
// last. Nothing is escaped here, so a product with quotes or backslashes has to be passed in
// already escaped. An old id of "-1" is what a product without an old category carries.
std::string description(const std::string& oldId, const std::string& product) {
    return "{\"description\" : {\"oldID\" : \"" + oldId + "\",\"property\":\"" + product + "\"}}";
}

// Keeps the order of the lines, so comparing the result also checks the order in which records
// were read. A line shorter than the prefix simply does not match.
std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

class Futures : public pqtest::RecordingCatalogueTest {
protected:
    // Rebuilds the text that the script's record() leaves in calls(), with the Lua type before
    // each argument. query("q", 2100, 2149) ends in "number:2100,number:2149)", so an id passed as
    // a string would fail the comparison.
    std::string query(const char* name, int first, int last) {
        return std::string(name) + "(string:" + param() + ",number:" + std::to_string(first) +
               ",number:" + std::to_string(last) + ")";
    }
    void addInstruments(const std::vector<CInstrumentDetailPtr>& list) {
        for (const CInstrumentDetailPtr& inst : list) dataCenter()->addInstrument(inst);
    }
};

// The script records its arguments and supplies no records, which leaves the requested ranges as
// the thing under test. Both old loaders call the same script function and differ in the ranges
// they pass.
TEST_F(Futures, OldLoadersAskEveryExchangeForItsRangeInByteOrder) {
    loadScript("function queryFtCategories(param, first, last) record('q', param, first, last) return '' end\n");
    LocalAccess::initOldFutureCategorys(cat());
    // Abroad futures exchanges (the host's predicate) get 500 ids, the
    // domestic ones 50; LPPM, CBF, LBMA and NYB are abroad like the others.
    const std::vector<std::pair<int, int>> futures = {
        {104000, 104499}, {107500, 107999}, {2150, 2199},     {106500, 106999}, {106000, 106499},
        {2250, 2299},     {2200, 2249},     {105500, 105999}, {2029, 2078},     {107000, 107499},
        {2350, 2399},     {104500, 104999}, {108500, 108999}, {103500, 103999}, {105000, 105499},
        {109000, 109499}, {103000, 103499}, {108000, 108499}, {2100, 2149}};
    // Both ends of a range are inclusive: 50 ids from SHFE's base 2100 end at 2149, and 500 from
    // CME's base 106500 end at 106999. Comparing vectors fixes the order too, so CFFEX (2150) has
    // to come just before CME.
    std::vector<std::string> expected;
    for (const auto& range : futures) expected.push_back(query("q", range.first, range.second));
    EXPECT_EQ(calls(), expected);
    // Nothing read: every exchange's highest id is its base.
    EXPECT_EQ(Access::ftMax(cat()), Access::ftBase(cat()));

    // Without this the 19 futures calls would still stand in front of the six option calls.
    clearCalls();
    LocalAccess::initOldFutureOptionCategorys(cat());
    // Every option range holds 50 ids, and SHFE's, 4100 to 4149, is asked for last.
    expected = {query("q", 4200, 4249), query("q", 4400, 4449), query("q", 4300, 4349),
                query("q", 4600, 4649), query("q", 4500, 4549), query("q", 4100, 4149)};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(Access::ftOptionMax(cat()), Access::ftOptionBase(cat()));
}

// SHFE's array lists the larger id first, so taking the last id read as the highest would give
// 2105 instead of 2120. The bare 3 between the records is an element that is no object and has to
// be skipped without losing the record after it. The records also leave out fields such as SysType
// and Institution.
const char* const kOldScript = R"lua(
function queryFtCategories(param, first, last)
    if first == 2100 then
        return '{"content":[{"CategoryID":2120,"Name":"Copper","Description":"cu","SysType":1,"TradeType":1,' ..
               '"Institution":-1}, 3, {"CategoryID":2105,"Name":"Zinc","Description":"zn","TradeType":1}]}'
    elseif first == 106500 then
        return '{"content":[{"CategoryID":106501,"Name":"S&P 500","Description":"ES","TradeType":1}]}'
    elseif first == 2150 then
        return '{"content": 5}'
    elseif first == 4100 then
        return '{"content":[{"CategoryID":4101,"Name":"Copper option","Description":"cu_o","TradeType":13}]}'
    end
    return '{"other": []}'
end
)lua";

TEST_F(Futures, OldLoaderStoresTheRecordsAndTracksProductsAndHighestIds) {
    loadScript(kOldScript);
    utils::CLogCapture capture;
    LocalAccess::initOldFutureCategorys(cat());

    CCategoryInfoPtr cu = cat().getCategory(2120);
    ASSERT_TRUE(cu);
    EXPECT_EQ(cu->m_strName, "Copper");
    EXPECT_EQ(cu->m_strDescription, "cu");
    EXPECT_EQ(cu->m_eTradeType, ZV_CTT_FUTURE);
    ASSERT_TRUE(cat().getCategory(2105));
    ASSERT_TRUE(cat().getCategory(106501));
    // Two records from SHFE and one from CME; the number in SHFE's array adds nothing.
    EXPECT_EQ(cat().getCategories().size(), 3u);

    // With just the old loader run, both maps agree. They part once a product gets a new category:
    // productIds then moves on and oldIds keeps the old id.
    const std::map<std::string, int> products = {{"cu", 2120}, {"zn", 2105}, {"ES", 106501}};
    EXPECT_EQ(Access::oldIds(cat()), products);
    EXPECT_EQ(Access::productIds(cat()), products);
    EXPECT_EQ(Access::ftMax(cat()).at("SHFE"), 2120);  // the larger of the ids read
    EXPECT_EQ(Access::ftMax(cat()).at("CME"), 106501);
    EXPECT_EQ(Access::ftMax(cat()).at("CFFEX"), 2150);  // "content" not an array: nothing read
    EXPECT_EQ(Access::ftMax(cat()).at("DCE"), 2200);    // no "content"
    // CME is visited before SHFE, so ES comes first although its id is larger. Within an exchange
    // the lines follow the array, 2120 before 2105.
    EXPECT_EQ(withPrefix(pqtest::messagesAt(capture, utils::LOG_DEBUG), kOpOld),
              (std::vector<std::string>{std::string(kOpOld) + "read: id:106501, product:ES S&P 500",
                                        std::string(kOpOld) + "read: id:2120, product:cu Copper",
                                        std::string(kOpOld) + "read: id:2105, product:zn Zinc"}));
    // An answer whose "content" is missing or is not an array counts as having no records, not as
    // a failure, so it leaves no INFO line.
    EXPECT_TRUE(pqtest::messagesAt(capture, utils::LOG_INFO).empty());
    // (Names are ASCII here: the stand-in's log4cxx writes other bytes as '?'
    // in the "C" locale.)

    // The option loader: its own highest ids, and no old id for the product.
    capture.clear();
    // Runs on the catalogue the futures loader has already filled, so the checks below can show
    // that the option loader keeps its highest ids apart: SHFE has 4101 for options and still 2120
    // for futures.
    LocalAccess::initOldFutureOptionCategorys(cat());
    ASSERT_TRUE(cat().getCategory(4101));
    EXPECT_EQ(Access::productIds(cat()).at("cu_o"), 4101);
    EXPECT_EQ(Access::oldIds(cat()).count("cu_o"), 0u);
    EXPECT_EQ(Access::ftOptionMax(cat()).at("SHFE"), 4101);
    EXPECT_EQ(Access::ftMax(cat()).at("SHFE"), 2120);
    EXPECT_EQ(withPrefix(pqtest::messagesAt(capture, utils::LOG_DEBUG), kOpOption),
              (std::vector<std::string>{std::string(kOpOption) + "read: id:4101, product:cu_o Copper option"}));
}

// One row serves both old loaders. The body is pasted between "then" and "end" in the script, so
// it must be a complete Lua statement there.
struct OldFailureRow {
    const char* label;
    const char* failingBody;  // the script's answer for SHFE
    const char* message;      // the INFO line, after the operation name
};

// Three outcomes are told apart: an error with a string gives that string, an error with another
// value gives a fixed text, and a call that returns something unusable gives "unknown error". The
// number 42 belongs to the last kind although Lua would readily convert it to a string. Level 0 in
// error() keeps Lua from putting a script position in front of the message.
TEST_F(Futures, OldLoaderFailureOfOneExchangeIsLoggedAndTheOthersAreRead) {
    const std::vector<OldFailureRow> rows = {
        {"script error", "error('db down', 0)", "run lua func [queryFtCategories] error, db down"},
        {"error value not a string", "error({})",
         "run lua func [queryFtCategories] error, (error object is not a string)"},
        {"number result", "return 42", "run lua func [queryFtCategories] unknown error"},
        {"nil result", "return nil", "run lua func [queryFtCategories] unknown error"},
        {"text that does not parse", "return '{\"content\": [' ", "run lua func [queryFtCategories] unknown error"},
    };
    for (const OldFailureRow& row : rows) {
        for (bool option : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (option ? " (options)" : ""));
            // gtest calls SetUp and TearDown once per test, so each round closes the previous
            // fixture and opens a new one; gtest's own TearDown then closes the last. Without
            // this, categories from earlier rounds would break the count of one below.
            TearDown();
            SetUp();
            // Both numbers are the first ids of ranges, which is how the script recognises an
            // exchange. The other exchange answers with one record whose id is one higher, such as
            // 106501 or 4201.
            const int failing = option ? 4100 : 2100;
            const int other = option ? 4200 : 106500;
            loadScript("function queryFtCategories(param, first, last)\n"
                       "  if first == " + std::to_string(failing) + " then " + row.failingBody + " end\n"
                       "  if first == " + std::to_string(other) + " then return '{\"content\":[{\"CategoryID\":" +
                       std::to_string(other + 1) + ",\"Description\":\"x\"}]}' end\n"
                       "  return ''\nend\n");
            // The stack height is taken before the loader runs. Each path, including the one that
            // leaves an error object, has to pop what it pushed, or the stack would grow with
            // every failing exchange.
            lua_State* L = cat().luaState();
            const int top = lua_gettop(L);
            utils::CLogCapture capture;
            if (option)
                LocalAccess::initOldFutureOptionCategorys(cat());
            else
                LocalAccess::initOldFutureCategorys(cat());

            // Comparing with a one-element vector also proves that the exchanges without records
            // log nothing at this level.
            EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_INFO),
                      std::vector<std::string>{std::string(option ? kOpOption : kOpOld) + row.message});
            // The old loaders report a failed call at INFO, while the new loader reports the same
            // kind of failure at ERROR.
            EXPECT_TRUE(pqtest::messagesAt(capture, utils::LOG_ERROR).empty());
            EXPECT_EQ(lua_gettop(L), top);
            // The failing exchange holds nothing; the next ones were read.
            EXPECT_EQ(cat().getCategories().size(), 1u);
            EXPECT_TRUE(cat().getCategory(other + 1));
            EXPECT_EQ((option ? Access::ftOptionMax(cat()) : Access::ftMax(cat())).at("SHFE"), failing);
        }
    }
}

// The script itself loads, so a Lua state exists, but the global function is nil and each call
// fails separately. The loaders do not stop at the first failure.
TEST_F(Futures, MissingScriptFunctionFailsEveryExchangeAndStoresNothing) {
    loadScript("x = 1\n");
    utils::CLogCapture capture;
    LocalAccess::initOldFutureCategorys(cat());
    LocalAccess::initOldFutureOptionCategorys(cat());
    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    const std::string old = std::string(kOpOld) + "run lua func [queryFtCategories] error, attempt to call a nil value";
    const std::string option =
        std::string(kOpOption) + "run lua func [queryFtCategories] error, attempt to call a nil value";
    EXPECT_EQ(std::count(info.begin(), info.end(), old), 19);
    EXPECT_EQ(std::count(info.begin(), info.end(), option), 6);
    // 19 futures and 6 option failures make 25, so no other INFO line was written.
    EXPECT_EQ(info.size(), 25u);
    EXPECT_TRUE(cat().getCategories().empty());
}

TEST_F(Futures, WithoutALuaStateTheLoadersDoNothingAndLogNothing) {
    // This instrument makes the test sensitive: if the new loader took "no call made" for "no
    // categories stored", it would make a category for cu.
    addInstruments({instrument("SHFE", "cu2409", "cu")});
    utils::CLogCapture capture;
    LocalAccess::initOldFutureCategorys(cat());
    LocalAccess::initNewEnum(cat());
    LocalAccess::initNewFutureCategorys(cat());
    LocalAccess::initOldFutureOptionCategorys(cat());
    EXPECT_TRUE(capture.lines().empty());
    // No call was made, so no exchange is known to lack new categories.
    EXPECT_TRUE(cat().getCategories().empty());
}

// Only the table of bases and the table of highest ids are checked; no script is needed for this
// step.
TEST_F(Futures, NewEnumMovesOnlyTheDomesticExchanges) {
    LocalAccess::initNewEnum(cat());
    const std::map<std::string, int> domestic = {{"SHFE", 60000}, {"CFFEX", 61000}, {"DCE", 62000},
                                                 {"CZCE", 63000}, {"INE", 64000},   {"GFEX", 65000}};
    for (const auto& entry : domestic) {
        EXPECT_EQ(Access::ftBase(cat()).at(entry.first), entry.second) << entry.first;
        EXPECT_EQ(Access::ftMax(cat()).at(entry.first), entry.second) << entry.first;
    }
    // All 19 exchanges keep a base, but only the six domestic ones have a highest id afterwards.
    // Code that numbers a product must therefore cope with a missing highest id by starting from
    // the base.
    EXPECT_EQ(Access::ftBase(cat()).size(), 19u);
    EXPECT_EQ(Access::ftBase(cat()).at("CME"), 106500);
    EXPECT_EQ(Access::ftMax(cat()).size(), 6u);
}

// Gives each domestic exchange one of the outcomes to tell apart: SHFE has records, CFFEX raises,
// CZCE returns a number, DCE returns an empty array, and INE and GFEX reach the last return. The
// gap between 60001 and 60007 shows that the highest id is taken from the records, not from their
// count.
const char* const kNewScript = R"lua(
function queryFtNewCategories(param, first, last)
    record('q', param, first, last)
    if first == 60001 then
        return '{"content":[{"CategoryID":60001,"Name":"铜","OldID":"2101","Property":"cu","SysType":16,' ..
               '"TradeType":-33,"Institution":-1,"Extra":"SHFE"},' ..
               '{"CategoryID":60007,"Name":"铝","OldID":"2102","Property":"al","SysType":6,' ..
               '"TradeType":3,"Institution":17,"Extra":"listed 1992"}]}'
    elseif first == 61001 then
        error('cffex down', 0)
    elseif first == 63001 then
        return 5
    elseif first == 62001 then
        return '{"content":[]}'
    end
    return ''
end
)lua";

TEST_F(Futures, NewLoaderStoresTheCategoriesAndCompletesExchangesWithoutAny) {
    // All six domestic exchanges have a product here that the script does not list, so completing
    // the wrong exchange would show up as an extra category. GFEX has two contracts of si, which
    // must share one category, and INE has an option, which must get none.
    addInstruments({instrument("CFFEX", "IF2409", "IF"), instrument("CZCE", "SR409", "SR"),
                    instrument("DCE", "m2409", "m"), instrument("INE", "sc2409", "sc", "原油"),
                    instrument("INE", "sc2409C1000", "sc_o", "原油期权"), instrument("GFEX", "si2409", "si", "工业硅"),
                    instrument("GFEX", "si2410", "si", "工业硅"), instrument("SHFE", "zn2409", "zn")});
    loadScript(kNewScript);
    // Has to run before the loader, which derives its ranges from the bases set here: base 60000
    // gives 60001 to 61000.
    LocalAccess::initNewEnum(cat());
    utils::CLogCapture capture;
    LocalAccess::initNewFutureCategorys(cat());

    EXPECT_EQ(calls(), (std::vector<std::string>{query("q", 60001, 61000), query("q", 61001, 62000),
                                                 query("q", 63001, 64000), query("q", 62001, 63000),
                                                 query("q", 64001, 65000), query("q", 65001, 66000)}));
    // One line for CFFEX, which raised, and one for CZCE, which returned a number, in the order
    // they were asked.
    EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
              (std::vector<std::string>{std::string(kOpNew) + "[cpp] run lua func [queryFtNewCategories] error, cffex down",
                                        std::string(kOpNew) + "[cpp] run lua func [queryFtNewCategories] unknown error"}));

    CCategoryInfoPtr cu = cat().getCategory(60001);
    ASSERT_TRUE(cu);
    EXPECT_EQ(cu->m_strName, "铜");
    EXPECT_EQ(cu->m_strDescription, "cu");
    // Numbers the enums cannot hold (16, -33) give the futures defaults.
    EXPECT_EQ(cu->m_eSysType, ZV_CST_SYSTEM);
    EXPECT_EQ(cu->m_eTradeType, ZV_CTT_FUTURE);
    EXPECT_EQ(cu->m_nInstitution, -1);
    EXPECT_EQ(cu->m_strExtra, "SHFE");
    CCategoryInfoPtr al = cat().getCategory(60007);
    ASSERT_TRUE(al);
    EXPECT_EQ(al->m_strExtra, "listed 1992");
    // Types and institution come from the listed record.
    EXPECT_EQ(al->m_eSysType, ZV_CST_CONDITIONAL);
    EXPECT_EQ(al->m_eTradeType, ZV_CTT_STOCK_OPTION);
    EXPECT_EQ(al->m_nInstitution, 17);
    // The text is built from the record's OldID and Property, whereas the category's own
    // description is the plain product code.
    EXPECT_EQ(Access::descriptions(cat()).at(60001), description("2101", "cu"));
    EXPECT_EQ(Access::descriptions(cat()).at(60007), description("2102", "al"));
    EXPECT_EQ(Access::ftMax(cat()).at("SHFE"), 60007);

    // INE and GFEX had none: their products got new categories; the failed
    // exchanges (CFFEX, CZCE), SHFE and DCE (which answered) were not completed.
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{65001, 64001}));
    // GFEX's id precedes INE's in the list above although INE was asked first: the exchanges to
    // complete are passed on as a std::set, which is walked in ascending order. The first id given
    // is the base plus one, 64000 + 1.
    ASSERT_TRUE(cat().getCategory(64001));
    EXPECT_EQ(cat().getCategory(64001)->m_strName, "原油");
    EXPECT_EQ(Access::descriptions(cat()).at(64001), description("-1", "sc"));
    ASSERT_TRUE(cat().getCategory(65001));
    EXPECT_EQ(cat().getCategory(65001)->m_strName, "工业硅");
    // Missing here are IF and SR, whose exchanges failed, m and zn, whose exchanges answered, and
    // the option sc_o.
    const std::map<std::string, int> products = {{"cu", 60001}, {"al", 60007}, {"sc", 64001}, {"si", 65001}};
    EXPECT_EQ(Access::productIds(cat()), products);
    EXPECT_EQ(cat().getCategories().size(), 4u);
}

// An answer that cannot be read is a failure, not "no categories": the
// exchange's products get no new categories from the instrument list.
TEST_F(Futures, NewLoaderAnswerThatDoesNotParseCompletesNothing) {
    // SHFE and INE both have a product without a category, so the test can show that the
    // unreadable answer stops completion for SHFE alone.
    addInstruments({instrument("SHFE", "cu2409", "cu", "铜"), instrument("INE", "sc2409", "sc", "原油")});
    loadScript(R"lua(
function queryFtNewCategories(param, first, last)
    if first == 60001 then return '{"content": [' end
    return ''
end
)lua");
    LocalAccess::initNewEnum(cat());
    utils::CLogCapture capture;
    LocalAccess::initNewFutureCategorys(cat());
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{64001}));
    EXPECT_EQ(Access::productIds(cat()), (std::map<std::string, int>{{"sc", 64001}}));
    EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
              (std::vector<std::string>{std::string(kOpNew) + "[cpp] run lua func [queryFtNewCategories] unknown error"}));
}

TEST_F(Futures, ProductWithAnOldCategoryGetsANewOneCarryingItsOldId) {
    addInstruments({instrument("SHFE", "cu2409", "cu", "铜"), instrument("SHFE", "cu2410", "cu", "铜")});
    loadScript(R"lua(
function queryFtCategories(param, first, last)
    if first == 2100 then return '{"content":[{"CategoryID":2120,"Name":"铜","Description":"cu","TradeType":1}]}' end
    return ''
end
function queryFtNewCategories(param, first, last) return '' end
)lua");
    // The order matters. Run after initNewEnum, this loader would start from SHFE's new base
    // 60000, the script would not see 2100, and there would be no old id 2120 for the new category
    // to carry.
    LocalAccess::initOldFutureCategorys(cat());
    LocalAccess::initNewEnum(cat());
    LocalAccess::initNewFutureCategorys(cat());

    ASSERT_TRUE(cat().getCategory(60001));
    EXPECT_EQ(cat().getCategory(60001)->m_strDescription, "cu");
    EXPECT_EQ(cat().getCategory(60001)->m_eTradeType, ZV_CTT_FUTURE);
    EXPECT_EQ(Access::descriptions(cat()).at(60001), description("2120", "cu"));
    // The product now points to the new category, since its earlier id 2120 lies below 60001,
    // while the old id map is left as it was.
    EXPECT_EQ(Access::productIds(cat()).at("cu"), 60001);
    EXPECT_EQ(Access::oldIds(cat()).at("cu"), 2120);
    EXPECT_EQ(cat().getNewFtCategoryIds(), std::vector<int>{60001});
    EXPECT_TRUE(cat().getCategory(2120));  // the old category stays
}

// setup may be null, and is then skipped. newIds must not be empty, because the test takes its
// first element as the id to examine.
struct NewProductRow {
    const char* label;
    std::function<void(CppCategory&)> setup;
    std::vector<CInstrumentDetailPtr> instruments;
    std::string exchange;
    std::vector<int> newIds;  // getNewFtCategoryIds afterwards
    std::string name;         // of the first new category
    std::string text;         // its description text
};
// The category made is that of the last instrument of a row.

TEST_F(Futures, NewCategoryProductsFollowTheProductRules) {
    // initNewEnum is not run here, so SHFE still counts from 2100 and its first new product gets
    // 2101. In the first row the highest id is set to 60005: al with 2102 is remade as 60006, and
    // zn with 60005 stays. In the row with 2101 already registered, numbering moves on to 2102.
    const std::vector<NewProductRow> rows = {
        {"a product below 60001 is remade, one from 60001 up is not",
         [](CppCategory& c) {
             Access::productIds(c) = {{"al", 2102}, {"zn", 60005}};
             Access::ftMax(c)["SHFE"] = 60005;
         },
         {instrument("SHFE", "zn2409", "zn", "锌"), instrument("SHFE", "al2409", "al", "铝")}, "SHFE", {60006}, "铝",
         description("-1", "al")},
        {"an empty product name names the category by its product code", nullptr,
         {instrument("SHFE", "sp2409", "sp")}, "SHFE", {2101}, "sp", description("-1", "sp")},
        {"options are left out", nullptr,
         {instrument("SHFE", "cu2409C1000", "cu_o", "铜期权"), instrument("SHFE", "cu2409", "cu", "铜")}, "SHFE",
         {2101}, "铜", description("-1", "cu")},
        {"an exchange in neither id map starts at 100001", nullptr, {instrument("XYZ", "ab2409", "ab", "AB")}, "XYZ",
         {100001}, "AB", description("-1", "ab")},
        {"the base is used when there is no highest id", [](CppCategory& c) { Access::ftMax(c).clear(); },
         {instrument("DCE", "m2409", "m", "豆粕")}, "DCE", {2201}, "豆粕", description("-1", "m")},
        {"a registered id is never replaced", [](CppCategory& c) { Access::addCategory(c, 2101, "taken"); },
         {instrument("SHFE", "ss2409", "ss", "不锈钢")}, "SHFE", {2102}, "不锈钢", description("-1", "ss")},
        {"texts are escaped in the description", nullptr, {instrument("SHFE", "q2409", "q\"\\", "")}, "SHFE",
         {2101}, "q\"\\", description("-1", "q\\\"\\\\")},
    };
    for (const NewProductRow& row : rows) {
        SCOPED_TRACE(row.label);
        // Several rows expect id 2101, so a catalogue kept from an earlier row would shift the
        // numbers.
        TearDown();
        SetUp();
        for (const CInstrumentDetailPtr& inst : row.instruments) dataCenter()->addInstrument(inst);
        if (row.setup) row.setup(cat());
        LocalAccess::addNewCategoryProducts(cat(), {row.exchange});
        ASSERT_EQ(cat().getNewFtCategoryIds(), row.newIds);
        // Safe to take because the ASSERT above has stopped the test unless the list equals the
        // row's, which holds one id.
        const int id = row.newIds.front();
        CCategoryInfoPtr c = cat().getCategory(id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->m_strName, row.name);
        EXPECT_EQ(c->m_strDescription, row.instruments.back()->ProductCode);
        EXPECT_EQ(c->m_eSysType, ZV_CST_SYSTEM);
        EXPECT_EQ(c->m_eTradeType, ZV_CTT_FUTURE);
        EXPECT_EQ(c->m_nInstitution, -1);
        // Escaping applies to this text alone: for the last row, the category's description and
        // the key in productIds keep the raw quote and backslash.
        EXPECT_EQ(Access::descriptions(cat()).at(id), row.text);
        // The highest id is written back even for an exchange that had no entry, as with XYZ, so
        // the next product would get the id after it.
        EXPECT_EQ(Access::ftMax(cat()).at(row.exchange), id);
        EXPECT_EQ(Access::productIds(cat()).at(c->m_strDescription), id);
    }
}

TEST_F(Futures, AdjustHandsOverTheExchangesFromCffexToWp) {
    // The instruments are added in a different order from the one in which exchanges are visited,
    // with WP first, so the ids below cannot come out right by insertion order.
    addInstruments({instrument("WP", "w1", "wp1"), instrument("SHFE", "cu2409", "cu"), instrument("INE", "sc2409", "sc"),
                    instrument("GFEX", "si2409", "si"), instrument("DCE", "m2409", "m"), instrument("CZCE", "SR409", "SR"),
                    instrument("CFFEX", "IF2409", "IF"), instrument("SF", "cu2409", "cuSF"),
                    instrument("SHFE", "cu2409C1000", "cu_o")});
    // Gives the domestic exchanges their bases from 60000 up. WP has no base, so its product gets
    // 100001.
    LocalAccess::initNewEnum(cat());
    LocalAccess::adjustFtProductCategorys(cat());
    // New futures ids are appended in the order the exchanges were visited.
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{61001, 63001, 62001, 65001, 64001, 60001, 100001}));
    EXPECT_EQ(Access::productIds(cat()).count("cuSF"), 0u);  // SF is not handed over
    // The option gets the option base 4100 plus one and does not appear among the new futures ids.
    ASSERT_TRUE(cat().getCategory(4101));                     // the option product, through updateInstrumentList
    EXPECT_EQ(cat().getCategory(4101)->m_eTradeType, ZV_CTT_FUTURE_OPTION);
}

}  // namespace
