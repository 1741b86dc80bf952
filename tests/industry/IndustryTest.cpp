// Industry categories that the host supplies: the member sets of the
// industry test, the two texts sent to the script, and the kept maps.
#include <gtest/gtest.h>

#include "host/utils/Text.h"
#include "tests/support/CatalogueAccess.h"

namespace pqservice {
// Completes a nested type of CppCategoryTestAccess, through which the tests reach the member map
// and the two text builders without a script call.
struct CppCategoryTestAccess::Local {
    static pqtest::ItemMap industryItems(const CppCategory& c) {
        // Held while the map is copied into the return value, so the caller compares a copy that
        // no update can change.
        pqservice::SharedLock lock(c.m_industryCategoryMutex);
        return c.m_mapIndustryCategoryItems;
    }
    static std::string industryListText(const std::map<std::string, std::string>& industries) {
        return CppCategory::industryListText(industries);
    }
    static std::string industryMembersText(const pqtest::DetailMap& members) {
        return CppCategory::industryMembersText(members);
    }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
using pqtest::Access;
typedef pqservice::CppCategoryTestAccess::Local LocalAccess;
using pqtest::DetailMap;
using pqtest::ItemMap;

// Stands between the level and the message in the expected log lines; the space at its end is part
// of the match.
const char* const kOpWrite = "[pqservice::CppCategory::writeIndustryCategory] ";

CStockDetailPtr detail(const std::string& market, const std::string& code) {
    CStockDetailPtr d(new CStockDetail());
    d->m_strMarket = market;
    d->m_strCode = code;
    return d;
}

// Works on its own copy, because the conversion is done in place. Text without a GBK form would
// come back unchanged, so a literal passed here has to be one that converts.
std::string gbk(std::string utf8) {
    utils::safeUtf82Gbk(utf8);
    return utf8;
}

// The script keeps the arguments of its last call and answers `reply`
// (a function is called, so that it can raise).
const char* const kScript = R"lua(
reply = true
function updateIndustryCategory(industries, members, param)
    lastIndustries, lastMembers, lastParam = industries, members, param
    calls = (calls or 0) + 1
    if type(reply) == "function" then return reply() end
    return reply
end
)lua";

class Industry : public pqtest::CatalogueTest {
protected:
    // The base set-up comes first, since the stub script is loaded into what it prepares.
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        loadScript(kScript);
    }
    // The doubled backslash leaves the escape for Lua to read, which puts a line break between the
    // two texts. Had the script not been called, both values would be nil and the joining would
    // raise an error.
    std::string sent() { return eval("return lastIndustries .. '\\n' .. lastMembers"); }
};

TEST_F(Industry, TextsOfEmptyMaps) {
    // Empty maps still lead to a call, with an empty array for each text.
    cat().writeIndustryCategory({}, DetailMap());
    EXPECT_EQ(sent(), "[]\n[]");
    EXPECT_EQ(eval("return lastParam"), conf.toParam());
}

TEST_F(Industry, TextsOfOneIndustryAndOneMember) {
    utils::CLogCapture capture;
    cat().writeIndustryCategory({{"C39", "electronics"}}, DetailMap{{5, {{"SH|600000", detail("SH", "600000")}}}});
    // An industry row is parent 0, id, name and level 1; a member row is market, code and category
    // id. The inner map key is not sent. The texts are compared byte for byte, so the two spaces
    // before the name and the missing one before the category id count.
    EXPECT_EQ(sent(), "[[\"0\", \"C39\",  \"electronics\",  \"1\"]]\n[[\"SH\", \"600000\",\"5\"]]");
    // No line on success.
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Industry, TextsFollowKeyOrderAndSkipNullDetails) {
    const std::map<std::string, std::string> industries = {{"J66", "banks"}, {"C39", "electronics"}};
    // Categories come out in numeric order, 5 before 100002, and members by inner key, so a
    // (000001) precedes b (000003). Category -7 and the entry k hold null details and must leave
    // no stray comma behind.
    const DetailMap members = {
        {100002, {{"b", detail("SZ", "000003")}, {"a", detail("SZ", "000001")}}},
        {-7, {{"x", CStockDetailPtr()}}},
        {5, {{"k", CStockDetailPtr()}, {"m", detail("SH", "600000")}}},
    };
    EXPECT_EQ(LocalAccess::industryListText(industries),
              "[[\"0\", \"C39\",  \"electronics\",  \"1\"], [\"0\", \"J66\",  \"banks\",  \"1\"]]");
    EXPECT_EQ(LocalAccess::industryMembersText(members),
              "[[\"SH\", \"600000\",\"5\"], [\"SZ\", \"000001\",\"100002\"], [\"SZ\", \"000003\",\"100002\"]]");
    // A category whose details are all null contributes nothing.
    EXPECT_EQ(LocalAccess::industryMembersText(DetailMap{{1, {{"x", CStockDetailPtr()}}}}), "[]");
}

TEST_F(Industry, TextsAreUtf8AndEscaped) {
    // The name is in the host's code page; one of its GBK characters ends in
    // the byte of a backslash (0x5C), which must not be escaped.
    const std::string name = gbk("电子\"设备\\制造") + "\t";
    const std::string trailing5c = gbk("刓");  // GBK 0x84 0x5C
    // Makes sure of the premise: if the conversion had left the character as UTF-8, there would be
    // no 0x5C byte and the case would show nothing.
    ASSERT_EQ(trailing5c, std::string("\x84\x5C"));
    cat().writeIndustryCategory({{"C\"39", name + trailing5c}}, DetailMap{{5, {{"k", detail("S\\H", "6\n0")}}}});
    // Escaping the GBK bytes one by one would turn 84 5C into 84 5C 5C and spoil the last
    // character. The real quote, backslash, tab and line break do get their escapes, in names,
    // ids, markets and codes alike.
    EXPECT_EQ(sent(), "[[\"0\", \"C\\\"39\",  \"电子\\\"设备\\\\制造\\t刓\",  \"1\"]]\n"
                      "[[\"S\\\\H\", \"6\\n0\",\"5\"]]");
}

TEST_F(Industry, ScriptFailuresAreLoggedAndSwallowed) {
    struct Row {
        const char* label;
        const char* lua;
        std::string line;
    };
    // Each row changes what the stub answers and gives the single line expected in the log. Level
    // 0 in error() keeps Lua from putting a source position before the message, which would break
    // the exact match.
    const Row rows[] = {
        {"raises", "reply = function() error('industry table locked', 0) end",
         std::string("ERROR ") + kOpWrite +
             "execute function run lua runtime error, run script error industry table locked when luabind"},
        {"returns nil", "reply = nil",
         std::string("ERROR ") + kOpWrite + "execute function run unknown error when luabind"},
        {"returns a text", "reply = 'yes'",
         std::string("ERROR ") + kOpWrite + "execute function run unknown error when luabind"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(eval(std::string(row.lua) + " return 'ok'"), "ok");
        // The stack height has to be the same after a failed call; a value left behind each time
        // would let the Lua stack grow.
        const int top = luaTop();
        utils::CLogCapture capture;
        cat().writeIndustryCategory({{"C39", "x"}}, DetailMap());
        EXPECT_EQ(pqtest::levelled(capture), std::vector<std::string>{row.line});
        EXPECT_EQ(luaTop(), top);
    }
    // A false answer is not a failure.
    ASSERT_EQ(eval("updateIndustryCategory = function() return false end return 'ok'"), "ok");
    utils::CLogCapture capture;
    // What counts is the type of the answer: false is a boolean as true is, while the text 'yes'
    // fails above although Lua takes it as true.
    cat().writeIndustryCategory({}, DetailMap());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Industry, NoLuaStateNoCall) {
    // Without a state the write returns silently, unlike a script that fails, which logs one
    // error.
    Access::closeLua(cat());
    utils::CLogCapture capture;
    cat().writeIndustryCategory({{"C39", "x"}}, DetailMap());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Industry, MembersAccumulateAndAreTested) {
    // The null detail n is passed over. SH 600000 comes again in the next update, and the set
    // still holds it once.
    cat().updateIndustryCategory(DetailMap{{100001, {{"a", detail("SH", "600000")}, {"n", CStockDetailPtr()}}}});
    cat().updateIndustryCategory(
        DetailMap{{100001, {{"a", detail("SH", "600000")}, {"b", detail("SZ", "000001")}}}, {100002, {}}});
    // The union of both; an id with no details gets no entry.
    EXPECT_EQ(LocalAccess::industryItems(cat()), (ItemMap{{100001, {{"SH", {"600000"}}, {"SZ", {"000001"}}}}}));

    struct Row {
        const char* market;
        const char* code;
        int id;
        bool member;
    };
    // The third row pairs a stored code with the wrong market. Category 100002 was given but had
    // no details, and 100003 was not given at all; both answer false in the same way.
    const Row rows[] = {
        {"SH", "600000", 100001, true}, {"SZ", "000001", 100001, true}, {"SZ", "600000", 100001, false},
        {"SH", "600000", 100002, false}, {"", "600000", 100001, false}, {"SH", "", 100001, false},
        {"SH", "600000", 100003, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.market) + "." + row.code + " in " + std::to_string(row.id));
        EXPECT_EQ(cat().isIndustryCategory(row.market, row.code, row.id), row.member);
    }
    // The lookups inserted nothing.
    EXPECT_EQ(LocalAccess::industryItems(cat()).size(), 1u);
    // The dispatch sends industry ids to this test.
    EXPECT_TRUE(cat().isStockInCppCategory("SZ", "000001", "", 100001));
    // A known id with an unknown code: the dispatch has to pass on the result of the member test,
    // not accept a stock for its id alone.
    EXPECT_FALSE(cat().isStockInCppCategory("SZ", "000002", "", 100001));
}

TEST_F(Industry, KeptMapsAreReplacedOnlyWhenBothAreGiven) {
    std::map<std::string, std::string> industries = {{"stale", "x"}};
    DetailMap members = {{9, {{"k", detail("SH", "1")}}}};
    // Nothing is kept yet, and the leftovers in both maps must still be cleared.
    cat().getIndustryAndStockDetails(industries, members);
    EXPECT_TRUE(industries.empty());
    EXPECT_TRUE(members.empty());

    const CStockDetailPtr shared = detail("SH", "600000");
    cat().setIndustryAndStockDetails({{"C39", "electronics"}}, DetailMap{{5, {{"k", shared}}}});
    // This call lacks the industries and the next one the members, so neither changes anything:
    // C39 and category 5 from the first call stay.
    cat().setIndustryAndStockDetails({}, DetailMap{{6, {{"k", detail("SZ", "1")}}}});
    cat().setIndustryAndStockDetails({{"J66", "banks"}}, DetailMap());

    cat().getIndustryAndStockDetails(industries, members);
    EXPECT_EQ(industries, (std::map<std::string, std::string>{{"C39", "electronics"}}));
    // A size of 1 would also fit category 6, had the second call been taken; the lookup of 5 and k
    // below settles which one is kept.
    ASSERT_EQ(members.size(), 1u);
    // The detail records are shared, not copied.
    EXPECT_EQ(members[5]["k"].get(), shared.get());
}

}  // namespace
