// The Wind industry loader and the bond rating loader: trade types, the
// rating kinds by name, new rating categories, the maps handed to the data
// centre, failures, and rating membership through the whole road.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "tests/support/CatalogueAccess.h"

namespace pqservice {
// The wrappers let a test run one loader by itself on a catalogue whose script it has just loaded,
// without going through init(). Being nested in CppCategoryTestAccess, the struct shares that
// class's access to CppCategory.
struct CppCategoryTestAccess::Local {
    static void initWindCategories(CppCategory& c) { c.initWindCategories(); }
    static void initBondLevelCategories(CppCategory& c) { c.initBondLevelCategories(); }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
using pqtest::Access;
typedef pqservice::CppCategoryTestAccess::Local LocalAccess;
using pqtest::instrument;

// Log lines are compared as whole strings, so the prefix must match the loader's exactly,
// including the space before "[cpp]".
const char* const kOpWind = "[pqservice::CppCategory::initWindCategories] ";
const char* const kOpBond = "[pqservice::CppCategory::initBondLevelCategories] ";

typedef std::map<int, std::string> RatingMap;
// The values index the range arrays in heldMap and the maps of a RatingRow, so the order facility,
// issuer, guarantor must stay the same in all three places.
enum Kind { kFacility, kIssuer, kGuarantor };

// What the data centre holds for one kind, read over the kind's id range.
RatingMap heldMap(const CDataCenter& dc, Kind kind) {
    // The three ranges touch but do not overlap. An entry outside its kind's range does not show
    // up in the result, so a test that needs one has to ask the data centre for that id directly.
    const int first[] = {160001, 163001, 166001};
    const int last[] = {163000, 166000, 170000};
    RatingMap held;
    for (int id = first[kind]; id <= last[kind]; ++id) {
        std::string text = kind == kFacility ? dc.getFacilityRatingOfCategory(id)
                           : kind == kIssuer ? dc.getIssuerRatingOfCategory(id)
                                             : dc.getGuarantorRatingOfCategory(id);
        // An empty answer is read as "no entry", so an id held with an empty text looks the same
        // here as an id that is not held.
        if (!text.empty()) held[id] = text;
    }
    return held;
}

// A bond instrument with its ratings in the data centre.
void bond(const std::string& market, const std::string& code, const std::string& facility, const std::string& issuer,
          const std::string& guarantor) {
    boost::shared_ptr<CDataCenter> dc = TraderCenter::instance()->getDataCenter();
    dc->addInstrument(instrument(market, code));
    // Ratings are stored under the code without the market, so test bonds need different codes to
    // have different ratings. An empty text means the bond has no rating of that kind, and the
    // loader makes no category for it.
    dc->setBondRating(code, facility, issuer, guarantor);
}

// The base class supplies the catalogue, its script loading and the call log: what a script passes
// to record() comes back from calls() as text such as "w(string:...)", in call order.
class WindRating : public pqtest::RecordingCatalogueTest {};

// ---- Wind industry categories ----

const char* const kWindScript = R"lua(
TYPES = { ["100001"] = "7", ["100002"] = "", ["100003"] = " 12x", ["100004"] = "-1", ["100005"] = "abc",
          ["100006"] = "99", ["100007"] = "raise", ["100008"] = "number" }
function queryWindCategories(param)
    record('w', param)
    local parts = {}
    for i = 1, 8 do
        parts[i] = '{"CategoryID":' .. (100000 + i) .. ',"Name":"industry ' .. i ..
                   '","Description":"listed","SysType":3,"TradeType":5,"Institution":9}'
    end
    return '{"content":[' .. table.concat(parts, ",") .. ',5]}'
end
function queryCategoryType(idText, param)
    record('t', idText, param)
    local t = TYPES[idText]
    if t == "raise" then error("no type", 0) end
    if t == "number" then return 7 end
    return t
end
)lua";

// The script lists eight categories, and its type function answers from TYPES by id, so each row
// below follows one answer from the Lua text to the registered trade type.
TEST_F(WindRating, WindCategoriesTakeTheTradeTypeTheScriptGives) {
    loadScript(kWindScript);
    utils::CLogCapture capture;
    LocalAccess::initWindCategories(cat());

    struct Row {
        // When registered is false there is no category to look at, and the row's tradeType is
        // just a filler that is never compared.
        int id;
        bool registered;
        EZvCategoryTradeType tradeType;
    };
    const Row rows[] = {
        {100001, true, ZV_CTT_HGT},        // "7"
        {100002, true, ZV_CTT_STOCK},      // "": no digits
        {100003, true, ZV_CTT_FOREIGN_IB}, // " 12x": the leading number
        {100004, true, ZV_CTT_ALL},        // "-1"
        {100005, true, ZV_CTT_STOCK},      // "abc"
        {100006, true, ZV_CTT_STOCK},      // "99": beyond the trade types
        {100007, false, ZV_CTT_STOCK},     // the type call raised
        {100008, false, ZV_CTT_STOCK},     // the type call returned a number
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CCategoryInfoPtr c = cat().getCategory(row.id);
        // The cast is needed because the pointer converts to bool only explicitly. The assertion
        // stops the test on a mismatch, so the checks below run only for a category that should
        // exist and does.
        ASSERT_EQ(static_cast<bool>(c), row.registered);
        if (!c) continue;
        // Every listed entry says TradeType 5, yet the rows expect different types, so the value
        // comes from queryCategoryType and not from the list. The listed description and
        // institution 9 are ignored in the same way.
        EXPECT_EQ(c->m_eTradeType, row.tradeType);
        EXPECT_EQ(c->m_strName, "industry " + std::to_string(row.id - 100000));
        EXPECT_EQ(c->m_strDescription, "");
        EXPECT_EQ(c->m_eSysType, ZV_CST_INDUSTRY);
        EXPECT_EQ(c->m_nInstitution, -1);
    }
    // Eight entries less the two whose type call failed. The bare 5 that ends the content array is
    // not an object: it adds no category, no type call and no error line.
    EXPECT_EQ(cat().getCategories().size(), 6u);

    // One list call, then one type call per entry in list order, with the id passed as text. The
    // call for 100008 is still expected after 100007 raised, so a failed type skips its own entry
    // and the loop goes on.
    std::vector<std::string> expectedCalls = {"w(string:" + param() + ")"};
    for (int i = 1; i <= 8; ++i)
        expectedCalls.push_back("t(string:" + std::to_string(100000 + i) + ",string:" + param() + ")");
    EXPECT_EQ(calls(), expectedCalls);

    // The success line is logged although two entries were dropped. The elapsed time differs
    // between runs, so it is matched by a pattern that also accepts exponent notation such as
    // 1.2e-05.
    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(std::regex_match(info[0], std::regex("\\[pqservice::CppCategory::initWindCategories\\] \\[cpp\\] "
                                                     "init wind category success in \\[[0-9.e+-]+\\] msec")))
        << info[0];
    // The errors come in list order, 100007 before 100008. The script raises with level 0, which
    // keeps Lua from putting a source position before "no type". A number is refused as a return
    // value even though Lua could turn it into text.
    EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
              (std::vector<std::string>{std::string(kOpWind) + "[cpp] run lua func [queryCategoryType] error, no type",
                                        std::string(kOpWind) + "[cpp] run lua func [queryCategoryType] unknown error"}));
}

TEST_F(WindRating, FailedWindReadRegistersNothing) {
    struct Row {
        const char* label;
        const char* body;
        const char* error;
        bool successLogged;
    };
    // The last row differs from the others: the call does return a text, so the read counts as
    // done and the success line is logged, while parsing that text still logs an error.
    const Row rows[] = {
        {"missing", nullptr, "[cpp] run lua func [queryWindCategories] error, attempt to call a nil value", false},
        {"raising", "error('wind down', 0)", "[cpp] run lua func [queryWindCategories] error, wind down", false},
        {"number", "return 3", "[cpp] run lua func [queryWindCategories] unknown error", false},
        {"text that does not parse", "return '{\"content\":'", "[cpp] run lua func [queryWindCategories] unknown error",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The framework sets the fixture up once per TEST, so each row renews it by hand. The
        // order leaves the last row's fixture standing for the framework's own TearDown.
        TearDown();
        SetUp();
        std::string script = "function queryCategoryType(idText, param) return '0' end\n";
        // A null body leaves the function undefined, so the loader calls a nil global and gets
        // Lua's own message for that.
        if (row.body) script += std::string("function queryWindCategories(param) ") + row.body + " end\n";
        loadScript(script);
        utils::CLogCapture capture;
        LocalAccess::initWindCategories(cat());
        EXPECT_TRUE(cat().getCategories().empty());
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
                  std::vector<std::string>{std::string(kOpWind) + row.error});
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_INFO).size(), row.successLogged ? 1u : 0u);
    }
}

// ---- bond rating categories ----

struct RatingRow {
    const char* label;
    std::string content;  // the "content" array of queryBondLevelCategories
    // Runs after the script is loaded and before the loader, so it can add bonds, register
    // categories or change Lua globals. It may be null.
    std::function<void(CppCategory&)> setup;
    // This is the complete expected set, since the test also compares its size with the
    // catalogue's. A trade type of ZV_CTT_STOCK_OPTION marks a category read through the script,
    // ZV_CTT_STOCK one made from a bond's rating.
    std::map<int, std::pair<std::string, EZvCategoryTradeType>> categories;  // expected, by id
    std::vector<int> absent;                                                  // ids not registered
    // Indexed by Kind. A kind that was handed over must have lost its "PRESET" entry, because the
    // new map replaces the old one whole; a kind with nothing to hand over must still have it.
    RatingMap maps[3];  // expected data centre maps ("PRESET" entries: what it held before)
    const char* error = nullptr;  // the one ERROR line expected, after the operation name (null: none)
};

// The script: the categories of a row; "queryCategoryType" raises for the
// ids in NO_TYPE and otherwise answers "3" (ZV_CTT_STOCK_OPTION).
const char* const kRatingScript = R"lua(
function queryBondLevelCategories(param) record('b', param) return '{"content":' .. CONTENT .. '}' end
function queryCategoryType(idText, param)
    if NO_TYPE[idText] then error("no type", 0) end
    return "3"
end
)lua";

// The preset ids lie inside the ranges heldMap reads, so they show up if they survive. They do not
// affect numbering: with 162999 held here, the first new facility category still gets 160001,
// because ids are counted from the registered categories.
const RatingMap kPresetFacility = {{162999, "PRESET"}};
const RatingMap kPresetIssuer = {{165999, "PRESET"}};
const RatingMap kPresetGuarantor = {{169999, "PRESET"}};

TEST_F(WindRating, RatingCategoriesFollowTheRatingsOfTheBonds) {
    // The rating is what remains after the first 12 bytes of the name, the length of the four
    // three-byte characters 债项评级, wherever that text stands in the name. Here the name has 1 + 12
    // + 1 = 14 bytes, so two remain: the last byte of 级 and the A.
    const std::string facilityAfterX = std::string("X债项评级A").substr(12);
    const std::vector<RatingRow> rows = {
        {"an issuer category of the database and two issuer ratings",
         "[{\"CategoryID\":163001,\"Name\":\"主体评级AA\"}]",
         [](CppCategory&) {
             // AA already has the listed category 163001, so this bond creates nothing. AAA has
             // none and gets the next id, 163002.
             bond("SH", "122000", "", "AA", "");
             bond("SZ", "148003", "", "AAA", "");
         },
         {{163001, {"主体评级AA", ZV_CTT_STOCK_OPTION}}, {163002, {"主体评级AAA", ZV_CTT_STOCK}}},
         {},
         {kPresetFacility, {{163001, "AA"}, {163002, "AAA"}}, kPresetGuarantor}},
        {"no database category and facility ratings A and B", "[]",
         [](CppCategory&) {
             // B is added first and its market sorts first, yet A receives 160001: new ids follow
             // the order of the rating texts, not that of the bonds.
             bond("BANK", "240007", "B", "", "");
             bond("SH", "122000", "A", "", "");
         },
         {{160001, {"债项评级A", ZV_CTT_STOCK}}, {160002, {"债项评级B", ZV_CTT_STOCK}}},
         {},
         {{{160001, "A"}, {160002, "B"}}, kPresetIssuer, kPresetGuarantor}},
        {"the facility prefix after other text", "[{\"CategoryID\":160005,\"Name\":\"X债项评级A\"}]", nullptr,
         {{160005, {"X债项评级A", ZV_CTT_STOCK_OPTION}}},
         {},
         {{{160005, facilityAfterX}}, kPresetIssuer, kPresetGuarantor}},
        {"facility is tried before issuer", "[{\"CategoryID\":160001,\"Name\":\"主体评级债项评级A\"}]", nullptr,
         {{160001, {"主体评级债项评级A", ZV_CTT_STOCK_OPTION}}},
         {},
         {{{160001, "债项评级A"}}, kPresetIssuer, kPresetGuarantor}},
        {"a name of no kind is registered only", "[{\"CategoryID\":160009,\"Name\":\"其他评级\"}]", nullptr,
         {{160009, {"其他评级", ZV_CTT_STOCK_OPTION}}},
         {},
         {kPresetFacility, kPresetIssuer, kPresetGuarantor}},
        {"markets other than exactly SH, SZ and BANK are not examined", "[]",
         [](CppCategory&) {
             // "SHF" would pass a test for the prefix SH, and "sh" one that ignores case. No
             // category results from either, so the market must match in full.
             bond("SHF", "122000", "AA", "AA", "AA");
             bond("sh", "148003", "A", "A", "A");
         },
         {},
         {160001, 163001, 166001},
         {kPresetFacility, kPresetIssuer, kPresetGuarantor}},
        {"guarantor ratings", "[{\"CategoryID\":166001,\"Name\":\"担保人评级AAA\"}]",
         [](CppCategory&) { bond("SZ", "148003", "", "", "AA"); },
         {{166001, {"担保人评级AAA", ZV_CTT_STOCK_OPTION}}, {166002, {"担保人评级AA", ZV_CTT_STOCK}}},
         {},
         {kPresetFacility, kPresetIssuer, {{166001, "AAA"}, {166002, "AA"}}}},
        {"a category whose type cannot be read is neither registered nor classified",
         "[{\"CategoryID\":163005,\"Name\":\"主体评级AA\"}]",
         [](CppCategory& c) {
             bond("SH", "122000", "", "AA", "");
             // This has to run after the script is loaded, because loading assigns an empty
             // NO_TYPE. With 163005 not registered, its AA counts as unknown and its id does not
             // raise the next one, so the bond's AA gets 163001 and not 163006.
             luaL_dostring(c.luaState(), "NO_TYPE['163005'] = true");
         },
         {{163001, {"主体评级AA", ZV_CTT_STOCK}}},
         {163005},
         {kPresetFacility, {{163001, "AA"}}, kPresetGuarantor},
         "[cpp] run lua func [queryCategoryType] error, no type"},
        {"the next id is one above the largest of the kind, whatever the list order and gaps",
         "[{\"CategoryID\":163007,\"Name\":\"主体评级A\"},{\"CategoryID\":163002,\"Name\":\"主体评级AA\"}]",
         [](CppCategory&) {
             // AA is known as 163002. The largest issuer id is 163007, so AAA becomes 163008 and
             // BBB 163009, although BBB was added first; the gap from 163003 to 163006 stays open.
             bond("SH", "122000", "", "AA", "");
             bond("SH", "122001", "", "BBB", "");
             bond("SZ", "148003", "", "AAA", "");
         },
         {{163002, {"主体评级AA", ZV_CTT_STOCK_OPTION}},
          {163007, {"主体评级A", ZV_CTT_STOCK_OPTION}},
          {163008, {"主体评级AAA", ZV_CTT_STOCK}},
          {163009, {"主体评级BBB", ZV_CTT_STOCK}}},
         {163001, 163003},
         {kPresetFacility, {{163002, "AA"}, {163007, "A"}, {163008, "AAA"}, {163009, "BBB"}}, kPresetGuarantor}},
        {"new categories follow the byte order of their texts, bytes above 0x7f last", "[]",
         [](CppCategory&) {
             // The first byte of 优 is 0xE4. Compared as unsigned it sorts after "B" (0x42);
             // compared as signed char it would be negative and come first, which would shift all
             // three ids.
             bond("SH", "122000", "优", "", "");
             bond("SH", "122001", "B", "", "");
             bond("SZ", "148003", "AA", "", "");
         },
         {{160001, {"债项评级AA", ZV_CTT_STOCK}}, {160002, {"债项评级B", ZV_CTT_STOCK}},
          {160003, {"债项评级优", ZV_CTT_STOCK}}},
         {},
         {{{160001, "AA"}, {160002, "B"}, {160003, "优"}}, kPresetIssuer, kPresetGuarantor}},
        {"a listed category takes no description or institution of its own",
         "[{\"CategoryID\":160004,\"Name\":\"债项评级A\",\"Description\":\"listed\",\"SysType\":3,"
         "\"TradeType\":5,\"Institution\":9}]",
         nullptr,
         {{160004, {"债项评级A", ZV_CTT_STOCK_OPTION}}},
         {},
         {{{160004, "A"}}, kPresetIssuer, kPresetGuarantor}},
        {"a new rating category never replaces a registered one", "[]",
         [](CppCategory& c) {
             // The name "taken" belongs to no rating kind, so it does not raise the facility count
             // and numbering starts at 160001. That id is occupied, so A moves on to 160002, and
             // "taken" stays out of the map handed over.
             Access::addCategory(c, 160001, "taken");
             bond("SH", "122000", "A", "", "");
         },
         {{160001, {"taken", ZV_CTT_ALL}}, {160002, {"债项评级A", ZV_CTT_STOCK}}},
         {},
         {{{160002, "A"}}, kPresetIssuer, kPresetGuarantor}},
    };
    for (const RatingRow& row : rows) {
        SCOPED_TRACE(row.label);
        TearDown();
        SetUp();
        dataCenter()->setRatingCategoryMaps(kPresetFacility, kPresetIssuer, kPresetGuarantor);
        // The globals are set ahead of the functions that read them. The content is placed in a
        // single-quoted Lua string, so a row's JSON must not hold a single quote, and a backslash
        // in it would be read by Lua first.
        loadScript(std::string("CONTENT = '") + row.content + "'\nNO_TYPE = {}\n" + kRatingScript);
        // Rows without a setup hold an empty std::function, and calling that would throw.
        if (row.setup) row.setup(cat());
        // Capturing starts only now, so log lines from loading the script or from the setup cannot
        // upset the exact comparisons below.
        utils::CLogCapture capture;
        LocalAccess::initBondLevelCategories(cat());

        for (const auto& expected : row.categories) {
            SCOPED_TRACE(expected.first);
            CCategoryInfoPtr c = cat().getCategory(expected.first);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->m_strName, expected.second.first);
            EXPECT_EQ(c->m_eTradeType, expected.second.second);
            EXPECT_EQ(c->m_eSysType, ZV_CST_SYSTEM);
            EXPECT_EQ(c->m_strDescription, "");
            EXPECT_EQ(c->m_nInstitution, -1);
        }
        // Together with the loop above this rules out extra categories; the absent list merely
        // names the ids whose appearance would be most telling.
        EXPECT_EQ(cat().getCategories().size(), row.categories.size());
        for (int id : row.absent) EXPECT_FALSE(cat().getCategory(id)) << id;
        EXPECT_EQ(heldMap(*dataCenter(), kFacility), row.maps[kFacility]);
        EXPECT_EQ(heldMap(*dataCenter(), kIssuer), row.maps[kIssuer]);
        EXPECT_EQ(heldMap(*dataCenter(), kGuarantor), row.maps[kGuarantor]);
        // The type function of this script does not record itself, so the log holds just the one
        // list call, also for rows that make several type lookups.
        EXPECT_EQ(calls(), std::vector<std::string>{"b(string:" + param() + ")"});
        std::vector<std::string> errors;
        if (row.error) errors.push_back(std::string(kOpBond) + row.error);
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR), errors);
        std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
        // Both lines are expected in every row, also where a type lookup failed. The first is
        // compared by its beginning, since the number of instruments varies by row; the assertion
        // protects the indexing that follows.
        ASSERT_EQ(info.size(), 2u);
        EXPECT_EQ(info[0].rfind(std::string(kOpBond) + "start parse instruments for categorys, size = ", 0), 0u);
        EXPECT_TRUE(std::regex_match(info[1], std::regex("\\[pqservice::CppCategory::initBondLevelCategories\\] "
                                                         "\\[cpp\\] init bondlevel category success in "
                                                         "\\[[0-9.e+-]+\\] msec")))
            << info[1];
    }
}

// Unlike the Wind loader, this one still has work after a failed read: it goes through the bonds
// and makes their categories as if the list had been empty.
TEST_F(WindRating, FailedRatingReadMakesEveryRatingSeenFromTheFirstIds) {
    struct Row {
        const char* label;
        const char* body;
        const char* error;
    };
    const Row rows[] = {
        {"missing", nullptr, "[cpp] run lua func [queryBondLevelCategories] error, attempt to call a nil value"},
        {"raising", "error('ratings down', 0)", "[cpp] run lua func [queryBondLevelCategories] error, ratings down"},
        {"wrong type", "return {}", "[cpp] run lua func [queryBondLevelCategories] unknown error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TearDown();
        SetUp();
        std::string script = "function queryCategoryType(idText, param) return '3' end\n";
        if (row.body) script += std::string("function queryBondLevelCategories(param) ") + row.body + " end\n";
        loadScript(script);
        // Facility AA sorts before AA+, of which it is a prefix, so they become 160001 and 160002
        // although AA+ was added first. Both bonds share issuer AAA, which gives one category, and
        // the empty guarantor gives none.
        bond("SH", "122000", "AA+", "AAA", "");
        bond("SZ", "148003", "AA", "AAA", "A");
        utils::CLogCapture capture;
        LocalAccess::initBondLevelCategories(cat());

        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
                  std::vector<std::string>{std::string(kOpBond) + row.error});
        // The start line counts the two bonds. The success line is missing here, which is how the
        // log tells a failed read from an empty list.
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_INFO),
                  std::vector<std::string>{std::string(kOpBond) + "start parse instruments for categorys, size = 2"});
        EXPECT_EQ(heldMap(*dataCenter(), kFacility), (RatingMap{{160001, "AA"}, {160002, "AA+"}}));
        EXPECT_EQ(heldMap(*dataCenter(), kIssuer), (RatingMap{{163001, "AAA"}}));
        EXPECT_EQ(heldMap(*dataCenter(), kGuarantor), (RatingMap{{166001, "A"}}));
        ASSERT_TRUE(cat().getCategory(160002));
        EXPECT_EQ(cat().getCategory(160002)->m_strName, "债项评级AA+");
        EXPECT_EQ(cat().getCategory(160002)->m_eTradeType, ZV_CTT_STOCK);
        // Two facility categories, one issuer and one guarantor.
        EXPECT_EQ(cat().getCategories().size(), 4u);
    }
}

// With no listed category and no bond, all three maps come out empty. Handing over an empty map
// would wipe the presets, so the loader has to leave such a kind untouched.
TEST_F(WindRating, NothingToHandOverLeavesTheDataCentreAlone) {
    loadScript(std::string("CONTENT = '[]'\nNO_TYPE = {}\n") + kRatingScript);
    dataCenter()->setRatingCategoryMaps(kPresetFacility, kPresetIssuer, kPresetGuarantor);
    LocalAccess::initBondLevelCategories(cat());
    EXPECT_TRUE(cat().getCategories().empty());
    EXPECT_EQ(heldMap(*dataCenter(), kFacility), kPresetFacility);
    EXPECT_EQ(heldMap(*dataCenter(), kIssuer), kPresetIssuer);
    EXPECT_EQ(heldMap(*dataCenter(), kGuarantor), kPresetGuarantor);
}

// Each kind's map goes over on its own: a kind the run has nothing for keeps
// its whole map, ids outside the kind's range included.
TEST_F(WindRating, AKindWithNothingKeepsItsWholeMap) {
    loadScript(std::string("CONTENT = '[]'\nNO_TYPE = {}\n") + kRatingScript);
    // 175000 lies above every range of heldMap, so it is read back directly below. It would be
    // lost if the loader rebuilt the facility map from its range instead of leaving it alone.
    dataCenter()->setRatingCategoryMaps({{160001, "AAA"}, {175000, "OUT"}}, {{163001, "AA"}}, {{166001, "A"}});
    bond("SH", "122000", "", "BB", "");
    LocalAccess::initBondLevelCategories(cat());
    EXPECT_EQ(dataCenter()->getFacilityRatingOfCategory(160001), "AAA");
    EXPECT_EQ(dataCenter()->getFacilityRatingOfCategory(175000), "OUT");
    // BB takes 163001, the id under which the data centre held AA. The old text does not block the
    // id, and it is gone after the hand-over.
    EXPECT_EQ(heldMap(*dataCenter(), kIssuer), (RatingMap{{163001, "BB"}}));
    EXPECT_EQ(heldMap(*dataCenter(), kGuarantor), (RatingMap{{166001, "A"}}));
}

// The whole road with the shipped scripts: the catalogue reads the rating
// categories of the sample database, makes the missing ones, hands the maps
// to the data centre, and the membership test answers from them.
TEST_F(WindRating, RatingMembershipEndToEndOnTheSampleDatabase) {
    utils::CMySQLConf conf = pqtest::copyShippedCatalogue(folder);
    // The bonds must be in the data centre before init(), which makes the missing rating
    // categories from them; a rating set later would have no category made for it by this run.
    bond("SH", "122000", "AA+", "AA+", "");
    bond("SZ", "148003", "AAA", "AAA", "AA");
    bond("BANK", "240007", "", "AA", "");
    bond("BANK", "240019", "A", "", "");
    utils::CLogCapture capture;
    cat().init(conf, 1, 1);
    EXPECT_TRUE(pqtest::messagesAt(capture, utils::LOG_ERROR).empty());

    // Stored: 160001-160003 facility AAA, AA+, AA; 163001-163003 issuer AAA,
    // AA+, AA; 166001 guarantor AAA. Made: facility A, guarantor AA.
    ASSERT_TRUE(cat().getCategory(160004));
    EXPECT_EQ(cat().getCategory(160004)->m_strName, "债项评级A");
    ASSERT_TRUE(cat().getCategory(166002));
    EXPECT_EQ(cat().getCategory(166002)->m_strName, "担保人评级AA");
    // The bonds' issuer ratings AA+, AAA and AA are all stored already, so nothing is made and the
    // next free issuer id stays unused.
    EXPECT_FALSE(cat().getCategory(163004));

    struct Member {
        const char* market;
        const char* code;
        int id;
        bool member;
    };
    // Membership means the same rating, not at least that rating: 122000 has facility AA+ and is
    // in 160002 but not in the AAA category 160001. A bond without a guarantor rating, such as
    // 122000, is not in 166001.
    const Member members[] = {
        {"SZ", "148003", 160001, true},  {"SH", "122000", 160001, false}, {"SH", "122000", 160002, true},
        {"BANK", "240019", 160004, true}, {"SH", "122000", 163002, true},  {"BANK", "240007", 163003, true},
        {"BANK", "240007", 163001, false}, {"SZ", "148003", 166002, true}, {"SZ", "148003", 166001, false},
        {"XX", "148003", 163001, true},  // the instrument side goes by code alone
        {"SH", "122000", 166001, false},
    };
    // The answer depends on both halves of the data centre: the map gives the rating text for the
    // category id, and the code gives the bond's own rating. Categories made during init(), such
    // as 160004 and 166002, answer just like the stored ones.
    for (const Member& m : members)
        EXPECT_EQ(cat().isStockInCppCategory(m.market, m.code, "", m.id), m.member)
            << m.market << " " << m.code << " " << m.id;
}

}  // namespace
