// Membership of grouping and logic-grouping categories, of host-described
// groups and of code lists.
//
// Operands are system categories whose rules the host's table holds: 1002
// Shanghai A shares, 1003 Shenzhen A shares, 1012 ChiNext; and a futures
// product category 60001 of product "IF".
#include "GroupingFixture.h"

namespace {

using pqservice::CGroupCategorySubInfo;
using pqtest::Access;

// Each test starts with the stock SH 600000, which 1002 holds, the stock SZ 300001, which both
// 1003 and 1012 hold, and the future CFFEX IF2406, which the product category 60001 holds.
class GroupMembershipTest : public pqtest::GroupingTest {
protected:
    void SetUp() override {
        // The base set-up resets the host and replaces the catalogue singleton, so it has to run
        // before the instruments and the category are added.
        GroupingTest::SetUp();
        addInstrument("SH", "600000");
        addInstrument("SZ", "300001");
        addInstrument("CFFEX", "IF2406", "", "IF");
        // The description "IF" equals the product code given to IF2406 above; that is what ties
        // the future to 60001.
        Access::addCategory(cat(), 60001, "IF", 1, pqservice::ZV_CST_SYSTEM);
    }
    // Logic category id with the terms of a definition.
    void define(int id, const std::string& terms) {
        cat().updateLogicGroupingCategory(id, "{\"m_logicCategory\": [" + terms + "]}");
    }
    boost::shared_ptr<CGroupCategorySubInfo> sub(const std::vector<int>& ids, const std::vector<int>& flags) {
        boost::shared_ptr<CGroupCategorySubInfo> s(new CGroupCategorySubInfo());
        s->m_vecCategoryIds = ids;
        s->m_vecFlags = flags;
        return s;
    }
};

// A grouping holds an instrument when one of its members does by the base test. Conditional,
// grouping and logic-grouping members do not count, even where the same id answers true when asked
// directly, as the checks after the loop show.
TEST_F(GroupMembershipTest, GroupingTestsItsMembersWithTheBaseTest) {
    Access::putConditional(cat(), 50001, 1002);  // holds SH 600000
    Access::setTokens(cat(), 70001, "1002");
    cat().updateGroupingCategory(40002, R"({"description": {"SubCategoryIDs": [1002]}})");
    struct Case {
        const char* what;
        const char* members;  // null: no record
        bool member;
    };
    const Case cases[] = {
        {"no record", nullptr, false},
        {"no members", "[]", false},
        {"second member holds it", "[1003, 1002]", true},
        {"futures product member", "[60001]", false},
        {"conditional member", "[50001]", false},
        {"grouping member", "[40002]", false},
        {"logic-grouping member", "[70001]", false},
        {"logic-grouping member of the second range", "[131000]", false},
    };
    for (const Case& c : cases) {
        // The null case has to stay first: the other cases all write the same id 40001, so it is
        // the one moment when no record exists.
        if (c.members) cat().updateGroupingCategory(40001, std::string(R"({"description": {"SubCategoryIDs": )") + c.members + "}}");
        EXPECT_EQ(Access::group(cat(), "SH", "600000", 40001), c.member) << c.what;
    }
    // The members really answer true on their own.
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 50001));
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 70001));
    EXPECT_TRUE(Access::group(cat(), "SH", "600000", 40002));
    cat().updateGroupingCategory(40001, R"({"description": {"SubCategoryIDs": [1003, 60001]}})");
    EXPECT_TRUE(Access::group(cat(), "CFFEX", "IF2406", 40001));
}

TEST_F(GroupMembershipTest, OperandsGoToTheTestOfTheirRange) {
    Access::putConditional(cat(), 50001, 1002);
    Access::putConditional(cat(), 59998, 1002);
    Access::setTokens(cat(), 70001, "1002");
    Access::setTokens(cat(), 80000, "1002");
    Access::setTokens(cat(), 131000, "1002");
    Access::setTokens(cat(), 131999, "1002");
    Access::setTokens(cat(), 40001, "1002");  // only the dispatch reaches it
    Access::setTokens(cat(), 132000, "1002");
    // 40001 now has both a token list and a grouping record that hold SH 600000. As an operand it
    // still answers false, because operands use neither of the two for this id, whereas
    // isStockInCppCategory evaluates its tokens.
    cat().updateGroupingCategory(40001, R"({"description": {"SubCategoryIDs": [1002]}})");
    struct Case {
        const char* operand;
        bool member;
    };
    // Tokens are stored for 132000 as well, so its false answer comes from the range, not from a
    // missing definition. The text is read by its leading number: " +1002" and "1002abc" both mean
    // 1002, while "abc" and "" give no member.
    const Case cases[] = {
        {"50001", true},  {"59998", true},   {"59999", false}, {"70001", true},  {"80000", true},
        {"80001", false}, {"131000", true},  {"131999", true}, {"132000", false}, {"40001", false},
        {"50000", false}, {"1002", true},    {" +1002", true}, {"1002abc", true}, {"60001", false},
        {"abc", false},   {"", false},       {"1003", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Access::operand(cat(), c.operand, "SH", "600000"), c.member) << c.operand;
    EXPECT_TRUE(Access::operand(cat(), "60001", "CFFEX", "IF2406"));
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "", 40001));  // the dispatch sends 40001 to the logic test
}

TEST_F(GroupMembershipTest, LogicGroupsEvaluateTheirDefinitionAndNestOtherLogicGroups) {
    define(70001, R"({"m_nCatalogID": [1002, 1003], "m_logicalOperation": [0, 1]})");            // (1002 | 1003)
    define(70002, R"({"m_nCatalogID": [70001, 1012], "m_logicalOperation": [0, 2]})");           // (70001 & !1012)
    define(131000, R"({"m_nCatalogID": [70002], "m_logicalOperation": [2]},
                      {"m_nCatalogID": [60001], "m_logicalOperation": [1]})");                    // (!70002) | (60001)
    struct Case {
        const char* market;
        const char* code;
        int id;
        bool member;
    };
    // Traced for SZ 300001: 70001 is true through 1003; 70002 is true & !true, so false; 131000 is
    // !false | false, so true. For SH 600000, 70002 is true & !false, so true, and 131000 becomes
    // !true | false, so false.
    const Case cases[] = {
        {"SH", "600000", 70001, true},  {"SZ", "300001", 70001, true},  {"CFFEX", "IF2406", 70001, false},
        {"SH", "600000", 70002, true},  {"SZ", "300001", 70002, false}, {"CFFEX", "IF2406", 70002, false},
        {"SH", "600000", 131000, false}, {"SZ", "300001", 131000, true}, {"CFFEX", "IF2406", 131000, true},
        {"SH", "600000", 70003, false},  // no definition
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Access::logic(cat(), c.market, c.code, c.id), c.member) << c.market << c.code << " " << c.id;
        EXPECT_EQ(cat().isStockInCppCategory(c.market, c.code, "", c.id), c.member) << c.id;
    }
}

// Token lists that refer to each other (which the cycle test keeps out of
// definitions) and chains deeper than the limit answer false.
TEST_F(GroupMembershipTest, CyclesAndDeepChainsOfLogicGroupsAnswerFalse) {
    Access::setTokens(cat(), 70001, "70002 | 1003");
    Access::setTokens(cat(), 70002, "70001 | 1003");
    EXPECT_FALSE(Access::logic(cat(), "SH", "600000", 70001));
    Access::setTokens(cat(), 70003, "70003");
    EXPECT_FALSE(Access::logic(cat(), "SH", "600000", 70003));
    // A cycle has no answer: false whatever operator stands over it, at
    // every group of the walk, asked directly or through the dispatch.
    Access::setTokens(cat(), 70004, "!70005");
    // 70004 and 70005 form a loop with one negation. If the repeated group merely counted as
    // false, 70005 would be false and "!70005" would make 70004 true; expecting false shows that
    // "no answer" is not negated.
    Access::setTokens(cat(), 70005, "70004");
    Access::setTokens(cat(), 70006, "!(70004 & 1002)");
    Access::setTokens(cat(), 70007, "!70007 | 1003");
    for (int id : {70004, 70005, 70006, 70007}) {
        EXPECT_FALSE(Access::logic(cat(), "SH", "600000", id)) << id;
        EXPECT_FALSE(cat().isStockInCppCategory("SH", "600000", "", id)) << id;
    }
    EXPECT_FALSE(Access::operand(cat(), "70004", "SH", "600000"));

    const int depth = Access::maxLogicGroupDepth();
    const int first = 71001;
    // Groups first to first + depth + 9 each name the next id, and first + depth + 10 reads 1002.
    // Starting at first + 11 therefore walks depth groups, and starting at first + 10 walks depth
    // + 1.
    for (int i = 0; i < depth + 10; ++i) Access::setTokens(cat(), first + i, std::to_string(first + i + 1));
    Access::setTokens(cat(), first + depth + 10, "1002");
    // Chains of `depth` groups (the last one reading 1002) are followed; one
    // group more is not.
    EXPECT_TRUE(Access::logic(cat(), "SH", "600000", first + 10 + 1));
    EXPECT_FALSE(Access::logic(cat(), "SH", "600000", first + 10));
    EXPECT_FALSE(Access::logic(cat(), "SH", "600000", first));
}

// A sub-group accepts when all its id and flag pairs hold: flag 1 asks that the instrument is not
// in the category, another value that it is. One accepting sub-group is enough. A sub-group
// without ids, or with more ids than flags, accepts nothing.
TEST_F(GroupMembershipTest, HostDescribedGroupsNeedEveryPairOfOneSubGroup) {
    typedef std::map<int, std::vector<std::string>> Lists;
    struct Case {
        const char* what;
        std::vector<boost::shared_ptr<CGroupCategorySubInfo>> subs;
        Lists lists;
        bool member;
    };
    // Ids 10001, 10005 and 20001 are looked up in the given lists, and a missing list holds
    // nothing: {10005, 1002} with flags {1, 0} and no list passes both pairs. 20002 ignores the
    // list given for it.
    const Case cases[] = {
        {"no sub-groups", {}, {}, false},
        {"more ids than flags", {sub({1002, 1002}, {0})}, {}, false},
        {"no ids", {sub({}, {})}, {}, false},
        {"custom list lacks it, 1002 holds it", {sub({10005, 1002}, {1, 0})}, {{10005, {"SZ:000001"}}}, true},
        {"custom list holds it", {sub({10005, 1002}, {1, 0})}, {{10005, {"SH:600000"}}}, false},
        {"custom id missing from the lists", {sub({10005, 1002}, {1, 0})}, {}, true},
        {"1003 does not hold it", {sub({10005, 1003}, {1, 0})}, {}, false},
        {"flag 1 on a category that holds it", {sub({1002}, {1})}, {}, false},
        {"flag other than 1 means in", {sub({1002}, {7})}, {}, true},
        {"20001 is custom", {sub({20001}, {0})}, {{20001, {"SH:600000"}}}, true},
        {"20002 is not", {sub({20002}, {0})}, {{20002, {"SH:600000"}}}, false},
        {"10001 is custom", {sub({10001}, {0})}, {{10001, {"SH:600000"}}}, true},
        {"second sub-group accepts", {sub({1003}, {0}), sub({1002, 1003}, {0, 1})}, {}, true},
        {"null sub-group skipped", {boost::shared_ptr<CGroupCategorySubInfo>(), sub({1002}, {0})}, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cat().isStockInGroupCategory("SH", "600000", "", c.subs, c.lists), c.member) << c.what;
    }
    EXPECT_TRUE(cat().isStockInGroupCategory("CFFEX", "IF2406", "", {sub({60001}, {0})}, {}));
}

TEST_F(GroupMembershipTest, CodeListsMatchTheCodeOrTheSecondCodeOfBeijingAndNeeqInstruments) {
    addInstrument("BJ", "920001")->SecondCode = "830001";
    addInstrument("NEEQ", "430001")->SecondCode = "430901";
    // This second code is in the list, yet SH 600009 must not match: for Shanghai the second code
    // is not consulted.
    addInstrument("SH", "600009")->SecondCode = "600900";
    addInstrument("BJ", "920002");
    const std::vector<std::string> list = {"SH:600000", "BJ:830001", "NEEQ:430901", "SH:600900", "BJ:920002"};
    struct Case {
        const char* market;
        const char* code;
        bool member;
    };
    // Entries are compared as exact MARKET:CODE text, so "sh" and a trailing blank fail. BJ 830001
    // matches although no such instrument was added, because the list names it directly.
    const Case cases[] = {
        {"SH", "600000", true},  {"sh", "600000", false}, {"SH", "600000 ", false}, {"BJ", "920001", true},
        {"NEEQ", "430001", true}, {"SH", "600009", false}, {"BJ", "920002", true},   {"BJ", "920003", false},
        {"BJ", "830001", true},   {"SZ", "600000", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cat().isStockInCustomCategory(c.market, c.code, list), c.member) << c.market << ":" << c.code;
    }
    EXPECT_FALSE(cat().isStockInCustomCategory("SH", "600000", {}));
}

}  // namespace
