// The shipped industry write-back of the catalogue's script.
#include <gtest/gtest.h>

#include "host/utils/Text.h"
#include "tests/support/CatalogueAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::DetailMap;

CStockDetailPtr detail(const std::string& market, const std::string& code) {
    CStockDetailPtr d(new CStockDetail());
    d->m_strMarket = market;
    d->m_strCode = code;
    return d;
}

class ShippedIndustry : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        pqtest::copyShippedCatalogue(folder);
        Access::initLuaState(cat());
    }
    std::string industries() {
        return rows("SELECT industry_id, name, parent_id, industry_level FROM pq_industry_category ORDER BY industry_id",
                    {"industry_id", "name", "parent_id", "industry_level"});
    }
    std::string members() {
        return rows("SELECT category_id, market, code FROM pq_industry_category_item ORDER BY category_id, market, code",
                    {"category_id", "market", "code"});
    }
};

TEST_F(ShippedIndustry, IndustriesAndMembersAreStored) {
    std::string name = "软件和\"信息\"技术服务业";
    utils::safeUtf82Gbk(name);
    utils::CLogCapture capture;
    cat().writeIndustryCategory({{"I65", name}, {"J66", "banks"}},
                                DetailMap{{100008, {{"a", detail("SH", "600000")}, {"b", detail("SH", "600004")}}},
                                          {100007, {{"c", detail("SZ", "000003")}}}});
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(industries(), "I65|软件和\"信息\"技术服务业|0|1\nJ66|banks|0|1");
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600000\n100008|SH|600004");

    // A listed category gets exactly its new members; others keep theirs.
    cat().writeIndustryCategory({{"J66", "money"}}, DetailMap{{100008, {{"a", detail("SH", "600009")}}}});
    EXPECT_EQ(industries(), "I65|软件和\"信息\"技术服务业|0|1\nJ66|money|0|1");
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600009");

    // Nothing listed changes nothing.
    cat().writeIndustryCategory({}, DetailMap());
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600009");
}

TEST_F(ShippedIndustry, AMalformedListChangesNothing) {
    cat().writeIndustryCategory({{"J66", "banks"}}, DetailMap{{100007, {{"c", detail("SZ", "000003")}}}});
    const std::string param = "[==[" + conf.toParam() + "]==]";
    struct Row {
        const char* industries;
        const char* members;
        const char* error;
    };
    const Row rows[] = {
        {"[[\"0\", \"X1\", \"x\", \"1\"]]", "[[\"SZ\", \"1\"]]",
         "industry member list, element 1 is not an array of 3 texts"},
        {"[[\"0\", \"X1\", \"x\", \"1\"]]", "[[\"SZ\", \"1\", \"abc\"]]",
         "industry member list, element 1 has no integer category id"},
        {"[[\"0\", \"X1\", 5, \"1\"]]", "[]", "industry list, element 1 is not an array of 4 texts"},
        {"[[\"0\", \"X1\"", "[]", "industry list is not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(eval(std::string("return updateIndustryCategory([==[") + row.industries + "]==], [==[" +
                       row.members + "]==], " + param + ")"),
                  std::string("<error> ") + row.error);
        EXPECT_EQ(industries(), "J66|banks|0|1");
        EXPECT_EQ(members(), "100007|SZ|000003");
    }
}

}  // namespace
