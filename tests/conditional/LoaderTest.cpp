// Reading conditional categories: parsing a condition text into the store,
// reading one category from the script, and the full reload.
#include <string>
#include <vector>

#include "ConditionalFixture.h"
#include "host/utils/Text.h"

namespace pqtest {
namespace {

using pqservice::CConditionalCategory;

// Feeds condition texts to the catalogue and compares the stored records, the registry, the nest
// topology, the log and the script's recorded calls with what is expected. A text gets in directly
// through define, through a read of one id, or through the reload of an id list; the last two
// fetch it from Lua globals, which a test has to set before the read. This fixture starts the
// scripts anew for each test. The reload fixture derives from it and runs a first reload, so that
// its tests begin with older state that must be replaced or kept.
class ConditionalLoader : public ConditionalTest {
protected:
    void SetUp() override {
        ConditionalTest::SetUp();
        startScripts();
    }
    // Sets a global of the catalogue script to a Lua string holding `text`.
    void setText(const std::string& lhs, const std::string& text) {
        catalogueLua(lhs + " = [==[" + text + "]==]");
    }
};

// The logged message is this prefix followed by the whole rejected text. It is a plain pointer, so
// one side of a concatenation has to be a std::string.
const char* const kParseError = "failed to update user conditional category to risk control, parse error: ";

// The values differ from each other where fields could be mixed up, for example lower type 2
// against upper type 1, so a swapped or dropped field shows. The key beside the description must
// be ignored without a message.
TEST_F(ConditionalLoader, ConditionFieldsAreReadFromTheDescription) {
    define(50001, "{\"description\": {\"ScopeCategoryID\": 1101, \"ConditionType\": 2914, \"ValueRange\": "
                  "{\"LowerType\": 2, \"Lower\": 0.5, \"LowerText\": \"AA\", \"UpperType\": 1, \"Upper\": 9000000000, "
                  "\"UpperText\": \"AAA\"}, \"Count\": 5, \"Value\": 12345678901, \"StrValue\": \"2\", "
                  "\"StrValue2\": \"\\u0041\\u4e2d\"}, \"other\": [1]}");
    boost::shared_ptr<CConditionalCategory> r = LocalAccess::record(cat(), 50001);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_nScopeCategoryId, 1101);
    EXPECT_EQ(r->m_nConditionType, 2914);
    EXPECT_EQ(r->m_valueRange.m_nLowerType, 2);
    EXPECT_DOUBLE_EQ(r->m_valueRange.m_dLower, 0.5);
    EXPECT_EQ(r->m_valueRange.m_strLower, "AA");
    EXPECT_EQ(r->m_valueRange.m_nUpperType, 1);
    EXPECT_DOUBLE_EQ(r->m_valueRange.m_dUpper, 9000000000.0);
    EXPECT_EQ(r->m_valueRange.m_strUpper, "AAA");
    EXPECT_EQ(r->m_nCount, 5);
    // The number exceeds the 32-bit range: cut down to an int, 12345678901 would become
    // -539222987.
    EXPECT_EQ(r->m_nValue, 12345678901LL);
    EXPECT_EQ(r->m_strValue, "2");
    EXPECT_EQ(r->m_strValue2, "A\xd6\xd0");  // escapes become characters of the host's code page
    EXPECT_TRUE(messages().empty());
}

// Here the text holds raw UTF-8 bytes rather than escapes: two characters in six bytes.
TEST_F(ConditionalLoader, UtfEightTextsAreStoredInTheHostCodePage) {
    define(50001, "{\"description\": {\"StrValue\": \"\xe4\xb8\xad\xe6\x96\x87\"}}");
    boost::shared_ptr<CConditionalCategory> r = LocalAccess::record(cat(), 50001);
    ASSERT_TRUE(r);
    std::string expected = "\xe4\xb8\xad\xe6\x96\x87";
    utils::safeUtf82Gbk(expected);
    EXPECT_EQ(r->m_strValue, expected);
    // The expected text comes from the conversion helper itself, so the check above would also
    // pass if the helper changed nothing. This one proves that a conversion took place.
    EXPECT_NE(r->m_strValue, "\xe4\xb8\xad\xe6\x96\x87");
}

TEST_F(ConditionalLoader, AnEscapeWithoutAGbkCharacterStaysAsWrittenWithAWarning) {
    define(50001, "{\"description\": {\"StrValue\": \"\\u0e01\\u8aa0\"}}");
    boost::shared_ptr<CConditionalCategory> r = LocalAccess::record(cat(), 50001);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_strValue, "\\u0e01\xD5\x5C");
    // One message in all: the character that could be converted adds none, and the record is
    // stored in spite of the warning.
    EXPECT_EQ(messages(), (std::vector<std::string>{"CppCategory::updateConditionalCategory, no character of the host "
                                                    "code page for \\u0e01, kept as written"}));
    EXPECT_EQ(m_capture->lines().at(0).level, utils::LOG_WARN);
}

// A text without a description is passed over in silence, while one that is malformed, is null or
// has a description that is no object is logged as an error. Neither kind touches the record
// already held.
TEST_F(ConditionalLoader, TextsThatStoreNothing) {
    define(50001, conditionText(1101, 2001, anyValue()));
    boost::shared_ptr<CConditionalCategory> before = LocalAccess::record(cat(), 50001);
    // Without this check a null pointer here would equal a null pointer below, and the comparisons
    // would pass with nothing stored.
    ASSERT_TRUE(before);
    clearLog();
    struct Case {
        std::string text;
        bool logged;
    } cases[] = {
        {"{}", false},
        {"", false},
        {"{\"name\": \"no description\"}", false},
        {"{\"description\": 5}", true},
        {"{\"description\": \"text\"}", true},
        {"{\"description\": {\"ScopeCategoryID\": 1}", true},  // not JSON
        {"null", true},
    };
    for (const Case& c : cases) {
        clearLog();
        define(50001, c.text);
        // Pointers are compared, so replacing the record by an equal copy would fail as well.
        EXPECT_EQ(LocalAccess::record(cat(), 50001), before) << c.text;  // the stored record stays
        if (c.logged)
            EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>{kParseError + c.text}) << c.text;
        else
            EXPECT_TRUE(messages().empty()) << c.text;
    }
    // For an id never defined, a rejected text must leave no record at all, not one filled with
    // defaults.
    EXPECT_FALSE(LocalAccess::record(cat(), 50002));
    define(50002, "{\"description\": 5}");
    EXPECT_FALSE(LocalAccess::record(cat(), 50002));
}

// An update puts a new object into the store instead of writing into the old one, so whoever still
// holds the old pointer keeps a consistent definition.
TEST_F(ConditionalLoader, AnUpdateReplacesTheRecordWhole) {
    define(50001, conditionText(1101, 2001, atLeast("5"), ", \"Count\": 3"));
    boost::shared_ptr<CConditionalCategory> first = LocalAccess::record(cat(), 50001);
    define(50001, conditionText(1102, 2002, anyValue()));
    boost::shared_ptr<CConditionalCategory> second = LocalAccess::record(cat(), 50001);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The record handed out before is unchanged; the new one holds no field of the old.
    EXPECT_EQ(first->m_nScopeCategoryId, 1101);
    EXPECT_EQ(first->m_nCount, 3);
    EXPECT_EQ(second->m_nScopeCategoryId, 1102);
    // The second text names no Count, so the 3 of the first definition must not shine through.
    EXPECT_EQ(second->m_nCount, 0);
    EXPECT_EQ(second->m_valueRange.m_nLowerType, 0);
}

// A scope that is a nest id replaces the whole child list, as 70005 and 70006 give way to 70001
// for 50001. Any other scope leaves the topology alone, whether or not the id has a node.
TEST_F(ConditionalLoader, NestScopesBecomeTheOnlyNestedChild) {
    LocalAccess::setNest(cat(), 50001, {70005, 70006});
    LocalAccess::setNest(cat(), 50002, {70007});
    struct Case {
        int id;
        int scope;
        std::vector<int> children;
    } cases[] = {
        {50001, 70001, {70001}},   // logic grouping
        {50003, 131000, {131000}},
        {50004, 50005, {50005}},   // another conditional category
        {50002, 1001, {70007}},    // not a nest id: the node stays as it was
        {50006, 40001, {}},        // grouping ids are not nest ids: no node
    };
    for (const Case& c : cases) {
        define(c.id, conditionText(c.scope, 2001, anyValue()));
        // The accessor returns a copy, so it has to be fetched again after each definition.
        std::map<int, std::vector<int>> nest = LocalAccess::nest(cat());
        auto it = nest.find(c.id);
        EXPECT_EQ(it == nest.end() ? std::vector<int>() : it->second, c.children) << c.id;
    }
    // The loop treats a missing node and an empty child list alike; this tells them apart and
    // demands that no node was made.
    EXPECT_EQ(LocalAccess::nest(cat()).count(50006), 0u);
}

// Defining a condition of type 2910 also queries the item list of its id. Markets and Codes are
// parallel lists: the first market goes with the first code, giving SH 600000 and SZ 000001.
TEST_F(ConditionalLoader, ItemListConditionsLoadTheirItems) {
    catalogueLua(R"(items["50001"] = {'{"content":{"Markets":["SH","SZ"],"Codes":["600000","000001"]}}'})");
    define(50001, conditionText(1101, 2910, anyValue()));
    EXPECT_EQ(calls(), std::vector<std::string>{"queryCategoryItemIds(string:50001,string:" + m_param + ")"});
    std::map<std::string, std::set<std::string>> expected = {{"SH", {"600000"}}, {"SZ", {"000001"}}};
    EXPECT_EQ(LocalAccess::items(cat(), 50001), expected);
    // Other types do not.
    clearCalls();
    define(50002, conditionText(1101, 2911, anyValue()));
    EXPECT_TRUE(calls().empty());
    // A text that stores nothing loads nothing either.
    define(50003, "{\"description\": 2910}");
    // The number 2910 occurs in the text, but as the description itself, so the text is rejected
    // before any type is known.
    EXPECT_TRUE(calls().empty());
}

TEST_F(ConditionalLoader, ReadOneRegistersAndStores) {
    setText("conditions['50001']", conditionText(1101, 2001, anyValue()));
    // The type text '7x' is accepted in spite of its letter, whereas a letter in the institution
    // text makes the whole read fail (see ReadOneFailures).
    catalogueLua(R"(names['50001'] = '大盘股'; types['50001'] = '7x'; institutions['50001'] = '-12')");
    cat().readConditionalCategory(50001);
    // The order counts: the institution is asked last, so a bad institution text is noticed after
    // the condition text has already been fetched.
    EXPECT_EQ(calls(), (std::vector<std::string>{"queryConditionalCategory(string:50001,string:" + m_param + ")",
                                                 "queryCategoryName(string:50001,string:" + m_param + ")",
                                                 "queryCategoryType(string:50001,string:" + m_param + ")",
                                                 "queryCategoryInstitution(string:50001,string:" + m_param + ")"}));
    boost::shared_ptr<pqservice::CCategoryInfo> info = cat().getCategory(50001);
    ASSERT_TRUE(info);
    std::string name = "大盘股";
    utils::safeUtf82Gbk(name);
    EXPECT_EQ(info->m_strName, name);
    EXPECT_EQ(info->m_strDescription, "");
    EXPECT_EQ(info->m_eSysType, pqservice::ZV_CST_CONDITIONAL);
    EXPECT_EQ(info->m_eTradeType, pqservice::ZV_CTT_HGT);
    EXPECT_EQ(info->m_nInstitution, -12);
    ASSERT_TRUE(LocalAccess::record(cat(), 50001));
    EXPECT_EQ(LocalAccess::record(cat(), 50001)->m_nConditionType, 2001);
    EXPECT_TRUE(messages().empty());
}

// A read either registers and stores the category or does neither. The institution has to be a
// complete integer text within int: 2147483648 is one above the largest, and blanks, separators
// and trailing letters fail too.
TEST_F(ConditionalLoader, ReadOneFailures) {
    const std::string unknown = "[pqservice::CppCategory::readConditionalCategory] execute function run unknown error "
                                "when luabind";
    struct Case {
        std::string setup;
        std::string message;
    } cases[] = {
        {"institutions['50001'] = '12a'", unknown},
        {"institutions['50001'] = ''", unknown},
        {"institutions['50001'] = ' 12'", unknown},
        {"institutions['50001'] = '99999999999'", unknown},
        {"institutions['50001'] = '2147483648'", unknown},
        {"institutions['50001'] = '1,000'", unknown},
        {"function queryCategoryType() return 7 end", unknown},  // a number is not a text
        {"nameError = 'no such category'",
         "[pqservice::CppCategory::readConditionalCategory] execute function run lua runtime error, run script error "
         "no such category when luabind"},
        {"queryConditionalCategory = nil",
         "[pqservice::CppCategory::readConditionalCategory] execute function run lua runtime error, run script error "
         "attempt to call a nil value when luabind"},
    };
    for (const Case& c : cases) {
        // Some setups replace or remove script functions, so each case needs a new Lua state or it
        // would inherit the previous failure.
        Access::closeLua(cat());
        startScripts();
        setText("conditions['50001']", conditionText(1101, 2001, anyValue()));
        catalogueLua(c.setup);
        lua_State* L = cat().luaState();
        // The stack height is taken before the read, because a failed call must not leave its
        // error value or results behind; they would pile up with each failure.
        const int top = lua_gettop(L);
        cat().readConditionalCategory(50001);
        EXPECT_EQ(lua_gettop(L), top) << c.setup;
        EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>{c.message}) << c.setup;
        EXPECT_FALSE(cat().getCategory(50001)) << c.setup;
        // The condition text was valid, so its absence from the store shows that a later failure
        // holds it back.
        EXPECT_FALSE(LocalAccess::record(cat(), 50001)) << c.setup;
    }
    // A strict institution text with a sign is an integer.
    Access::closeLua(cat());
    startScripts();
    setText("conditions['50001']", conditionText(1101, 2001, anyValue()));
    catalogueLua("institutions['50001'] = '+7'");
    cat().readConditionalCategory(50001);
    ASSERT_TRUE(cat().getCategory(50001));
    EXPECT_EQ(cat().getCategory(50001)->m_nInstitution, 7);
}

// A closed Lua state is no error for the reader: it returns without registering and without
// logging.
TEST_F(ConditionalLoader, ReadOneWithoutLuaStateDoesNothing) {
    Access::closeLua(cat());
    cat().readConditionalCategory(50001);
    EXPECT_FALSE(cat().getCategory(50001));
    EXPECT_TRUE(messages().empty());
}

// Each piece of the starting state has its check: 50009 has a nest scope and so a node of its own,
// 70002 is a node of an id that is not conditional, and 10001 must survive the reload of the
// conditional categories.
class ConditionalReload : public ConditionalLoader {
protected:
    // Two categories from an earlier reload, a logic-grouping node, a
    // category of another kind and a memoised answer.
    void SetUp() override {
        // This has to come first, since it starts the script whose globals the next lines set.
        ConditionalLoader::SetUp();
        addInstrument("SH", "600000");
        setText("conditions['50001']", conditionText(1101, 2001, anyValue()));
        setText("conditions['50009']", conditionText(70001, 2001, anyValue()));
        catalogueLua(R"(idsText = '{"ids": [50009, 50001]}')");
        cat().readConditionalCategoryIds();
        LocalAccess::setNest(cat(), 70002, {50001});
        Access::addCategory(cat(), 10001, "custom", "", pqservice::ZV_CST_CUSTOM);
        // The question is asked for its side effect too: the true answer is now memoised, and a
        // reload has to drop it.
        ASSERT_TRUE(cat().isStockInCppCategory("SH", "600000", "600000", 50001));
        clearCalls();
        clearLog();
    }
};

// The list runs downwards, 50003 before 50002, so reading in list order can be told from reading
// in id order. The stored ids come back ascending.
TEST_F(ConditionalReload, ReadsTheIdsInListOrder) {
    setText("conditions['50003']", conditionText(1101, 2001, between("1", "1")));
    // The scope is another conditional category, which gives 50002 a nest node to be found after
    // the reload.
    setText("conditions['50002']", conditionText(50003, 2001, anyValue()));
    catalogueLua(R"(idsText = '{"ids": [50003, 50002]}')");
    cat().readConditionalCategoryIds();
    std::vector<std::string> names;
    for (const std::string& call : calls()) names.push_back(call.substr(0, call.find('(')));
    EXPECT_EQ(names, (std::vector<std::string>{"queryConditionalCategoryIds", "queryConditionalCategory",
                                               "queryCategoryName", "queryCategoryType", "queryCategoryInstitution",
                                               "queryConditionalCategory", "queryCategoryName", "queryCategoryType",
                                               "queryCategoryInstitution"}));
    EXPECT_EQ(calls()[0], "queryConditionalCategoryIds(string:" + m_param + ")");
    EXPECT_EQ(calls()[1], "queryConditionalCategory(string:50003,string:" + m_param + ")");
    EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50002, 50003}));
    // The old categories are gone from the store, the registry and the topology.
    EXPECT_FALSE(cat().getCategory(50001));
    EXPECT_FALSE(cat().getCategory(50009));
    EXPECT_TRUE(cat().getCategory(50002));
    EXPECT_TRUE(cat().getCategory(10001));
    std::map<int, std::vector<int>> expected = {{50002, {50003}}, {70002, {50001}}};
    // The node of 50009 went with its category. The node of 70002 stays as it was, even though its
    // child 50001 no longer exists.
    EXPECT_EQ(LocalAccess::nest(cat()), expected);
    // The memo was emptied: the memoised true for 50001 is not answered again.
    EXPECT_FALSE(cat().isStockInCppCategory("SH", "600000", "600000", 50001));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ConditionalReload, AnEmptyListRemovesEveryConditionalCategory) {
    // An object without ids and an empty text count as an empty list, not as a failure: the
    // categories go and nothing is logged.
    for (const char* text : {"{\"ids\": []}", "{}", ""}) {
        catalogueLua(std::string("idsText = '") + text + "'");
        cat().readConditionalCategoryIds();
        EXPECT_TRUE(cat().getAllConditionalCategoryIds().empty()) << text;
        EXPECT_FALSE(cat().getCategory(50001)) << text;
        EXPECT_TRUE(cat().getCategory(10001)) << text;
        EXPECT_EQ(LocalAccess::nest(cat()).count(50009), 0u) << text;
    }
    EXPECT_TRUE(messages().empty());
}

// A query that fails must not be mistaken for an empty list, which would wipe the store. A raised
// error is logged with its text, a result that is not a string as an unknown error.
TEST_F(ConditionalReload, AFailedIdQueryKeepsWhatWasRead) {
    struct Case {
        std::string setup;
        std::string message;
    } cases[] = {
        {"idsError = 'database is down'",
         "[pqservice::CppCategory::readConditionalCategoryIds] execute function run lua runtime error, run script "
         "error database is down when luabind"},
        {"idsText = 42",
         "[pqservice::CppCategory::readConditionalCategoryIds] execute function run unknown error when luabind"},
    };
    for (const Case& c : cases) {
        clearLog();
        catalogueLua(c.setup);
        cat().readConditionalCategoryIds();
        EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>{c.message});
        EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50001, 50009})) << c.setup;
        EXPECT_TRUE(cat().getCategory(50001)) << c.setup;
        EXPECT_EQ(LocalAccess::nest(cat()).count(50009), 1u) << c.setup;
        // The raised error has to be switched off, or the next case would meet it again instead of
        // its own.
        catalogueLua("idsError = nil");
    }
}

// The list is cut off inside the array. Since it is parsed before anything is removed, the id
// 50002 in it has no effect and the old categories stay.
TEST_F(ConditionalReload, AnUnreadableListIsLoggedWithTheDatabaseSettings) {
    catalogueLua(R"(idsText = '{"ids": [50002' )");
    cat().readConditionalCategoryIds();
    EXPECT_EQ(messagesAt(utils::LOG_ERROR),
              std::vector<std::string>{"CServiceWebConfig reloadUserGroups fail: my_sql : ip=db.example, port=3306, "
                                       "db=riskdb."});
    // Nothing of the list was applied.
    EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50001, 50009}));
    // The password never reaches the log.
    for (const std::string& m : messages()) EXPECT_EQ(m.find("secret"), std::string::npos);
}

TEST_F(ConditionalReload, AnIdWhoseReadFailsKeepsWhatItHad) {
    // The pointers are held so that keeping a record can be told from reading an equal one again.
    const boost::shared_ptr<pqservice::CConditionalCategory> held1 = LocalAccess::record(cat(), 50001);
    const boost::shared_ptr<pqservice::CConditionalCategory> held9 = LocalAccess::record(cat(), 50009);
    const boost::shared_ptr<pqservice::CCategoryInfo> registered1 = cat().getCategory(50001);
    ASSERT_TRUE(held1 && held9 && registered1);
    setText("conditions['50002']", conditionText(1101, 2001, anyValue()));
    setText("conditions['50003']", "{\"description\": 1}");
    setText("conditions['50004']", conditionText(1101, 2001, anyValue()));
    setText("conditions['50009']", "{\"description\": 1}");
    // 50001 and 50004: the read fails; 50003 and 50009: the condition cannot
    // be read (50001 and 50009 were held, 50003 and 50004 were not).
    catalogueLua(R"(idsText = '{"ids": [50001, 50002, 50003, 50004, 50009, 7.9]}'
                    institutions['50001'] = '12a' institutions['50004'] = '12a')");
    cat().readConditionalCategoryIds();
    // Kept are 50001 and 50009 with their old records, and 50002 is new. The ids 50003, 50004 and
    // 7 are not here, since no condition was stored for them.
    EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50001, 50002, 50009}));
    EXPECT_EQ(LocalAccess::record(cat(), 50001), held1);
    EXPECT_EQ(LocalAccess::record(cat(), 50009), held9);
    EXPECT_EQ(cat().getCategory(50001), registered1);  // its registration too
    EXPECT_TRUE(cat().getCategory(50002));
    EXPECT_TRUE(cat().getCategory(50003));  // registered, its condition not stored
    EXPECT_FALSE(cat().getCategory(50004));
    EXPECT_TRUE(cat().getCategory(50009));
    // The entry 7.9 is cut to 7 and registered.
    EXPECT_TRUE(cat().getCategory(7));  // the ids are read as numberInt reads them
    // The node of 50009 survives with its old child 70001, because its new text was rejected.
    std::map<int, std::vector<int>> nest = {{50009, {70001}}, {70002, {50001}}};
    EXPECT_EQ(LocalAccess::nest(cat()), nest);
    const std::string failed =
        "[pqservice::CppCategory::readConditionalCategory] execute function run unknown error when luabind";
    // The messages follow the list: 50001, 50003, 50004, 50009. The ids 50002 and 7 add none.
    EXPECT_EQ(messagesAt(utils::LOG_ERROR),
              (std::vector<std::string>{failed, std::string(kParseError) + "{\"description\": 1}", failed,
                                        std::string(kParseError) + "{\"description\": 1}"}));
    // The kept definition answers.
    EXPECT_TRUE(cat().isStockInCppCategory("SH", "600000", "600000", 50001));
}

// Without a state the reload stops before removing anything, unlike with an empty list.
TEST_F(ConditionalReload, WithoutLuaStateNothingChanges) {
    Access::closeLua(cat());
    cat().readConditionalCategoryIds();
    EXPECT_EQ(cat().getAllConditionalCategoryIds(), (std::vector<int>{50001, 50009}));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace pqtest
