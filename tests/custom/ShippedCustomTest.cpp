// The shipped custom-category functions of the catalogue's script on the
// sample database.
#include <gtest/gtest.h>

#include "host/utils/Text.h"
#include "CustomAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::LocalAccess;

// Runs the shipped catalogue script against the sample database and checks the custom categories
// it yields, from their ids and names down to their member lists. Each test starts with a Lua
// state already built on the copied scripts, and reaches the queries either through the catalogue
// object or by evaluating Lua text directly.
class ShippedCustom : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        // The scripts must be in the folder before the Lua state is built on them.
        pqtest::copyShippedCatalogue(folder);
        Access::initLuaState(cat());
    }
    // Takes its argument by value because the conversion rewrites the string in place.
    static std::string gbk(std::string text) {
        utils::safeUtf82Gbk(text);
        return text;
    }
};

TEST_F(ShippedCustom, InitAddsTheSampleCustomCategories) {
    utils::CLogCapture capture;
    // Drops the state built in SetUp, so init starts with a null state pointer.
    Access::closeLua(cat());
    cat().init(conf, -1, 0);
    CCategoryInfoPtr core = cat().getCategory(10001);
    CCategoryInfoPtr banned = cat().getCategory(10002);
    ASSERT_TRUE(core);
    ASSERT_TRUE(banned);
    EXPECT_EQ(core->m_strName, gbk("核心股票池"));
    EXPECT_EQ(banned->m_strName, gbk("禁投股票池"));
    EXPECT_EQ(core->m_eSysType, ZV_CST_CUSTOM);
    EXPECT_EQ(core->m_eTradeType, ZV_CTT_STOCK);
    EXPECT_EQ(core->m_nInstitution, 1);
    EXPECT_EQ(core->m_strDescription, "");
    for (const std::string& line : pqtest::levelled(capture)) {
        EXPECT_EQ(line.find("queryCustomCategoryIds"), std::string::npos) << line;
        EXPECT_EQ(line.find("queryCategoryName"), std::string::npos) << line;
    }
}

TEST_F(ShippedCustom, MemberKeysAndItemLists) {
    std::map<int, std::vector<std::string>> codes;
    cat().queryCustomCategoryCodes(codes);
    // Whole-map equality also fails on an extra category, an extra member or a different member
    // order.
    EXPECT_EQ(codes, (std::map<int, std::vector<std::string>>{
                         {10001, {"SH:600000", "SH:600001", "SH:600002", "SH:600003", "SH:600004", "SZ:000001",
                                  "SZ:000002", "SZ:000003"}},
                         {10002, {"BJ:830001", "SH:600010", "SZ:300001"}}}));

    // Any stored category's members, the issuer categories' included.
    LocalAccess::queryCategoryItems(cat(), 120001);
    EXPECT_EQ(LocalAccess::customItems(cat()), (pqtest::ItemMap{{120001, {{"ISSUER", {"GOV0001", "ISS0101"}}}}}));
}

TEST_F(ShippedCustom, IdTextsMustBeIntegers) {
    EXPECT_EQ(eval("return queryCustomCategoryIds([==[" + conf.toParam() + "]==])"), "{\"ids\":[10001,10002]}");
    // "10001 OR 1=1" and "10001'" start with a valid id, so accepting a numeric prefix would fail
    // here.
    for (const char* text : {"10001 OR 1=1", "10001'", "", "1.5"}) {
        SCOPED_TRACE(text);
        // Long brackets pass the quote in "10001'" to Lua without escaping.
        EXPECT_EQ(eval(std::string("return queryCategoryItemIds([==[") + text + "]==], [==[" + conf.toParam() +
                       "]==])"),
                  std::string("<error> category id '") + text + "' is not an integer");
    }
    // A well-formed id without members gives an empty list, not an error.
    EXPECT_EQ(eval("return queryCategoryItemIds('99999', [==[" + conf.toParam() + "]==]):size()"), "0");
}

}  // namespace
