// The third categories read from the script at init and on demand.
#include "Fixture.h"

namespace pqtest {
namespace {

const std::string kThird = "[pqservice::LuaCategory::setThirdCategory] ";

// Description and TradeType are filled in on purpose: the init test expects an empty description
// and trade type 0, which shows that these two are not taken from the text.
std::string categoryText(int id, int sysType) {
    return "{\"Category\": {\"CategoryID\": " + std::to_string(id) +
           ", \"Name\": \"c" + std::to_string(id) + "\", \"Description\": \"d\", \"SysType\": " +
           std::to_string(sysType) + ", \"TradeType\": 4}}";
}

class ThirdCategoryTest : public LuaCategoryTest {
protected:
    void SetUp() override {
        LuaCategoryTest::SetUp();
        service().setWriteBondIssue(false);
    }
    // The Lua table constructor of the given texts.
    static std::string luaTexts(const std::vector<std::string>& texts) {
        // The [==[ ]==] quotes let JSON pass into Lua without escaping; a text must not itself
        // contain ]==]. Lua accepts the comma after the last entry.
        std::string lua = "thirdTexts = {";
        for (const std::string& t : texts) lua += "[==[" + t + "]==],";
        return lua + "}";
    }
};

TEST_F(ThirdCategoryTest, InitReadsTheRangeAndSetsTheSystemTypeById) {
    struct Case {
        int id;
        int sysType;
    };
    // The ids sit on the edges where the system type changes: 21000 gives 2 and 21001 gives 3. The
    // texts all carry type 9, so an expected 9 means the type in the text was kept, as for 32001
    // and 38001. Id 19999 lies below the requested range and is stored all the same, because the
    // range is merely handed to the script.
    const Case cases[] = {{20001, 2}, {21000, 2}, {21001, 3}, {30000, 3}, {30001, 2}, {32000, 2},
                          {32001, 9}, {34999, 9}, {35000, 12}, {38000, 12}, {38001, 9}, {19999, 9}};
    std::vector<std::string> texts;
    for (const Case& c : cases) texts.push_back(categoryText(c.id, 9));
    // Three texts that hold no category object: another key, invalid JSON, and a number in place
    // of the object. They are skipped without a log line and do not stop the others from loading.
    texts.push_back("{\"Other\": 1}");
    texts.push_back("not json");
    texts.push_back("{\"Category\": 5}");
    initWith(categoryScript(luaTexts(texts)));

    // Both ends of the range reach the script as strings, not as Lua numbers.
    EXPECT_EQ(globalText("thirdArgs"), "string:20001,string:40001");
    EXPECT_EQ(globalText("thirdParam"), m_conf.toParam());
    std::map<int, pqservice::CCategoryInfoPtr> all = service().getThirdCategory();
    EXPECT_EQ(all.size(), sizeof(cases) / sizeof(cases[0]));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pqservice::CCategoryInfoPtr category = service().getThirdCategory(c.id);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->m_nCategoryId, c.id);
        EXPECT_EQ(category->m_strName, "c" + std::to_string(c.id));
        EXPECT_EQ(static_cast<int>(category->m_eSysType), c.sysType);
        EXPECT_EQ(category->m_strDescription, "");
        EXPECT_EQ(static_cast<int>(category->m_eTradeType), 0);
        // The whole map and the single lookup hand out the same record, not equal copies.
        EXPECT_EQ(all[c.id], category);
    }
    // An absent id is not inserted.
    EXPECT_EQ(service().getThirdCategory(25555), nullptr);
    // Guards against a lookup that creates an empty entry, as operator[] on a map would.
    EXPECT_EQ(service().getThirdCategory().size(), all.size());
    EXPECT_EQ(messages().size(), 1u);  // the init line only
}

TEST_F(ThirdCategoryTest, ReloadAddsAndReplacesWithoutChangingHandedOutRecords) {
    initWith(categoryScript(luaTexts({categoryText(20001, 0), categoryText(20002, 0)})));
    pqservice::CCategoryInfoPtr before = service().getThirdCategory(20001);
    ASSERT_NE(before, nullptr);

    runLua(luaTexts({"{\"Category\": {\"CategoryID\": 20001, \"Name\": \"renamed\"}}", categoryText(20003, 0)}));
    // The range 1 to 2 matches none of the returned ids, yet they are stored. 20001 is replaced,
    // 20002 stays although the new answer lacks it, and 20003 is added, which makes three.
    service().setThirdCategory(1, 2);
    EXPECT_EQ(globalText("thirdArgs"), "string:1,string:2");
    EXPECT_EQ(service().getThirdCategory().size(), 3u);
    EXPECT_EQ(service().getThirdCategory(20001)->m_strName, "renamed");
    // A reload puts a new record in the map instead of writing into the old one, so a caller
    // holding the earlier pointer still reads the earlier name.
    EXPECT_EQ(before->m_strName, "c20001");
    EXPECT_NE(service().getThirdCategory(20002), nullptr);
}

TEST_F(ThirdCategoryTest, FailedQueryKeepsTheCategories) {
    initWith(categoryScript(luaTexts({categoryText(20001, 0)})));
    clearLog();
    struct Case {
        const char* lua;
        std::string expected;
    };
    // A plain Lua table is not accepted in place of a StringVector, even an empty one, and is
    // reported as an unknown error rather than as an empty result.
    const Case cases[] = {
        {"function queryThirdCategory() return {} end", kThird + "[lua] run lua func [queryThirdCategory] unknown error"},
        {"function queryThirdCategory() error('no table', 0) end",
         kThird + "[lua] run lua func [queryThirdCategory] error, no table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        clearLog();
        runLua(c.lua);
        service().setThirdCategory(20001, 40001);
        EXPECT_EQ(messages(), std::vector<std::string>{c.expected});
        EXPECT_EQ(lines().front().level, utils::LOG_ERROR);
        // The earlier categories are not cleared before the query has succeeded.
        EXPECT_NE(service().getThirdCategory(20001), nullptr);
    }
}

}  // namespace
}  // namespace pqtest
